#include "TFormProtocolEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "EscapeAsks.h"
#include "FormChild.h"
#include "ProtocolFormsFixture.h"
#include "RampPlan.h"
#include "TFrameRampConfig.h"

namespace {

// Everything a catalogue entry keeps of a protocol, one line per stage.
std::string describe(const TErgoProtocol& protocol) {
  std::ostringstream out;
  out << protocol.getName() << " type " << protocol.getType() << " mode " << protocol.getMode() << " auto "
      << protocol.getAutoPrint() << "\n";
  for (int i = 0; i < protocol.getStageCount(); ++i) {
    const TErgoProtocolStage& s = *protocol.getStage(i);
    out << s.getPhase() << " " << s.getDuration() << " " << s.getParameter("speed", "km/h") << " "
        << s.getParameter("incline", "%") << " " << s.getParameter("workload", "watts") << " '"
        << s.getComment() << "' " << s.getPrintStage() << s.getStageVisible() << "\n";
  }
  return out.str();
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ProtocolEditTest : public ProtocolFormsFixture {
 protected:
  QComboBox* types(TFormProtocolEdit& editor) { return child<QComboBox>(editor, "cbTypeList"); }
  QComboBox* names(TFormProtocolEdit& editor) { return child<QComboBox>(editor, "cbProtocolList"); }
  QTableWidget* stages(TFormProtocolEdit& editor) { return child<QTableWidget>(editor, "lvStages"); }
  QStringList listed(TFormProtocolEdit& editor) {
    QStringList texts;
    for (int i = 0; i < names(editor)->count(); ++i) texts << names(editor)->itemText(i);
    return texts;
  }
  QStringList row(TFormProtocolEdit& editor, int r) {
    QStringList texts;
    for (int c = 0; c < stages(editor)->columnCount(); ++c) texts << stages(editor)->item(r, c)->text();
    return texts;
  }
  // "Agregar etapa..." with the stage dialog filled as typed.
  void addStage(TFormProtocolEdit& editor, const char* phase, const QString& duration,
                const std::vector<std::pair<const char*, QString>>& values = {}, bool print = false) {
    onNextModal<TFormProtocolStageEdit>([=](TFormProtocolStageEdit& dialog) {
      child<QRadioButton>(dialog, phase)->setChecked(true);
      child<QLineEdit>(dialog, "edDuration")->setText(duration);
      for (const auto& [field, text] : values) child<QLineEdit>(dialog, field)->setText(text);
      child<QCheckBox>(dialog, "cbPrintStageEnd")->setChecked(print);
      QTest::mouseClick(child<QPushButton>(dialog, "btOK"), Qt::LeftButton);
    });
    click(editor, "btAddStage");
  }
};

// The working protocol that every new test copies is the catalogue's "ECG" from the start.
TEST_F(ProtocolEditTest, StartsWithTheECGProtocol) {
  TErgoProtocol ecg;
  ASSERT_TRUE(database->getProtocol("ECG", ecg));
  TFormProtocolEdit editor;
  EXPECT_EQ(describe(editor.protocol), describe(ecg));
  EXPECT_EQ(editor.protocolName, "ECG");
  EXPECT_EQ(editor.selectedType, 2);
  EXPECT_FALSE(editor.modified);
  EXPECT_EQ(types(editor)->currentIndex(), 2);
  EXPECT_EQ(names(editor)->currentText(), "ECG");
  EXPECT_EQ(child<QLineEdit>(editor, "edProtocolName")->text(), "ECG");
  EXPECT_EQ(row(editor, 0), (QStringList{"1", "1º Reposo", "05:00", "ECG - paciente en reposo", "Sí"}));
}

// At start the editor takes the protocol chosen with "Aceptar" before, whose name is kept as
// it was listed (translated or stored); the built-in "Ramp", which has no exercise stages,
// takes the frame's (the defaults of age 40). A choice that names no protocol of its type
// gives "ECG".
TEST_F(ProtocolEditTest, StartsWithTheProtocolChosenBefore) {
  struct Case {
    const char* type;  // null: no key
    const char* name;  // null: no key
    const char* expected;
    int expectedType;
  };
  const Case cases[] = {
      {"0", "Modified Bruce", "Bruce modificado", 0},
      {"0", "Bruce modificado", "Bruce modificado", 0},
      {"1", "Astrand (women)", "Astrand (mujer)", 1},
      {"0", "Ramp", "Ramp", 0},
      {"0", "Unknown", "ECG", 2},
      {"1", "Bruce", "ECG", 2},
      {"7", "Bruce", "ECG", 2},
      {"", "Bruce", "ECG", 2},
      {"0", nullptr, "ECG", 2},
      {nullptr, "Bruce", "ECG", 2},
  };
  i18n::setLanguage("en");
  const std::filesystem::path file = IniSettings::fileForKey(TFormProtocolEdit::registryKey);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type ? c.type : "-") + " " + (c.name ? c.name : "-"));
    std::filesystem::remove(file);
    IniSettings settings(file);
    if (c.type) settings.write("FormProtocolEdit", "SelectedProtocolType", c.type);
    if (c.name) settings.write("FormProtocolEdit", "SelectedProtocolName", c.name);
    TErgoProtocol expected;
    ASSERT_TRUE(database->getProtocol(c.expected, expected));
    if (expected.getMode() == 1) {
      ASSERT_EQ(RampPlan{.inclineEnd = 15.8f}.buildStages(expected), nullptr);
    }
    TFormProtocolEdit editor;
    EXPECT_EQ(describe(editor.protocol), describe(expected));
    EXPECT_EQ(editor.selectedType, c.expectedType);
    EXPECT_EQ(types(editor)->currentIndex(), c.expectedType);
    EXPECT_EQ(names(editor)->currentData().toString().toStdString(), c.expected);
    EXPECT_FALSE(editor.modified);
  }
}

