/*
 * Adapts Qt's print dialog by finding its widgets through their object names. The constructor
 * replaces texts left in English, and accept turns the typed page list into printer ranges before
 * the base class runs its own checks. A widget that is not found is skipped.
 */
#include "ReportPrintDialog.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageRanges>
#include <QPrinter>
#include <QRadioButton>

#include "QtText.h"
#include "Translation.h"

ReportPrintDialog::ReportPrintDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent) {
  // Qt's texts that its Spanish and Italian catalogues leave in English.
  const struct {
    const char* name;
    const char* english;
    const char* own;
  } texts[] = {{"pagesRadioButton", "Pages", i18n::N_("Páginas")},
               {"duplex", "Double Sided Printing", i18n::N_("Impresión a doble cara")},
               {"noDuplex", "Off", i18n::N_("Desactivada")},
               {"duplexLong", "Long side binding", i18n::N_("Encuadernación por el lado largo")},
               {"duplexShort", "Short side binding", i18n::N_("Encuadernación por el lado corto")}};
  for (const auto& text : texts) {
    if (auto* button = findChild<QAbstractButton*>(QLatin1String(text.name)))
      if (button->text() == QLatin1String(text.english)) button->setText(qs(i18n::_(text.own)));
    if (auto* box = findChild<QGroupBox*>(QLatin1String(text.name)))
      if (box->title() == QLatin1String(text.english)) box->setTitle(qs(i18n::_(text.own)));
  }
}

void ReportPrintDialog::accept() {
  const auto* pages = findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
  const auto* pagesText = findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
  if (pages && pagesText && pages->isChecked()) {
    const QPageRanges ranges = QPageRanges::fromString(pagesText->text().trimmed());
    // Text that cannot be read as page ranges gives an empty result, as does an empty field.
    // Returning here keeps the dialog open for a correction.
    if (ranges.isEmpty()) {
      QMessageBox::warning(
          this, qs(i18n::_("Páginas no válidas")),
          qs(i18n::substitute(i18n::_("\"%s\" no indica páginas. Separe las páginas con comas y los rangos "
                                      "con un guion, por ejemplo 1-3,7,9."),
                              {pagesText->text().toStdString()})));
      return;
    }
    // Must come before the base accept, which checks the ranges held by the printer.
    printer()->setPageRanges(ranges);
  }
  QPrintDialog::accept();
}
