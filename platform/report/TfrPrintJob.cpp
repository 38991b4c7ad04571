/*
 * Prints the prepared pages of a report on one paper and hands them to an output file or a print
 * queue. The QPrinter is both the source of the choices (ranges, copies, duplex, paper) and
 * working state: orient and takeFedPaper change its layout, and the measuring, the drawing and the
 * job options read it back. For a queue, the pages are first drawn into a temporary PDF, which is
 * submitted together with the options. The job number and reason left by print are what follow,
 * waitForEnd and failureText work from, so print comes before them.
 */
#include "TfrPrintJob.h"

#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "CupsPrintQueue.h"
#include "ReportUnits.h"
#include "TfrPageRenderer.h"
#include "TfrReport.h"
#include "Translation.h"

namespace {

// Pages are measured at 5 pixels per millimetre; ink past the printable area by less than
// one such pixel is taken as whole.
constexpr double measureDpi = 127.0;
constexpr double cutTolerance = report_units::mmPerInch / measureDpi;

QPageLayout::Orientation orientationOf(const TfrPreparedPage& page) {
  return page.PaperWidth > page.PaperHeight ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Page sizes are in tenths of a millimetre. The short side goes first because the orientation is
// set apart: 2100 x 2970 and 2970 x 2100 both give 210 x 297 mm and ask for the same sheet.
QPageSize paperOf(const TfrPreparedPage& page) {
  return QPageSize(QSizeF(std::min(page.PaperWidth, page.PaperHeight) / 10.0,
                          std::max(page.PaperWidth, page.PaperHeight) / 10.0),
                   QPageSize::Millimeter);
}

// Where the page puts ink, millimetres from the sheet's corner: the page drawn as the preview
// draws it.
QRectF inkOf(const TfrPreparedPage& page) {
  // RGB32 stores each pixel as one opaque QRgb, which the cast of the scan line and the comparison
  // with white below rely on.
  const QImage image = TfrPageRenderer::Render(page, measureDpi).convertToFormat(QImage::Format_RGB32);
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (line[x] == qRgb(255, 255, 255)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Still -1 when all pixels were white: the null rectangle tells cutPages that the page has no
  // ink.
  if (right < 0) return {};
  const double mmPerPixel = report_units::mmPerInch / measureDpi;
  // A pixel's number gives its left or top edge, hence the + 1: ink in column 10 alone spans 2.0
  // to 2.2 mm.
  return QRectF(QPointF(left * mmPerPixel, top * mmPerPixel),
                QPointF((right + 1) * mmPerPixel, (bottom + 1) * mmPerPixel));
}

// Where Qt keeps the options its print dialog chose for the printer's CUPS queue, as name and
// value after each other.
constexpr auto cupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// How often and for how long a job given to a queue is asked about.
constexpr std::chrono::milliseconds askEvery{500};
constexpr std::chrono::hours askAtMost{1};

// The queue's own words, in the language it speaks, on a line of their own.
std::string withReason(const std::string& text, const std::string& reason) {
  return reason.empty() ? text
                        : text + "\n" + i18n::substitute(i18n::_("Motivo dado por la cola: %s"), {reason});
}

std::string failure(const std::string& target, const std::string& reason) {
  if (target.empty()) return i18n::_("No hay ninguna impresora configurada.");
  return withReason(i18n::substitute(i18n::_("No se pudo imprimir en %s."), {target}), reason);
}

std::string held(const std::string& target, const std::string& reason) {
  return withReason(
      i18n::substitute(
          i18n::_("El trabajo espera en %s: la cola está detenida y no imprime hasta que se reanude."),
          {target}),
      reason);
}

}  // namespace

// Report and printer are kept by reference and must outlive the job. Full page puts the painter's
// origin at the paper's corner, not at the margins' corner, the same corner inkOf measures from.
TfrPrintJob::TfrPrintJob(const TfrReport& report, QPrinter& printer, std::shared_ptr<PrintQueue> queue)
    : report(report), printer(printer), queue(std::move(queue)) {
  printer.setDocName(QString::fromStdString(report.Title));
  printer.setFullPage(true);
}

std::vector<int> TfrPrintJob::pageNumbers() const {
  const int count = static_cast<int>(report.PreparedPages().size());
  // Ranges count only while the print range is PageRange. Numbers beyond the report drop out: with
  // 5 prepared pages, the range 4-9 gives 4 and 5.
  const QPageRanges ranges =
      printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
  std::vector<int> numbers;
  for (int number = 1; number <= count; ++number)
    if (ranges.isEmpty() || ranges.contains(number)) numbers.push_back(number);
  return numbers;
}

// Takes a number from 1 to the page count, as pageNumbers gives them, and does not check it.
const TfrPreparedPage& TfrPrintJob::page(int number) const {
  return *report.PreparedPages()[number - 1];
}

// The orientation goes first, so that the layout read for the smallest margins is already the
// turned one. setPageMargins returns false when the printer refuses zero margins.
void TfrPrintJob::orient(const TfrPreparedPage& page) {
  printer.setPageOrientation(orientationOf(page));
  if (!printer.setPageMargins(QMarginsF(), QPageLayout::Millimeter)) {
    const QPageLayout layout = printer.pageLayout();
    printer.setPageMargins(layout.minimumMargins(), layout.units());
  }
}

// A printer that lists no sizes is taken to feed every paper. The comparison goes by dimensions,
// so a size made from millimetres can match the printer's named one.
bool TfrPrintJob::feeds(const QPageSize& paper) const {
  const QList<QPageSize> fed = QPrinterInfo(printer).supportedPageSizes();
  return fed.isEmpty() || std::any_of(fed.begin(), fed.end(),
                                      [&](const QPageSize& size) { return size.isEquivalentTo(paper); });
}

void TfrPrintJob::takeFedPaper() {
  if (!feeds(printer.pageLayout().pageSize())) printer.setPageSize(QPrinterInfo(printer).defaultPageSize());
}

// The paper is settled before orient, because the margins the printer accepts are those of the
// paper in force.
void TfrPrintJob::proposePaper() {
  const std::vector<int> numbers = pageNumbers();
  if (numbers.empty()) return;
  const TfrPreparedPage& first = page(numbers.front());
  if (feeds(paperOf(first))) printer.setPageSize(paperOf(first));
  takeFedPaper();
  orient(first);
}

// Uses the printer itself to try each page, so it stays in the orientation of the last page tried.
std::vector<TfrPrintJob::Cut> TfrPrintJob::cutPages() {
  takeFedPaper();
  std::vector<Cut> cuts;
  for (const int number : pageNumbers()) {
    orient(page(number));
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    // Taken from the smallest margins the printer allows, not from the margins in force, which may
    // be zero.
    const QRectF printable = layout.fullRect().marginsRemoved(layout.minimumMargins());
    const QRectF content = inkOf(page(number));
    if (content.isNull()) continue;
    // The overshoot on each side is negative where the ink stays inside, and the largest counts.
    // With a printable width from 5 to 205 mm, ink from 3 to 204 mm gives 2 on the left and -1 on
    // the right: cut by 2 mm.
    const double past =
        std::max({printable.left() - content.left(), printable.top() - content.top(),
                  content.right() - printable.right(), content.bottom() - printable.bottom()});
    if (past > cutTolerance) cuts.push_back({number, past});
  }
  return cuts;
}

// Pages 2, 3, 4 and 7, all cut by 3 mm, become one entry for 2 to 4 and another for 7. Amounts are
// compared as rounded text, so 3.01 and 3.04 mm fall together.
std::string TfrPrintJob::cutText(const std::vector<Cut>& cuts) const {
  // Consecutive pages cut by the same millimetres are named together.
  std::string pages;
  for (size_t first = 0; first < cuts.size();) {
    const std::string mm = QLocale().toString(cuts[first].mm, 'f', 1).toStdString();
    size_t last = first;
    while (last + 1 < cuts.size() && cuts[last + 1].page == cuts[last].page + 1 &&
           QLocale().toString(cuts[last + 1].mm, 'f', 1).toStdString() == mm)
      ++last;
    if (!pages.empty()) pages += ", ";
    pages += last == first
                 ? i18n::substitute(i18n::_("página %s (%s mm)"), {std::to_string(cuts[first].page), mm})
                 : i18n::substitute(i18n::_("páginas %s a %s (%s mm)"),
                                    {std::to_string(cuts[first].page), std::to_string(cuts[last].page), mm});
    first = last + 1;
  }
  return i18n::substitute(i18n::_("En papel %s estas páginas no se imprimen enteras a su escala: %s."),
                          {printer.pageLayout().pageSize().name().toStdString(), pages});
}

// Clears the outcome of an earlier print first, so that failureText cannot repeat an old reason.
// With an output file the job number stays 0 and no queue is involved.
bool TfrPrintJob::print() {
  job = 0;
  reason.clear();
  if (!printer.outputFileName().isEmpty()) return drawOn(printer);
  // The queue made here is kept in the member, where follow, waitForEnd and failureText find it.
  if (!queue && !printer.printerName().isEmpty())
    queue = std::make_shared<CupsPrintQueue>(printer.printerName().toStdString());
  if (!queue) return false;
  // The folder and its PDF are deleted when print returns, so a queue has to take the file's
  // content during submit.
  const QTemporaryDir folder;
  if (!folder.isValid()) return false;
  const QString file = folder.filePath(QStringLiteral("job.pdf"));
  QPrinter document(QPrinter::HighResolution);
  document.setOutputFormat(QPrinter::PdfFormat);
  document.setOutputFileName(file);
  document.setDocName(printer.docName());
  document.setFullPage(true);
  if (!drawOn(document)) return false;
  const PrintQueue::Submission submission = queue->submit(file.toStdString(), report.Title, jobOptions());
  job = submission.job;
  reason = submission.reason;
  return job != 0;
}

bool TfrPrintJob::drawOn(QPrinter& target) {
  const std::vector<int> numbers = pageNumbers();
  if (numbers.empty()) return false;
  // The real printer decides paper and orientation even when the target is the PDF, which gets a
  // copy of its layout for each page.
  takeFedPaper();
  QPainter painter;
  for (const int number : numbers) {
    orient(page(number));
    if (&target != &printer) target.setPageLayout(printer.pageLayout());
    // begin opens the first page and newPage the later ones, so the layout has to be set before
    // either.
    if (!(number == numbers.front() ? painter.begin(&target) : target.newPage())) {
      if (painter.isActive()) painter.end();
      return false;
    }
    // The scale comes from the target's resolution alone, which keeps the page at its real size
    // whatever the paper.
    TfrPageRenderer::Draw(page(number), painter, report_units::pixelsPerUnit(target.resolution()), {}, true);
  }
  return painter.end() && target.printerState() != QPrinter::Error;
}

// Builds name and value pairs from the printer's settings, followed by the options its dialog
// chose.
PrintQueue::Options TfrPrintJob::jobOptions() const {
  // The paper is the first page's: every page is printed on it.
  PrintQueue::Options options = {{"media", printer.pageLayout().pageSize().key().toStdString()}};
  if (printer.copyCount() > 1) {
    options.emplace_back("copies", std::to_string(printer.copyCount()));
    if (printer.collateCopies()) options.emplace_back("Collate", "True");
  }
  switch (printer.duplex()) {
    case QPrinter::DuplexNone:
      options.emplace_back("sides", "one-sided");
      break;
    case QPrinter::DuplexAuto:
      options.emplace_back("sides", printer.pageLayout().orientation() == QPageLayout::Portrait
                                        ? "two-sided-long-edge"
                                        : "two-sided-short-edge");
      break;
    case QPrinter::DuplexLongSide:
      options.emplace_back("sides", "two-sided-long-edge");
      break;
    case QPrinter::DuplexShortSide:
      options.emplace_back("sides", "two-sided-short-edge");
      break;
  }
  // The pages are already the chosen ones, each in its own orientation.
  const QStringList chosen = printer.printEngine()->property(cupsOptionsKey).toStringList();
  // The PDF holds just the chosen pages: for pages 3-4 it has two, and passing the range on would
  // ask for pages it lacks. A last name without a value is passed over.
  for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
    if (chosen[i] != QLatin1String("page-ranges") && chosen[i] != QLatin1String("landscape"))
      options.emplace_back(chosen[i].toStdString(), chosen[i + 1].toStdString());
  return options;
}

// The lambda captures the queue and the job number, not this object, so following goes on after
// the TfrPrintJob is gone. An hour at 500 ms makes 7200 questions, then the timer stops.
void TfrPrintJob::follow(QObject* owner, std::function<void(const std::string& text)> tell) const {
  if (job == 0 || !queue) return;
  auto* timer = new QTimer(owner);
  const int times = static_cast<int>(askAtMost / askEvery);
  QObject::connect(timer, &QTimer::timeout, timer,
                   [timer, queue = queue, job = job, tell = std::move(tell), asked = 0, times,
                    toldHeld = false]() mutable {
                     using enum PrintQueue::JobState;
                     const PrintQueue::Progress progress = queue->progress(job);
                     const bool ended = progress.state == printed || progress.state == failed;
                     // Stopped first: a message box that tells the failure runs the event loop. While it
                     // is open a held job is not told again.
                     if (ended || ++asked == times) {
                       timer->stop();
                       timer->deleteLater();
                     }
                     if (progress.state == failed) tell(failure(queue->name(), progress.reason));
                     if (progress.state == held && !toldHeld) {
                       toldHeld = true;
                       // The qualified name is needed: using enum above makes plain held the job
                       // state, not the function.
                       tell(::held(queue->name(), progress.reason));
                     }
                   });
  timer->start(askEvery);
}

// Without a job in a queue the answer is printed, so it means something only after print returned
// true. It blocks the calling thread, asks at least once even for 0 seconds, and at the deadline
// returns the last state seen.
PrintQueue::JobState TfrPrintJob::waitForEnd(double seconds) {
  if (job == 0 || !queue) return PrintQueue::JobState::printed;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const PrintQueue::Progress progress = queue->progress(job);
    if (progress.state == PrintQueue::JobState::printed || progress.state == PrintQueue::JobState::failed) {
      reason = progress.reason;
      return progress.state;
    }
    if (std::chrono::steady_clock::now() > end) return progress.state;
    QThread::msleep(askEvery.count() / 2);
  }
}

// Names the target in the order print picks it: output file, queue, printer name. If all are
// empty, failure says that no printer is configured.
std::string TfrPrintJob::failureText() const {
  if (!printer.outputFileName().isEmpty()) return failure(printer.outputFileName().toStdString(), reason);
  return failure(queue ? queue->name() : printer.printerName().toStdString(), reason);
}