// Orders of phases saved through "Guardar": refused ones with the box that explains the
// rule, and nothing stored.
TEST_F(ProtocolEditTest, SavesOnlyStageOrdersThatRun) {
  const std::string invalid =
      "El protocolo no es válido.\n\nLos protocolos de ergómetro o cinta deben consistir de una etapa de "
      "reposo, seguido de una o más etapas de esfuerzo, seguido de una o más etapas de recuperación.\n\nLos "
      "protocolos genéricos pueden consistir en una única etapa de reposo.";
  struct Case {
    int type;
    std::vector<int> phases;
    std::string message;  // empty: saved
  };
  const Case cases[] = {
      {0, {}, "Debe crear alguna etapa para el protocolo"},
      {0, {0, 1, 2}, ""},
      {0, {0, 0, 1, 1, 2, 2}, ""},
      {1, {0, 1, 2, 2}, ""},
      {0, {0, 2}, invalid},
      {0, {1, 2}, invalid},
      {0, {0, 1}, invalid},
      {0, {0, 1, 2, 1}, invalid},
      {0, {0, 1, 0, 2}, invalid},
      {1, {0, 2, 1, 2}, invalid},
      {0, {0}, invalid},
      {1, {0}, invalid},
      {2, {0}, ""},
      {3, {0}, ""},
      {3, {1}, invalid},
      {2, {0, 1, 2}, ""},
      {0, {0, 7, 2}, invalid},
  };
  TFormProtocolEdit editor;
  int saved = 0;
  for (const Case& c : cases) {
    std::ostringstream what;
    what << "type " << c.type << " phases";
    for (int phase : c.phases) what << " " << phase;
    SCOPED_TRACE(what.str());
    types(editor)->setCurrentIndex(c.type);
    click(editor, "btNewProtocol");
    const QString name = QString("Orden %1").arg(saved);
    typeName(editor, name);
    editor.protocol.clearStages();
    for (int phase : c.phases) editor.protocol.insertStage(editor.protocol.getStageCount())->setPhase(phase);
    QString shown;
    if (!c.message.empty()) answerNextMessage(QMessageBox::Ok, &shown);
    click(editor, "btSaveProtocol");
    TErgoProtocol stored;
    const bool found = database->getProtocol(name.toStdString(), stored);
    EXPECT_EQ(shown.toStdString(), c.message);
    EXPECT_EQ(found, c.message.empty());
    EXPECT_EQ(editor.modified, !c.message.empty());
    if (found) {
      ++saved;
      EXPECT_EQ(names(editor)->currentData().toString(), name);
    }
    editor.modified = false;
  }
}

