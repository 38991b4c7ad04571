#pragma once
// Sends the texts of the forms (retranslateUi, QCoreApplication::translate) through the
// translation catalogues: the Spanish text is the message id, the form's context is ignored.
#include <QTranslator>

class CatalogueTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return false; }

  // Installs one translator for the application (once; later calls do nothing).
  static void install();
};
