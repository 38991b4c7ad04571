#pragma once
// Sends the texts of the forms (retranslateUi, QCoreApplication::translate) through the
// translation catalogues: the Spanish text is the message id, the form's context is ignored.
// Qt's own texts (message box buttons, file, print, colour and font dialogs) come from Qt's
// catalogue of the current language.
#include <QTranslator>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CatalogueTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return false; }

  // Installs one translator for the application (once; later calls do nothing).
  static void install();

 private:
  // Qt's catalogue of the current language, loaded on its first use; an empty one for a
  // language Qt has none of. Kept for the translator's life: a QTranslator destroyed while
  // a text is translated would wait for the translation to end.
  const QTranslator& qtCatalogue() const;

  mutable std::mutex mutex;
  mutable std::map<std::string, std::unique_ptr<QTranslator>> qtCatalogues;
};