// A treadmill and a cycle-ergometer protocol made in the editor come back identical from
// the catalogue after a restart; set-points typed with a comma keep their decimals.
TEST_F(ProtocolEditTest, NewProtocolsReloadAfterRestart) {
  std::string treadmill, ergometer;
  {
    TFormProtocolEdit editor;
    types(editor)->setCurrentIndex(0);
    click(editor, "btNewProtocol");
    EXPECT_EQ(child<QLineEdit>(editor, "edProtocolName")->text(), "Protocolo nuevo");
    EXPECT_TRUE(child<QWidget>(editor, "rgProtocolMode")->isEnabled());
    typeName(editor, "Cinta lenta");
    addStage(editor, "rbRest", "2:00", {{"edSpeed", "0"}, {"edIncline", "0"}});
    addStage(editor, "rbExercise", "3:00", {{"edSpeed", "3,5"}, {"edIncline", "10"}}, true);
    addStage(editor, "rbExercise", "03:05", {{"edSpeed", "4.2 km/h"}, {"edIncline", "12,5 %"}});
    addStage(editor, "rbRecovery", "1:00", {{"edSpeed", "0"}, {"edIncline", "0"}});
    // Inserted before the selected row.
    stages(editor)->selectRow(3);
    EXPECT_EQ(child<QPushButton>(editor, "btAddStage")->text(), "Insertar etapa #4");
    addStage(editor, "rbExercise", "1:30", {{"edSpeed", "5"}, {"edIncline", "14"}});
    EXPECT_EQ(row(editor, 3), (QStringList{"4", "3º Esfuerzo", "01:30", "5,0 km/h", "14,0 %", "", "No"}));
    EXPECT_EQ(row(editor, 2), (QStringList{"3", "2º Esfuerzo", "03:05", "4,2 km/h", "12,5 %", "", "No"}));
    EXPECT_TRUE(editor.modified);
    click(editor, "btSaveProtocol");
    EXPECT_FALSE(editor.modified);
    EXPECT_EQ(names(editor)->currentText(), "Cinta lenta");
    treadmill = describe(editor.protocol);

    types(editor)->setCurrentIndex(1);
    click(editor, "btNewProtocol");
    typeName(editor, "Bici 25");
    child<QCheckBox>(editor, "cbAutoPrint")->click();
    addStage(editor, "rbRest", "3:00", {{"edWorkload", "0"}});
    addStage(editor, "rbExercise", "2:00", {{"edWorkload", "150"}}, true);
    addStage(editor, "rbExercise", "2:00", {{"edWorkload", "345,0"}}, true);
    addStage(editor, "rbRecovery", "5:00", {{"edWorkload", "0"}});
    EXPECT_EQ(row(editor, 2), (QStringList{"3", "2º Esfuerzo", "02:00", "345,0 kgm/min", "", "Sí"}));
    click(editor, "btSaveProtocol");
    ergometer = describe(editor.protocol);
  }
  EXPECT_NE(treadmill.find("1 180 3.5 10 0 '' 11\n1 185 4.2 12.5 0 '' 00\n1 90 5 14 0 '' 00\n"),
            std::string::npos)
      << treadmill;
  EXPECT_NE(ergometer.find("auto 1\n"), std::string::npos) << ergometer;
  EXPECT_NE(ergometer.find("1 120 0 0 57.5 '' 11\n"), std::string::npos) << ergometer;

  openDatabase();
  TErgoProtocol reloaded;
  ASSERT_TRUE(database->getProtocol("Cinta lenta", reloaded));
  EXPECT_EQ(describe(reloaded), treadmill);
  ASSERT_TRUE(database->getProtocol("Bici 25", reloaded));
  EXPECT_EQ(describe(reloaded), ergometer);
  TFormProtocolEdit editor;
  types(editor)->setCurrentIndex(1);
  EXPECT_EQ(listed(editor), (QStringList{"Astrand (hombre)", "Astrand (mujer)", "Bici 25", "Who"}));
  choose(editor, "Bici 25");
  EXPECT_EQ(describe(editor.protocol), ergometer);
  EXPECT_TRUE(child<QCheckBox>(editor, "cbAutoPrint")->isChecked());
  EXPECT_FALSE(child<QWidget>(editor, "rgProtocolMode")->isEnabled());
}

