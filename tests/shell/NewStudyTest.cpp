// The new-study action around the live test window (whose run is replaced here): the source
// and machine choices, the study record it fills, the after-test processing that ends in the
// study window, and every failure ending with nothing held and no study left open.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include "ClockTime.h"
#include "ErgoError.h"
#include "ModalSteps.h"
#include "ProgramFixture.h"
#include "TFormProtocolEdit.h"
#include "TFormSession.h"
#include "TFormSourceConfig.h"
#include "TFormStudy.h"
#include "TFormStudyData.h"

namespace {

class NewStudy : public ProgramFixture {
 protected:
  void start(const std::string& source, const std::string& controller = "") {
    setSetting("language/application", "es");
    if (!source.empty()) setSetting("adquisition/source", source);
    setSetting("controller/type", controller);
    setSetting("controller/port", "COM2");
    createProgramForms();
    MainForm->show();
    MainForm->demoRecording = ONDRELIX_PROGRAM_DIR "/demo.ecg";
    MainForm->showMessage = [this](const QString& text) { messages << text; };
    MainForm->showAttention = [this](const QString& text) { messages << text; };
    MainForm->askOkCancel = [this](const QString& text) {
      messages << text;
      return true;
    };
    MainForm->runSession = [this](TFormSession& session) {
      ++sessions;
      if (sessionFails) throw ErgoError("sin señal");
      (void)session;
    };
  }

  // Fills the patient's name and surname and ends the study-data dialog with OK.
  static void answerStudyData() {
    onNextModal<TFormStudyData>([](TFormStudyData& dialog) {
      dialog.findChild<QLineEdit*>(QStringLiteral("edName"))->setText(QStringLiteral("Rosa"));
      dialog.findChild<QLineEdit*>(QStringLiteral("edSurname"))->setText(QStringLiteral("Díaz"));
      dialog.findChild<QDateEdit*>(QStringLiteral("dtBirthDate"))->setDate(QDate(1961, 4, 2));
      dialog.findChild<QLineEdit*>(QStringLiteral("edPatientTrainingZoneMax"))
          ->setText(QStringLiteral("155"));
      dialog.findChild<QLineEdit*>(QStringLiteral("edPatientTrainingZoneSubMax"))
          ->setText(QStringLiteral("132"));
      dialog.accept();
    });
  }

  int studyCount() {
    StudyRecord record;
    int count = 0;
    for (bool more = ergoDatabase->firstStudy(record); more; more = ergoDatabase->nextStudy(record)) ++count;
    return count;
  }

  QStringList messages;
  int sessions = 0;
  bool sessionFails = false;
};

TEST_F(NewStudy, WithoutASourceAsksForOneAndStartsNothing) {
  start("");
  bool sourceDialog = false;
  onNextModal<TFormSourceConfig>([&](TFormSourceConfig& dialog) {
    sourceDialog = true;
    dialog.reject();
  });
  MainForm->FileNewExecute();
  EXPECT_TRUE(sourceDialog);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], "Debe definir el origen de la grabación para poder adquirir la señal.");
  EXPECT_EQ(studyCount(), 0);
  EXPECT_EQ(sessions, 0);
}

TEST_F(NewStudy, DemonstrationTestEndsInItsStudyWindowWithTheRecordFilled) {
  setSetting("adquisition/ECGGain", "0");
  start("Demo");
  answerStudyData();
  MainForm->FileNewExecute();
  EXPECT_EQ(sessions, 1);
  ASSERT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
  TFormStudy* window = MainForm->activeStudyWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->study->status, TErgoStudy::processedStudy);
  EXPECT_EQ(window->study->properties["patient/surname"], "Díaz");
  StudyRecord record;
  ASSERT_TRUE(ergoDatabase->firstStudy(record));
  EXPECT_EQ(record.ECGChannels.str(), "13");
  EXPECT_EQ(record.ECGSamplingRate.str(), "250");
  EXPECT_EQ(record.ECGResolution.str(), "10");
  // One gain for the source and the record: a stored 0 gives the default.
  EXPECT_EQ(record.ECGGainMin.str(), "-2.00");
  EXPECT_EQ(record.ECGGainMax.str(), "2.00");
  EXPECT_EQ(record.protocolType.str(), "ECG");
  EXPECT_EQ(record.patientId, record.id);
}

