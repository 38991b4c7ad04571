// A whole stress test through the program: the Bruce protocol chosen in the protocol editor
// with automatic printing, the new-study action with the demonstration recording replayed 20
// times faster than real time, the real live test window (monitors before "Iniciar", the
// protocol from the first beat with a heart rate, stage keys, a blood pressure, an event, a
// comment, strips printed by hand and at a flagged stage, the finish), the after-test
// processing and the study window; then the stored files read back after a restart. Also with
// a simulated TrackMaster treadmill on a pseudo-terminal.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <iostream>
#include <thread>

#include "MachineProtocols.h"
#include "ModalSteps.h"
#include "ProgramFixture.h"
#include "SimulatedMachine.h"
#include "TErgoEventList.h"
#include "TErgoManager.h"
#include "TErgoProtocolStage.h"
#include "TFormEventEditor.h"
#include "TFormProtocolEdit.h"
#include "TFormSession.h"
#include "TFormStudy.h"
#include "TFormStudyData.h"
#include "TLinearEcgDisplay.h"

namespace {

constexpr double speed = 20.0;

bool waitUntil(const std::function<bool()>& condition, double seconds = 60.0) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > seconds * 1000) return false;
    QTest::qWait(5);
  }
  return true;
}

std::unique_ptr<QPrinter> pdfPrinter(const std::filesystem::path& file) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(file.string()));
  return printer;
}

class WholeTest : public ProgramFixture {
 protected:
  void start(const std::string& machine, const std::string& port) {
    setSetting("language/application", "es");
    setSetting("adquisition/source", "demo");
    setSetting("controller/type", machine);
    setSetting("controller/port", port);
    createProgramForms();
    MainForm->show();
    MainForm->demoRecording = ONDRELIX_PROGRAM_DIR "/demo.ecg";
    MainForm->demoSleep = [](std::chrono::duration<double> time) {
      std::this_thread::sleep_for(time / speed);
    };
    MainForm->showMessage = [this](const QString& text) { messages << text; };
    MainForm->showAttention = [this](const QString& text) { messages << text; };
    MainForm->askOkCancel = [](const QString&) { return true; };
  }

  // Bruce, its rest stage flagged for printing, automatic printing on, through the editor.
  static void chooseBruce() {
    runModal(*FormProtocolEdit, [] {
      TFormProtocolEdit& editor = *FormProtocolEdit;
      auto* types = editor.findChild<QComboBox*>("cbTypeList");
      types->setCurrentIndex(0);
      auto* list = editor.findChild<QComboBox*>("cbProtocolList");
      list->setCurrentIndex(list->findData(QStringLiteral("Bruce")));
      editor.protocol.getStage(0)->setPrintStage(true);
      auto* autoPrint = editor.findChild<QCheckBox*>("cbAutoPrint");
      if (!autoPrint->isChecked()) autoPrint->click();
      editor.findChild<QPushButton*>("btOK")->click();
    });
  }

  static void answerStudyData() {
    onNextModal<TFormStudyData>([](TFormStudyData& dialog) {
      dialog.findChild<QLineEdit*>("edName")->setText("Elena");
      dialog.findChild<QLineEdit*>("edSurname")->setText("Ruiz");
      dialog.findChild<QDateEdit*>("dtBirthDate")->setDate(QDate(1958, 6, 20));
      dialog.findChild<QLineEdit*>("edPatientTrainingZoneMax")->setText("152");
      dialog.findChild<QLineEdit*>("edPatientTrainingZoneSubMax")->setText("129");
      dialog.accept();
    });
  }

