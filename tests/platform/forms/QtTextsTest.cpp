// Qt's own texts follow the program's language through the catalogue translator.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include "CatalogueTranslator.h"
#include "TestApplication.h"
#include "Translation.h"

namespace {

// The language is set before each box is built, so that its buttons take their texts in that
// language.
TEST(QtTexts, StandardButtonsInTheUsersLanguage) {
  testApplication();
  CatalogueTranslator::install();
  const struct {
    const char* language;
    QStringList buttons;  // Yes, No, OK, Cancel
  } cases[] = {
      {"es", {"&Sí", "&No", "Aceptar", "Cancelar"}},
      {"it", {"&Sì", "&No", "OK", "Annulla"}},
      {"pt", {"&Sim", "&Não", "OK", "Cancelar"}},
      {"en", {"&Yes", "&No", "OK", "Cancel"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    i18n::setLanguage(c.language);
    QMessageBox box(QMessageBox::Question, QString(), QString(),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    QStringList shown;
    // The buttons are asked for by role, because the box orders them by the platform's style and
    // not in the order of the expected list.
    for (const auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
      shown << box.button(button)->text();
    EXPECT_EQ(shown, c.buttons);
  }
  // The language outlives the test, so the last case's English must not stay for later ones.
  i18n::setLanguage("es");
}

}  // namespace