// Saving under another name adds an entry; "Eliminar" asks, then deletes even a built-in
// protocol for good.
TEST_F(ProtocolEditTest, SavesUnderAnotherNameAndDeletes) {
  {
    TFormProtocolEdit editor;
    types(editor)->setCurrentIndex(0);
    EXPECT_EQ(listed(editor), (QStringList{"Balke-Ware", "Bruce", "Bruce modificado", "Naughton", "Ramp"}));
    choose(editor, "Bruce");
    EXPECT_EQ(stages(editor)->columnCount(), 7);
    EXPECT_EQ(row(editor, 1), (QStringList{"2", "1º Esfuerzo", "03:00", "2,7 km/h", "10,0 %", "", "Sí"}));
    EXPECT_EQ(child<QPushButton>(editor, "btAddStage")->text(), "Agregar etapa #12");
    EXPECT_FALSE(child<QPushButton>(editor, "btEditStage")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(editor, "btSaveProtocol")->isEnabled());
    typeName(editor, "Bruce corto");
    EXPECT_TRUE(child<QPushButton>(editor, "btSaveProtocol")->isEnabled());
    stages(editor)->selectRow(7);
    EXPECT_EQ(child<QPushButton>(editor, "btDeleteStage")->text(), "Eliminar etapa #8");
    click(editor, "btDeleteStage");
    click(editor, "btSaveProtocol");
    EXPECT_EQ(listed(editor),
              (QStringList{"Balke-Ware", "Bruce", "Bruce corto", "Bruce modificado", "Naughton", "Ramp"}));
    EXPECT_EQ(editor.protocol.getStageCount(), 10);

    choose(editor, "Bruce");
    EXPECT_EQ(editor.protocol.getStageCount(), 11);
    QString asked;
    answerNextMessage(QMessageBox::No, &asked);
    click(editor, "btDeleteProtocol");
    EXPECT_EQ(asked, "¿Desea eliminar el protocolo 'Bruce'?");
    EXPECT_EQ(listed(editor).count(), 6);
    answerNextMessage(QMessageBox::Yes);
    click(editor, "btDeleteProtocol");
    EXPECT_EQ(listed(editor),
              (QStringList{"Balke-Ware", "Bruce corto", "Bruce modificado", "Naughton", "Ramp"}));
    EXPECT_EQ(editor.protocolName, "Balke-Ware");
  }
  openDatabase();
  TErgoProtocol protocol;
  EXPECT_FALSE(database->getProtocol("Bruce", protocol));
  EXPECT_TRUE(database->getProtocol("Bruce corto", protocol));
  EXPECT_TRUE(database->getProtocol("Bruce modificado", protocol));
}

// "Nuevo" shows the new protocol's mode whatever the protocol before it showed; deleting an
// unsaved new protocol leaves a stored protocol of the same name alone.
TEST_F(ProtocolEditTest, NewProtocolAfterARamp) {
  TFormProtocolEdit editor;
  types(editor)->setCurrentIndex(0);
  choose(editor, "Ramp");
  EXPECT_TRUE(child<QRadioButton>(editor, "rbRamp")->isChecked());
  EXPECT_EQ(child<QStackedWidget>(editor, "PageControl")->currentWidget()->objectName(), "tsRamp");
  click(editor, "btNewProtocol");
  EXPECT_EQ(editor.protocol.getMode(), 0);
  EXPECT_TRUE(child<QRadioButton>(editor, "rbStages")->isChecked());
  EXPECT_EQ(child<QStackedWidget>(editor, "PageControl")->currentWidget()->objectName(), "tsStages");

  answerNextMessage(QMessageBox::No);
  types(editor)->setCurrentIndex(3);
  click(editor, "btNewProtocol");
  editor.protocol.insertStage(0)->setPhase(0);
  click(editor, "btSaveProtocol");
  TErgoProtocol stored;
  ASSERT_TRUE(database->getProtocol("Protocolo nuevo", stored));
  click(editor, "btNewProtocol");
  answerNextMessage(QMessageBox::Yes);
  click(editor, "btDeleteProtocol");
  EXPECT_TRUE(database->getProtocol("Protocolo nuevo", stored));
}