  // The live test as a technician runs it.
  void runTest(TFormSession& session) {
    session.resize(1280, 900);
    session.show();
    TErgoStudy& study = *session.getStudy();
    TErgoManager* monitoring = session.getEngine();
    ASSERT_TRUE(waitUntil([&] { return monitoring->signal->getSampleCount() > 500; })) << "monitors move";
    EXPECT_EQ(study.signal->getSampleCount(), 0) << "nothing is recorded before Iniciar";

    session.findChild<QPushButton*>("btStart")->click();
    ASSERT_TRUE(waitUntil([&] { return session.getEngine()->protocolRunning; }));
    ASSERT_TRUE(waitUntil([&] { return study.signal->getDuration() > 30; }));

    session.findChild<QLineEdit*>("edSysBP")->setText("150");
    session.findChild<QLineEdit*>("edDiaBP")->setText("85");
    session.findChild<QToolButton*>("bbPressure")->click();
    session.findChild<QPlainTextEdit*>("memoComment")->setPlainText(QStringLiteral("Sin síntomas"));
    session.findChild<QToolButton*>("btCommentUpdate")->click();

    onNextModal<TFormEventEditor>([](TFormEventEditor& dialog) { dialog.accept(); });
    QTest::keyClick(session.findChild<TLinearEcgDisplay*>("ecgDisplay0"), Qt::Key_Space);
    byHand = pdfPrinter(home / "by-hand.pdf");
    session.printer = byHand.get();
    onNextModal<TFormEventEditor>([](TFormEventEditor& dialog) { dialog.accept(); });
    session.findChild<QToolButton*>("tbPrint")->click();

    // Every later strip prints into a file too: none reaches a printer of the machine.
    automatic = pdfPrinter(home / "automatic.pdf");
    session.printer = automatic.get();
    QTest::keyClick(&session, Qt::Key_N);  // ends the flagged rest stage: its strip prints
    ASSERT_TRUE(waitUntil([&] { return study.signal->getDuration() > 240; }));
    QTest::keyClick(&session, Qt::Key_R);
    ASSERT_TRUE(waitUntil([&] { return study.signal->getDuration() > 300; }));
    const auto* notice = session.findChild<QMessageBox*>("sessionNotice");
    EXPECT_TRUE(!notice || !notice->isVisible()) << notice->text().toStdString();
    answerNextMessage(QMessageBox::Yes);
    session.findChild<QPushButton*>("btEnd")->click();
  }

  // A test whose stop at "Finalizar" the treadmill does not answer (its three tries silent).
  static void endWithAnUnansweredStop(TFormSession& session, SimulatedMachine& trackmaster) {
    session.show();
    session.findChild<QPushButton*>("btStart")->click();
    ASSERT_TRUE(waitUntil([&] { return session.getEngine()->protocolRunning; }));
    ASSERT_TRUE(waitUntil([&] { return session.getStudy()->signal->getDuration() > 10; }));
    trackmaster.script(std::vector<Answer>(3, Answer::Silent));
    answerNextMessage(QMessageBox::Yes);
    session.findChild<QPushButton*>("btEnd")->click();
    EXPECT_FALSE(session.isVisible());
  }

  // The program on the treadmill through such a test: the number of the study shown after it.
  int studyWithAnUnansweredStop(SimulatedMachine& trackmaster) {
    start("trackmasterTreadmill", trackmaster.slavePath());
    answerStudyData();
    MainForm->runSession = [&](TFormSession& session) { endWithAnUnansweredStop(session, trackmaster); };
    MainForm->FileNewExecute();
    return MainForm->activeStudyWindow() ? MainForm->activeStudyWindow()->study->id : 0;
  }

  QStringList messages;
  std::unique_ptr<QPrinter> byHand, automatic;
};

// What the stored study holds, read by a database of its own after the program ended.
void expectStoredStudy(const std::filesystem::path& data, int id) {
  TVclErgoDatabase database(data, TVclErgoDatabase::defaultSettingsFile());
  TErgoStudy* study = database.openStudy(id);
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(study->status, TErgoStudy::processedStudy);
  EXPECT_GT(study->signal->getDuration(), 300);
  EXPECT_GT(study->beatList->getCount(), 300);
  EXPECT_GT(study->classification->getClassCount(), 0);
  const int stages = study->protocol->getStageCount();
  EXPECT_GE(stages, 3);  // rest, exercise, recovery at least
  EXPECT_EQ(study->averages->getSampleCount(), stages * 200);
  EXPECT_GE(study->eventList->getCount(), 1);
  EXPECT_EQ(study->properties["patient/surname"], "Ruiz");
  EXPECT_EQ(study->properties["protocolType"].empty(), false);
  database.closeStudy(study);
}