// A live window closed before "Iniciar" leaves an empty study recorded when it was made, not
// at the time the study-data dialog's record holds from an earlier study.
TEST_F(NewStudy, AnEmptyStudyIsRecordedWhenItWasMade) {
  start("Demo");
  FormStudyData->studyRecord.recordingDateTime = "20190305101500";
  answerStudyData();
  const std::string before = localTimeStamp();
  MainForm->FileNewExecute();
  const std::string after = localTimeStamp();
  ASSERT_EQ(sessions, 1);
  StudyRecord record;
  ASSERT_TRUE(ergoDatabase->firstStudy(record));
  EXPECT_GE(record.recordingDateTime.str(), before);
  EXPECT_LE(record.recordingDateTime.str(), after);
}

// A working protocol without stages (a new one never saved) would run a test that never
// starts: it is refused before the study-data dialog, and nothing is created.
TEST_F(NewStudy, AProtocolWithoutStagesIsRefusedBeforeAnythingIsCreated) {
  start("demo");
  FormProtocolEdit->protocol.clearStages();
  FormStudyData->newStudyMode = false;  // set again only when the dialog is reached
  QTimer::singleShot(0, FormStudyData, [] { FormStudyData->reject(); });
  MainForm->FileNewExecute();
  EXPECT_FALSE(FormStudyData->newStudyMode);
  EXPECT_EQ(messages,
            QStringList({"El protocolo seleccionado no tiene etapas.\nElija un protocolo en Configurar > "
                         "Protocolos..."}));
  EXPECT_EQ(studyCount(), 0);
  EXPECT_EQ(sessions, 0);
}

// The built-in "Ramp" accepted, the program started again: the test runs the ramp of the
// patient on the treadmill, from the new study's age, whatever a cancelled study held.
TEST_F(NewStudy, TheBuiltInRampAcceptedAtStartRunsTheNewPatientsRamp) {
  start("demo");
  runModal(*FormProtocolEdit, [] {
    FormProtocolEdit->findChild<QComboBox*>(QStringLiteral("cbTypeList"))->setCurrentIndex(0);
    auto* names = FormProtocolEdit->findChild<QComboBox*>(QStringLiteral("cbProtocolList"));
    names->setCurrentIndex(names->findData(QStringLiteral("Ramp")));
    FormProtocolEdit->accept();
  });
  destroyProgramForms();
  start("demo");
  const auto birthDate = [](int age) {
    onNextModal<TFormStudyData>([age](TFormStudyData& dialog) {
      dialog.findChild<QLineEdit*>(QStringLiteral("edSurname"))->setText(QStringLiteral("Díaz"));
      dialog.findChild<QDateEdit*>(QStringLiteral("dtBirthDate"))
          ->setDate(QDate::currentDate().addYears(-age).addDays(-1));
      if (age < 50)
        dialog.reject();
      else
        dialog.accept();
    });
  };
  birthDate(30);
  MainForm->FileNewExecute();  // cancelled
  birthDate(70);
  double finalIncline = 0;
  MainForm->runSession = [&finalIncline](TFormSession& session) {
    finalIncline = session.getProtocol().getStage(30)->getParameter("incline", "%");
  };
  MainForm->FileNewExecute();
  EXPECT_NEAR(finalIncline, 5.7, 1e-4);
}

TEST_F(NewStudy, FailuresAreShownAndLeaveNoStudyOpen) {
  const std::string missingDemo = (home / "demo.ecg").string();
  const struct {
    const char* source;
    const char* controller;
    bool sessionFails;
    std::string demoRecording;  // empty: the program's
    std::string message;
    int studies;
  } cases[] = {
      {"serial", "", false, "", "Error al crear estudio: El origen de grabación definido no es válido", 0},
      {"demo", "NoSuchMachine", false, "", "Error al crear estudio: TErgoController::createController", 0},
      {"demo", "", true, "", "Error al crear estudio: sin señal", 1},
      {"demo", "", false, missingDemo,
       "Error al crear estudio: no se pudo abrir el archivo " + missingDemo + ": No such file or directory",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + std::string(" ") + c.controller + c.demoRecording);
    start(c.source, c.controller);
    if (!c.demoRecording.empty()) MainForm->demoRecording = c.demoRecording;
    sessionFails = c.sessionFails;
    messages.clear();
    answerStudyData();
    MainForm->FileNewExecute();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.back().startsWith(QString::fromStdString(c.message)))
        << messages.back().toStdString();
    EXPECT_EQ(studyCount(), c.studies);
    StudyRecord record;
    for (bool more = ergoDatabase->firstStudy(record); more; more = ergoDatabase->nextStudy(record))
      EXPECT_FALSE(ergoDatabase->isStudyOpen(record.id));
    EXPECT_EQ(MainForm->activeStudyWindow(), nullptr);
    destroyProgramForms();
    std::filesystem::remove_all(dataFolder());
  }
}

}  // namespace
