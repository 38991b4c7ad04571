#include "TfrPrintJob.h"

#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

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

QPageSize paperOf(const TfrPreparedPage& page) {
  return QPageSize(QSizeF(std::min(page.PaperWidth, page.PaperHeight) / 10.0,
                          std::max(page.PaperWidth, page.PaperHeight) / 10.0),
                   QPageSize::Millimeter);
}

// Where the page puts ink, millimetres from the sheet's corner: the page drawn as the preview
// draws it.
QRectF inkOf(const TfrPreparedPage& page) {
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
  if (right < 0) return {};
  const double mmPerPixel = report_units::mmPerInch / measureDpi;
  return QRectF(QPointF(left * mmPerPixel, top * mmPerPixel),
                QPointF((right + 1) * mmPerPixel, (bottom + 1) * mmPerPixel));
}

}  // namespace

TfrPrintJob::TfrPrintJob(const TfrReport& report, QPrinter& printer) : report(report), printer(printer) {
  printer.setDocName(QString::fromStdString(report.Title));
  printer.setFullPage(true);
}

std::vector<int> TfrPrintJob::pageNumbers() const {
  const int count = static_cast<int>(report.PreparedPages().size());
  const QPageRanges ranges =
      printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
  std::vector<int> numbers;
  for (int number = 1; number <= count; ++number)
    if (ranges.isEmpty() || ranges.contains(number)) numbers.push_back(number);
  return numbers;
}

const TfrPreparedPage& TfrPrintJob::page(int number) const {
  return *report.PreparedPages()[number - 1];
}

void TfrPrintJob::orient(const TfrPreparedPage& page) {
  printer.setPageOrientation(orientationOf(page));
  if (!printer.setPageMargins(QMarginsF(), QPageLayout::Millimeter)) {
    const QPageLayout layout = printer.pageLayout();
    printer.setPageMargins(layout.minimumMargins(), layout.units());
  }
}

bool TfrPrintJob::feeds(const QPageSize& paper) const {
  const QList<QPageSize> fed = QPrinterInfo(printer).supportedPageSizes();
  return fed.isEmpty() || std::any_of(fed.begin(), fed.end(),
                                      [&](const QPageSize& size) { return size.isEquivalentTo(paper); });
}

void TfrPrintJob::takeFedPaper() {
  if (!feeds(printer.pageLayout().pageSize())) printer.setPageSize(QPrinterInfo(printer).defaultPageSize());
}

void TfrPrintJob::proposePaper() {
  const std::vector<int> numbers = pageNumbers();
  if (numbers.empty()) return;
  const TfrPreparedPage& first = page(numbers.front());
  if (feeds(paperOf(first))) printer.setPageSize(paperOf(first));
  takeFedPaper();
  orient(first);
}

std::vector<TfrPrintJob::Cut> TfrPrintJob::cutPages() {
  takeFedPaper();
  std::vector<Cut> cuts;
  for (const int number : pageNumbers()) {
    orient(page(number));
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QRectF printable = layout.fullRect().marginsRemoved(layout.minimumMargins());
    const QRectF content = inkOf(page(number));
    if (content.isNull()) continue;
    const double past =
        std::max({printable.left() - content.left(), printable.top() - content.top(),
                  content.right() - printable.right(), content.bottom() - printable.bottom()});
    if (past > cutTolerance) cuts.push_back({number, past});
  }
  return cuts;
}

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

bool TfrPrintJob::print() {
  const std::vector<int> numbers = pageNumbers();
  if (numbers.empty()) return false;
  takeFedPaper();
  orient(page(numbers.front()));
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const double scale = report_units::pixelsPerUnit(printer.resolution());
  for (const int number : numbers) {
    if (number != numbers.front()) {
      orient(page(number));
      if (!printer.newPage()) {
        painter.end();
        return false;
      }
    }
    TfrPageRenderer::Draw(page(number), painter, scale, {}, true);
  }
  return painter.end() && printer.printerState() != QPrinter::Error;
}

std::string TfrPrintJob::failureText() const {
  const QString target =
      printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
  if (target.isEmpty()) return i18n::_("No hay ninguna impresora configurada.");
  return i18n::substitute(i18n::_("No se pudo imprimir en %s."), {target.toStdString()});
}