TEST_F(WholeTest, DemonstrationTestFromTheEditorToTheStoredStudy) {
  start("", "");
  chooseBruce();
  ASSERT_EQ(FormProtocolEdit->protocol.getName(), "Bruce");
  ASSERT_TRUE(FormProtocolEdit->protocol.getAutoPrint());
  answerStudyData();
  MainForm->runSession = [this](TFormSession& session) { runTest(session); };
  MainForm->FileNewExecute();
  ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  EXPECT_GT(std::filesystem::file_size(home / "by-hand.pdf"), 1000u);
  EXPECT_GT(std::filesystem::file_size(home / "automatic.pdf"), 1000u);
  TFormStudy* window = MainForm->activeStudyWindow();
  ASSERT_NE(window, nullptr);
  const int id = window->study->id;
  destroyProgramForms();  // the program ends: the window closes its study
  expectStoredStudy(dataFolder(), id);
}

TEST_F(WholeTest, TrackMasterFollowsTheStagesAndStops) {
  SimulatedMachine trackmaster(trackmasterProtocol('1'));
  start("trackmasterTreadmill", trackmaster.slavePath());
  chooseBruce();
  answerStudyData();
  MainForm->runSession = [this](TFormSession& session) { runTest(session); };
  MainForm->FileNewExecute();
  ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  // The study window opens while the stop is still on its way to the machine.
  EXPECT_TRUE(waitUntil(
      [&] {
        const std::vector<std::string> sent = trackmaster.commands();
        return !sent.empty() && sent.back() == "\xA2";
      },
      20.0))
      << "the belt stops at the finish";
  const std::vector<std::string> commands = trackmaster.commands();
  // The first exercise stage of Bruce sets a speed and 10 % (in half-percent steps, tenths);
  // the finish stops the belt.
  const auto sent = [&](char command, const std::function<bool(const std::string&)>& value) {
    return std::any_of(commands.begin(), commands.end(), [&](const std::string& bytes) {
      return bytes.size() == 5 && bytes[0] == command && value(bytes.substr(1));
    });
  };
  EXPECT_TRUE(sent('\xA3', [](const std::string& v) { return v != "0000"; })) << "a speed";
  EXPECT_TRUE(sent('\xA4', [](const std::string& v) { return v == "0100"; })) << "10 %";
  ASSERT_GE(commands.size(), 2u);
  ASSERT_NE(MainForm->activeStudyWindow(), nullptr);
}

}  // namespace

namespace {

// A treadmill that does not answer the stop at "Finalizar": the live window closes at once and
// the study window opens while the library's time-outs run (about 17 s); then the technician is
// told, over the study window, to stop the belt by hand.
const QString stopByHand = QString::fromUtf8(
    "El equipo de ergometría no respondió al finalizar la prueba: la cinta o el ergómetro puede seguir en "
    "marcha.\nDeténgalo en forma manual.");

// The stored study's events that say the stop was not answered.
int stopFailedEvents(TErgoStudy& study) {
  int count = 0;
  for (int i = 0; i < study.eventList->getCount(); ++i)
    if (study.eventList->getEvent(i)->description == TErgoManager::stopFailedEvent) ++count;
  return count;
}

// Those of the study of that number, in its window or stored.
int storedStopFailedEvents(int studyId) {
  if (QMdiSubWindow* window = MainForm->studyWindow(studyId))
    return stopFailedEvents(*qobject_cast<TFormStudy*>(window->widget())->study);
  TErgoStudy* study = ergoDatabase->openStudy(studyId);
  const int count = stopFailedEvents(*study);
  ergoDatabase->closeStudy(study);
  return count;
}

// The longest time the main thread did not turn, while it lives.
class TurnProbe {
 public:
  TurnProbe() {
    clock.start();
    QObject::connect(&timer, &QTimer::timeout, [this] {
      longest = std::max(longest, clock.restart());
      if (auto* wait = MainForm->findChild<QWidget*>("machineWait"); wait && wait->isVisible())
        waitShown = true;
    });
    timer.start(20);
  }
  qint64 longest = 0;
  bool waitShown = false;  // the box that says the program waits for the machine

