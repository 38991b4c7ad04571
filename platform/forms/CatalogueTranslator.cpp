/*
 * Answers Qt's text lookups from Qt's own catalogue in the current language, and from the
 * program's catalogue when that has nothing. The language is asked for at each lookup, so a change
 * applies from the next one.
 */
#include "CatalogueTranslator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include "Translation.h"

QString CatalogueTranslator::translate(const char* context, const char* sourceText,
                                       const char* disambiguation, int n) const {
  if (!sourceText || !*sourceText) return QString();
  {
    // Guards the catalogue map, which qtCatalogue may extend; call that method only with the mutex
    // held.
    const std::lock_guard lock(mutex);
    const QString own = qtCatalogue().translate(context, sourceText, disambiguation, n);
    if (!own.isEmpty()) return own;
  }
  return QString::fromStdString(i18n::_(sourceText));
}

const QTranslator& CatalogueTranslator::qtCatalogue() const {
  const std::string language = i18n::language();
  std::unique_ptr<QTranslator>& catalogue = qtCatalogues[language];
  if (!catalogue) {
    // Stored even if loading fails, so the load is not retried and lookups fall through to i18n.
    catalogue = std::make_unique<QTranslator>();
    // Portuguese is Brazil's in Qt's catalogues.
    const QLocale locale(QString::fromStdString(language == "pt" ? "pt_BR" : language));
    (void)catalogue->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  }
  return *catalogue;
}

void CatalogueTranslator::install() {
  static CatalogueTranslator* translator = nullptr;
  if (translator) return;
  translator = new CatalogueTranslator(QCoreApplication::instance());
  QCoreApplication::installTranslator(translator);
}
