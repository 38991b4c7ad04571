#include "CatalogueTranslator.h"

#include <QCoreApplication>

#include "Translation.h"

QString CatalogueTranslator::translate(const char*, const char* sourceText, const char*, int) const {
  if (!sourceText || !*sourceText) return QString();
  return QString::fromStdString(i18n::_(sourceText));
}

void CatalogueTranslator::install() {
  static CatalogueTranslator* translator = nullptr;
  if (translator) return;
  translator = new CatalogueTranslator(QCoreApplication::instance());
  QCoreApplication::installTranslator(translator);
}