 private:
  QElapsedTimer clock;
  QTimer timer;
};

TEST_F(WholeTest, AStopNotAnsweredAtFinalizarIsToldOverTheStudyWindow) {
  SimulatedMachine trackmaster(trackmasterProtocol('1'));
  start("trackmasterTreadmill", trackmaster.slavePath());
  answerStudyData();
  QElapsedTimer closing;
  MainForm->runSession = [&](TFormSession& session) {
    endWithAnUnansweredStop(session, trackmaster);
    closing.start();
  };
  MainForm->FileNewExecute();
  EXPECT_LT(closing.elapsed(), 10000) << "the study window opens while the stop is awaited";
  ASSERT_NE(MainForm->activeStudyWindow(), nullptr);
  EXPECT_FALSE(messages.contains(stopByHand));
  EXPECT_TRUE(waitUntil([&] { return messages.contains(stopByHand); }, 40.0));
  EXPECT_EQ(messages.count(stopByHand), 1);
  EXPECT_EQ(trackmaster.commands().back(), "\xAA") << "the stop sent";
  EXPECT_EQ(stopFailedEvents(*MainForm->activeStudyWindow()->study), 1) << "noted in the study shown";
}

// A new study started at once after such a "Finalizar": the program waits for the old
// machine's stop without freezing, tells its failure before the next test and notes it in the
// finished study.
TEST_F(WholeTest, ANewStudyAtOnceAfterAnUnansweredStopTellsItWithoutFreezing) {
  SimulatedMachine trackmaster(trackmasterProtocol('1'));
  const int first = studyWithAnUnansweredStop(trackmaster);
  ASSERT_NE(first, 0);

  answerStudyData();
  TurnProbe probe;
  bool toldBeforeTheTest = false;
  qint64 longestWait = -1;  // up to the next test
  MainForm->runSession = [&](TFormSession& session) {
    toldBeforeTheTest = messages.contains(stopByHand);
    longestWait = probe.longest;
    session.show();
    session.findChild<QPushButton*>("btStart")->click();
    ASSERT_TRUE(waitUntil([&] { return session.getEngine()->protocolRunning; }));
    answerNextMessage(QMessageBox::Yes);
    session.findChild<QPushButton*>("btEnd")->click();
  };
  MainForm->FileNewExecute();
  EXPECT_TRUE(toldBeforeTheTest);
  EXPECT_TRUE(probe.waitShown);
  EXPECT_GE(longestWait, 0);
  EXPECT_LT(longestWait, 1000) << "ms the main thread stood still";
  std::cout << "longest stand-still of the main thread while the old stop was awaited: " << longestWait
            << " ms\n";
  EXPECT_EQ(messages.count(stopByHand), 1);
  MainForm->releaseMachine();
  EXPECT_EQ(storedStopFailedEvents(first), 1);
}

// The program closed a second after such a "Finalizar" says it waits for the machine, tells
// the stop's failure before it ends, notes it in the study, and holds the port no more.
TEST_F(WholeTest, TheProgramClosedAfterAnUnansweredStopTellsItBeforeItEnds) {
  SimulatedMachine trackmaster(trackmasterProtocol('1'));
  const int id = studyWithAnUnansweredStop(trackmaster);
  ASSERT_NE(id, 0);
  QTest::qWait(1000);
  TurnProbe probe;
  EXPECT_TRUE(MainForm->close());
  EXPECT_TRUE(probe.waitShown);
  EXPECT_EQ(messages.count(stopByHand), 1) << "told before the program ends";
  const int port = open(trackmaster.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(port, 0);
  EXPECT_EQ(flock(port, LOCK_EX | LOCK_NB), 0) << "the port is free";
  ::close(port);
  EXPECT_EQ(storedStopFailedEvents(id), 1);
}

TEST_F(WholeTest, ASilentTreadmillIsReportedWithoutHanging) {
  SimulatedMachine trackmaster(trackmasterProtocol('1'));
  trackmaster.script(std::vector<Answer>(64, Answer::Silent));
  start("trackmasterTreadmill", trackmaster.slavePath());
  answerStudyData();
  int sessions = 0;
  MainForm->runSession = [&](TFormSession&) { ++sessions; };
  QElapsedTimer timer;
  timer.start();
  MainForm->FileNewExecute();
  EXPECT_LT(timer.elapsed(), 30000);
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.back().startsWith("Error al crear estudio: ")) << messages.back().toStdString();
  EXPECT_EQ(sessions, 0);
  EXPECT_EQ(MainForm->activeStudyWindow(), nullptr);
}

}  // namespace
