#pragma once
// A real database on a temporary folder installed as `ergoDatabase`, the per-user settings
// in that folder too, the stage dialog global, the Spanish of Spain as the workstation's
// locale (decimal comma) and the program's catalogues; steps on the protocol editor.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "FormChild.h"
#include "IniSettings.h"
#include "ModalSteps.h"
#include "TFormProtocolEdit.h"
#include "TFormProtocolStageEdit.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"
#include "Translation.h"

class ProtocolFormsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
    i18n::setLanguage("");
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    IniSettings::setRoot(temp / "settings");
    openDatabase();
    stageDialog = std::make_unique<TFormProtocolStageEdit>();
    FormProtocolStageEdit = stageDialog.get();
  }

  void TearDown() override {
    FormProtocolStageEdit = nullptr;
    stageDialog.reset();
    ergoDatabase = nullptr;
    database.reset();
    IniSettings::setRoot({});
    QLocale::setDefault(QLocale::c());
    i18n::setLanguage("");
    i18n::setLocaleFolder({});
  }

  // Opens the database of the temporary folder again, as a restart of the program does.
  void openDatabase() {
    ergoDatabase = nullptr;
    database.reset();
    database = std::make_unique<TVclErgoDatabase>(temp / "data", temp / "DB.ini");
    ergoDatabase = database.get();
  }

  static void click(TFormProtocolEdit& editor, const char* button) {
    QTest::mouseClick(child<QPushButton>(editor, button), Qt::LeftButton);
  }
  // Types the name as the user does (select all, type).
  static void typeName(TFormProtocolEdit& editor, const QString& name) {
    QLineEdit* edit = child<QLineEdit>(editor, "edProtocolName");
    edit->selectAll();
    QTest::keyClicks(edit, name);
  }
  // The catalogue entry picked in the protocol list.
  static void choose(TFormProtocolEdit& editor, const char* storedName) {
    auto* names = child<QComboBox>(editor, "cbProtocolList");
    names->setCurrentIndex(names->findData(QString(storedName)));
  }

  TempDir temp;
  std::unique_ptr<TVclErgoDatabase> database;
  std::unique_ptr<TFormProtocolStageEdit> stageDialog;
};
