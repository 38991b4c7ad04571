#include "ReportPrintDialog.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPageRanges>
#include <QPrinter>
#include <QRadioButton>

#include "QtText.h"
#include "Translation.h"

ReportPrintDialog::ReportPrintDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent) {}

void ReportPrintDialog::accept() {
  const auto* pages = findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
  const auto* pagesText = findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
  if (pages && pagesText && pages->isChecked()) {
    const QPageRanges ranges = QPageRanges::fromString(pagesText->text().trimmed());
    if (ranges.isEmpty()) {
      QMessageBox::warning(
          this, qs(i18n::_("Páginas no válidas")),
          qs(i18n::substitute(i18n::_("\"%s\" no indica páginas. Separe las páginas con comas y los rangos "
                                      "con un guion, por ejemplo 1-3,7,9."),
                              {pagesText->text().toStdString()})));
      return;
    }
    printer()->setPageRanges(ranges);
  }
  QPrintDialog::accept();
}