// "Guardar" builds a new ramp's stages from the frame; a stored ramp reaches the test as
// stored, and the frame's values replace its stages only once the user changed them.
TEST_F(ProtocolEditTest, StoredRampsKeepTheirStagesUntilTheFrameChanges) {
  TFormProtocolEdit editor;
  types(editor)->setCurrentIndex(0);
  click(editor, "btNewProtocol");
  child<QRadioButton>(editor, "rbRamp")->click();
  child<QRadioButton>(editor, "rbJogging")->click();
  typeName(editor, "Trote");
  click(editor, "btSaveProtocol");
  TErgoProtocol stored;
  ASSERT_TRUE(database->getProtocol("Trote", stored));
  ASSERT_EQ(stored.getStageCount(), 82);
  EXPECT_NEAR(stored.getStage(1)->getParameter("speed", "km/h"), 8.0, 1e-4);

  choose(editor, "Bruce");
  choose(editor, "Trote");  // the frame shows the jogging ramp read back
  EXPECT_TRUE(child<QRadioButton>(editor, "rbJogging")->isChecked());
  EXPECT_EQ(runModal(editor, [&] { click(editor, "btOK"); }), mrOk);
  EXPECT_EQ(describe(editor.protocol), describe(stored));

  EXPECT_EQ(runModal(editor,
                     [&] {
                       child<QLineEdit>(editor, "edRSpeedEnd")->setText("9");
                       click(editor, "btOK");
                     }),
            mrOk);
  ASSERT_EQ(editor.protocol.getStageCount(), 22);  // 8 to 9 km/h: 10 stages of 60 s, twice
  EXPECT_NEAR(editor.protocol.getStage(1)->getParameter("speed", "km/h"), 8.0, 1e-4);
  EXPECT_FALSE(editor.modified);
  ASSERT_TRUE(database->getProtocol("Trote", stored));
  EXPECT_EQ(stored.getStageCount(), 82);
}

// The built-in "Ramp" holds only a rest and a recovery stage: accepted untouched, cancelled,
// and after a restart, the test runs the ramp that its frame shows, and the catalogue keeps
// it as it was, unasked.
TEST_F(ProtocolEditTest, TheBuiltInRampAcceptedUntouchedRunsTheFramesRamp) {
  TFormProtocolEdit editor;
  types(editor)->setCurrentIndex(0);
  choose(editor, "Ramp");
  EXPECT_EQ(child<QLineEdit>(editor, "edRInclineEnd")->text(), "15,8");
  EXPECT_EQ(runModal(editor, [&] { click(editor, "btOK"); }), mrOk);  // no save prompt
  ASSERT_EQ(editor.protocol.getStageCount(), 62);
  EXPECT_EQ(editor.protocol.getStage(1)->getPhase(), 1);
  EXPECT_NEAR(editor.protocol.getStage(30)->getParameter("incline", "%"), 15.8, 1e-4);
  EXPECT_FALSE(editor.modified);
  TErgoProtocol stored;
  ASSERT_TRUE(database->getProtocol("Ramp", stored));
  EXPECT_EQ(stored.getStageCount(), 2);

  EXPECT_EQ(runModal(editor, [&] { click(editor, "btCancel"); }), mrCancel);
  EXPECT_EQ(editor.protocol.getStageCount(), 62);
  TFormProtocolEdit restarted;
  EXPECT_EQ(restarted.protocolName, "Ramp");
  EXPECT_EQ(restarted.protocol.getStageCount(), 62);
  EXPECT_FALSE(restarted.modified);
}

