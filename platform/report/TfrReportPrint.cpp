// Printing of prepared reports: every page on a sheet of its own size, at the printer's
// resolution.
#include "ReportUnits.h"
#include "TfrPageRenderer.h"
#include "TfrReport.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// The size is given upright and the orientation turns it: a page of 2970 x 2100 becomes a 210 x
// 297 mm sheet in landscape. Zero margins are asked for, as the page is drawn from the sheet's
// corner.
QPageLayout sheetLayout(const TfrPreparedPage& page) {
  const bool landscape = page.PaperWidth > page.PaperHeight;
  const QSizeF portrait(std::min(page.PaperWidth, page.PaperHeight) / 10.0,
                        std::max(page.PaperWidth, page.PaperHeight) / 10.0);
  return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

}  // namespace

bool TfrReport::PrintPreparedReport(QPrinter& printer, int fromPage, int toPage) const {
  const int count = static_cast<int>(prepared_.size());
  const int first = std::max(1, fromPage);
  // A toPage of 0 or less means up to the last page. Of 5 pages, 4 to 9 prints 4 and 5; an empty
  // report gives last = 0 and returns false.
  const int last = toPage <= 0 ? count : std::min(toPage, count);
  if (first > last) return false;
  printer.setFullPage(true);
  printer.setDocName(QString::fromStdString(Title));
  // Set before begin, which opens the first sheet; later sheets get theirs before newPage.
  printer.setPageLayout(sheetLayout(*prepared_[first - 1]));
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const double scale = report_units::pixelsPerUnit(printer.resolution());
  for (int number = first; number <= last; ++number) {
    const auto& page = *prepared_[number - 1];
    if (number > first) {
      printer.setPageLayout(sheetLayout(page));
      printer.newPage();
    }
    TfrPageRenderer::Draw(page, painter, scale, {}, true);
  }
  return painter.end();
}

bool TfrReport::PrintWithDialog(QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, parent);
  dialog.setMinMax(1, std::max(1, static_cast<int>(prepared_.size())));
  if (dialog.exec() != QDialog::Accepted) return false;
  // These values stand for all pages unless the dialog chose a range.
  int from = 1, to = 0;
  if (printer.printRange() == QPrinter::PageRange) {
    from = printer.fromPage();
    to = printer.toPage();
  }
  return PrintPreparedReport(printer, from, to);
}

// Asks nothing: a QPrinter made without a name takes the system's default printer where there is
// one.
bool TfrReport::Print() {
  QPrinter printer(QPrinter::HighResolution);
  return PrintPreparedReport(printer);
}