// A ramp saved for a patient of 40 and chosen again for one of 60 shows the values it runs
// (the final incline of its thirtieth stage, not the last), "Previsto" of the new age and
// the desired VO2 max of its final speed and incline; accepted, it runs as stored.
TEST_F(ProtocolEditTest, AStoredRampChosenForAnotherAgeShowsAndRunsItsValues) {
  TFormProtocolEdit editor;
  types(editor)->setCurrentIndex(0);
  click(editor, "btNewProtocol");
  child<QRadioButton>(editor, "rbRamp")->click();
  child<QLineEdit>(editor, "edRSpeedRec")->setText("1,5");
  typeName(editor, "Rampa 40");
  click(editor, "btSaveProtocol");
  TErgoProtocol stored;
  ASSERT_TRUE(database->getProtocol("Rampa 40", stored));

  editor.rampFrame()->setPatientAge(60);
  choose(editor, "Bruce");
  choose(editor, "Rampa 40");
  const std::pair<const char*, QString> shown[] = {
      {"edRSpeedInit", "3,0"},   {"edRSpeedEnd", "6,0"},    {"edRSpeedRec", "1,5"},
      {"edRInclineInit", "0,0"}, {"edRInclineEnd", "15,8"}, {"edRInclineRec", "0,0"},
      {"edRVO2MaxDef", "29,97"}, {"edRVO2MaxExp", "42,13"}, {"edMakeEvent", "3"}};
  for (const auto& [name, text] : shown) EXPECT_EQ(child<QLineEdit>(editor, name)->text(), text) << name;
  EXPECT_EQ(child<QTimeEdit>(editor, "dtpTestLapse")->time(), QTime(0, 10, 0));
  EXPECT_TRUE(child<QRadioButton>(editor, "rbWalking")->isChecked());
  EXPECT_EQ(runModal(editor, [&] { click(editor, "btOK"); }), mrOk);
  EXPECT_EQ(describe(editor.protocol), describe(stored));
}

// Frame, stages, frame read back, stages again: the same stages, walking and jogging, with
// miles per hour as the working speed unit, and for a test duration that is not a whole
// number of stages (read back as the stages' own n x d).
TEST_F(ProtocolEditTest, ARampReadBackFromItsStagesBuildsTheSameStages) {
  struct Case {
    const char* what;
    bool jogging;
    QTime lapse;
    const char* speedUnits;
    QTime shownLapse;
  };
  const Case cases[] = {
      {"walking", false, QTime(0, 10, 0), "km/h", QTime(0, 10, 0)},
      {"jogging, mph", true, QTime(0, 12, 0), "mph", QTime(0, 12, 0)},
      {"walking, mph, 10:10", false, QTime(0, 10, 10), "mph", QTime(0, 10, 9)},  // 1,9 to 3,7 mph: 29 x 21 s
      {"jogging, 7:25", true, QTime(0, 7, 25), "km/h", QTime(0, 7, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    database->setConfigString("workingUnits/treadmillSpeed", c.speedUnits);
    TFormProtocolEdit editor;
    types(editor)->setCurrentIndex(0);
    click(editor, "btNewProtocol");
    child<QRadioButton>(editor, "rbRamp")->click();
    if (c.jogging) child<QRadioButton>(editor, "rbJogging")->click();
    child<QTimeEdit>(editor, "dtpTestLapse")->setTime(c.lapse);
    typeName(editor, c.what);
    click(editor, "btSaveProtocol");
    const std::string built = describe(editor.protocol);
    ASSERT_GT(editor.protocol.getStageCount(), 2);

    choose(editor, "Bruce");
    choose(editor, c.what);
    EXPECT_EQ(child<QRadioButton>(editor, "rbJogging")->isChecked(), c.jogging);
    EXPECT_EQ(child<QTimeEdit>(editor, "dtpTestLapse")->time(), c.shownLapse);
    ASSERT_TRUE(editor.buildRampStages());
    EXPECT_EQ(describe(editor.protocol), built);
  }
}

// Every heading and every value of the stage list fits its column, for each protocol type.
TEST_F(ProtocolEditTest, StageColumnsShowHeadingsAndValuesWhole) {
  TFormProtocolEdit editor;
  for (const auto& [type, name] : {std::pair{0, "Bruce"}, {1, "Astrand (hombre)"}, {3, "Dipiridamol"}}) {
    SCOPED_TRACE(name);
    types(editor)->setCurrentIndex(type);
    choose(editor, name);
    QTableWidget* list = stages(editor);
    for (int c = 0; c < list->columnCount(); ++c) {
      const QString heading = list->horizontalHeaderItem(c)->text();
      EXPECT_GT(list->columnWidth(c), list->horizontalHeader()->fontMetrics().horizontalAdvance(heading))
          << heading.toStdString();
      for (int r = 0; r < list->rowCount(); ++r)
        EXPECT_GT(list->columnWidth(c), list->fontMetrics().horizontalAdvance(list->item(r, c)->text()))
            << list->item(r, c)->text().toStdString();
    }
  }
}

// With the English catalogue the list shows English names and loads the stored protocols
// behind them; saving under the name shown keeps the stored entry.
TEST_F(ProtocolEditTest, EnglishListLoadsTheStoredProtocols) {
  TErgoProtocol modifiedBruce;
  ASSERT_TRUE(database->getProtocol("Bruce modificado", modifiedBruce));
  i18n::setLanguage("en");
  TFormProtocolEdit editor;
  EXPECT_EQ(types(editor)->currentText(), "ECG");
  EXPECT_EQ(row(editor, 0), (QStringList{"1", "Rest 1", "05:00", "ECG - patient at rest", "Yes"}));
  types(editor)->setCurrentIndex(1);
  EXPECT_EQ(listed(editor), (QStringList{"Astrand (men)", "Astrand (women)", "Who"}));
  types(editor)->setCurrentIndex(0);
  EXPECT_EQ(listed(editor), (QStringList{"Balke-Ware", "Bruce", "Modified Bruce", "Naughton", "Ramp"}));
  names(editor)->setCurrentIndex(listed(editor).indexOf("Modified Bruce"));
  EXPECT_EQ(describe(editor.protocol), describe(modifiedBruce));
  EXPECT_EQ(child<QLineEdit>(editor, "edProtocolName")->text(), "Modified Bruce");
  EXPECT_EQ(row(editor, 1), (QStringList{"2", "Exercise 1", "03:00", "2,7 km/h", "0,0 %", "", "Yes"}));

  stages(editor)->selectRow(10);
  click(editor, "btDeleteStage");
  click(editor, "btSaveProtocol");
  TErgoProtocol stored;
  EXPECT_FALSE(database->getProtocol("Modified Bruce", stored));
  ASSERT_TRUE(database->getProtocol("Bruce modificado", stored));
  EXPECT_EQ(stored.getStageCount(), 10);

  types(editor)->setCurrentIndex(3);
  choose(editor, "Dipiridamol");
  EXPECT_EQ(row(editor, 1), (QStringList{"2", "Exercise 1", "05:00", "Dose 1", "Yes"}));
  EXPECT_EQ(names(editor)->currentText(), "Dipyridamole");
}

// Cancel in the save prompt of a type change puts the type back and keeps the new protocol;
// No discards it.
TEST_F(ProtocolEditTest, SavePromptOfATypeChange) {
  TFormProtocolEdit editor;
  types(editor)->setCurrentIndex(0);
  click(editor, "btNewProtocol");
  QString asked;
  answerNextMessage(QMessageBox::Cancel, &asked);
  types(editor)->setCurrentIndex(1);
  EXPECT_EQ(asked, "¿Desea guardar los cambios realizados en el protocolo 'Protocolo nuevo'?");
  EXPECT_EQ(types(editor)->currentIndex(), 0);
  EXPECT_EQ(editor.selectedType, 0);
  EXPECT_TRUE(editor.modified);
  EXPECT_EQ(editor.protocolName, "Protocolo nuevo");

  answerNextMessage(QMessageBox::No);
  types(editor)->setCurrentIndex(1);
  EXPECT_EQ(editor.selectedType, 1);
  EXPECT_FALSE(editor.modified);
  EXPECT_EQ(editor.protocolName, "Astrand (hombre)");
  TErgoProtocol stored;
  EXPECT_FALSE(database->getProtocol("Protocolo nuevo", stored));
}

// A ramp made in the frame and accepted with a save: the catalogue keeps its 62 stages, the
// choice is remembered, and the catalogue matches the one that the ramp's stress run uses.
TEST_F(ProtocolEditTest, SavesARampFromTheFrame) {
  TFormProtocolEdit editor;
  types(editor)->setCurrentIndex(0);
  click(editor, "btNewProtocol");
  child<QRadioButton>(editor, "rbRamp")->click();
  EXPECT_EQ(child<QLineEdit>(editor, "edRInclineEnd")->text(), "15,8");
  typeName(editor, "Rampa 40");

  // A final speed below the initial one is refused and keeps the editor open.
  child<QLineEdit>(editor, "edRSpeedEnd")->setText("2");
  QString shown;
  answerNextMessage(QMessageBox::Ok, &shown);
  EXPECT_EQ(runModal(editor,
                     [&] {
                       click(editor, "btOK");
                       EXPECT_EQ(shown, "La velocidad final debe ser mayor que la inicial");
                       EXPECT_TRUE(editor.isVisible());
                       child<QLineEdit>(editor, "edRSpeedEnd")->setText("6");
                       child<QLineEdit>(editor, "edRInclineEnd")->setText("15,8");
                       answerNextMessage(QMessageBox::Yes);
                       click(editor, "btOK");
                     }),
            mrOk);

  TErgoProtocol stored;
  ASSERT_TRUE(database->getProtocol("Rampa 40", stored));
  EXPECT_EQ(stored.getMode(), 1);
  ASSERT_EQ(stored.getStageCount(), 62);
  EXPECT_NEAR(stored.getStage(30)->getParameter("speed", "km/h"), 6.0, 1e-4);
  EXPECT_NEAR(stored.getStage(30)->getParameter("incline", "%"), 15.8, 1e-4);
  EXPECT_EQ(describe(editor.protocol), describe(stored));
  const IniSettings settings(IniSettings::fileForKey(TFormProtocolEdit::registryKey));
  EXPECT_EQ(settings.read("FormProtocolEdit", "SelectedProtocolType"), "0");
  EXPECT_EQ(settings.read("FormProtocolEdit", "SelectedProtocolName"), "Rampa 40");

  // The catalogue file that the ramp's stress run reads (regenerated with
  // ONDRELIX_REGENERATE_GOLDEN set).
  const std::filesystem::path golden = ONDRELIX_SOURCE_DIR "/tests/livetest/forms/data/RampProtocols.xml";
  if (qEnvironmentVariableIsSet("ONDRELIX_REGENERATE_GOLDEN")) {
    std::filesystem::create_directories(golden.parent_path());
    std::filesystem::copy_file(temp / "data" / "PROTOCOLS", golden,
                               std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_TRUE(fileText(temp / "data" / "PROTOCOLS") == fileText(golden)) << "differs from " << golden;
}

// Escape asks before dropping a stage typed in the stage dialog or changes to the protocol on
// screen; picking another protocol of the catalogue types nothing.
TEST_F(ProtocolEditTest, EscapeWithChangesAsks) {
  stageDialog->protocolType = TErgoProtocol::treadmill;
  expectEscapeAsksBeforeDroppingTyping(*stageDialog, typingInto(*stageDialog, "edComment"));

  TFormProtocolEdit editor;
  editor.show();
  types(editor)->setCurrentIndex(TErgoProtocol::treadmill);
  names(editor)->setCurrentIndex(names(editor)->count() - 1);
  {
    MessageAnswers none(QMessageBox::No);
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_EQ(questions(none.texts), "") << "a protocol picked, nothing changed";
    EXPECT_FALSE(editor.isVisible());
  }

  expectEscapeAsksBeforeDroppingTyping(editor,
                                       {[&] { editor.show(); }, [&] { typeName(editor, "Mio"); },
                                        [&] { return child<QLineEdit>(editor, "edProtocolName")->text(); }});
}

}  // namespace
