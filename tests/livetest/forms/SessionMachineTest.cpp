// The live window with a simulated TrackMaster treadmill on a pseudo-terminal, driven through
// its real driver on the machine's command thread, with the serial time-outs shortened: a
// machine that does not answer never stops the recording, the clock or the keys; a stop not
// answered at "Finalizar" outlives the window to be told; a treadmill is never started on a
// cycle-ergometer protocol; every message stays in the notice until read; a stage key pressed
// twice within a second acts once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <iostream>
#include <vector>

#include "MachineProtocols.h"
#include "RefreshProbe.h"
#include "SerialTiming.h"
#include "SessionWindowFixture.h"
#include "SimulatedMachine.h"
#include "TErgoController.h"
#include "TErgoEventList.h"
#include "TSignal.h"
#include "TSignalMonitorDisplay.h"
#include "TTrackmasterTreadmillController.h"

namespace {

using namespace std::chrono_literals;

// A silent one-byte reply costs three attempts of 1.51 s and their waits: about 4.8 s a command.
constexpr SerialTiming shortTiming{1500ms, 10ms, 100ms};

class SessionMachineTest : public TFormSessionTest {
 protected:
  SessionMachineTest() { setSerialTiming(shortTiming); }
  ~SessionMachineTest() override {
    link.reset();  // its last commands end under the short time-outs
    setSerialTiming(SerialTiming{});
  }

  // The window on the protocol, with the treadmill made and freed on its command thread.
  std::unique_ptr<TFormSession> openOnTreadmill(const std::string& protocolName) {
    link.reset();
    link = std::make_unique<MachineLink>(
        [this] { return new TTrackmasterTreadmillController(treadmill.slavePath()); },
        [](TErgoController* controller) { delete controller; });
    auto form = openWindow(protocolName);
    form->show();
    return form;
  }

  static std::vector<Answer> silent() { return std::vector<Answer>(64, Answer::Silent); }

  // The notice shown (one closed lingers until its deletion).
  static QString noticeText(TFormSession& form) {
    for (const QMessageBox* notice : form.findChildren<QMessageBox*>("sessionNotice"))
      if (notice->isVisible()) return notice->text();
    return QString();
  }

  SimulatedMachine treadmill{trackmasterProtocol('1')};
};

// N pressed while the machine has not answered yet closes the stage at that moment. The
// treadmill falls silent at a stage change, or before "Iniciar" (its start then waits for
// three silent commands): the monitors go on refreshing, the clock goes on, and three N
// pressed 1.1 s apart meanwhile close three stages at the moments they were pressed. The
// failure is told once the machine has given up, and nothing more is sent to it.
TEST_F(SessionMachineTest, ASilentMachineLeavesTheRecordingTheClockAndTheKeysGoing) {
  for (const bool silentBeforeStart : {false, true}) {
    SCOPED_TRACE(silentBeforeStart ? "silent before Iniciar" : "silent at a stage change");
    treadmill.script({});
    auto form = openOnTreadmill("Bruce");
    if (silentBeforeStart) treadmill.script(silent());
    startProtocol(*form);
    TErgoManager& engine = *form->getEngine();
    RefreshProbe probe;
    engine.observers.push_back(&probe);
    std::vector<double> pressed;  // recording times of the presses
    if (silentBeforeStart) {
      pressed.push_back(0.0);  // the rest stage began with the protocol
    } else {
      link->finish();
      treadmill.script(silent());
      pressed.push_back(study->signal->getDuration());
      QTest::keyClick(form.get(), Qt::Key_N);
    }
    auto* clock = child<QLabel>(*form, "lbECGTimer");
    for (int press = 0; press < 3; ++press) {
      const QString shown = clock->text();
      QTest::qWait(1100);
      EXPECT_NE(clock->text(), shown) << "the clock goes on";
      EXPECT_TRUE(noticeText(*form).isEmpty()) << "pressed while the machine is still awaited";
      pressed.push_back(study->signal->getDuration());
      QTest::keyClick(child<TSignalMonitorDisplay>(*form, "ecgDisplay1"), Qt::Key_N);
    }
    EXPECT_LT(probe.longest, 1000) << "the monitors' longest pause, ms";
    std::cout << "longest pause of the monitors while the machine was awaited: " << probe.longest << " ms\n";
    const int first = silentBeforeStart ? 0 : 1;
    ASSERT_EQ(study->protocol->getStageCount(), first + 3);
    for (int stage = first; stage < first + 3; ++stage)
      EXPECT_NEAR(study->protocol->getStage(stage)->getDuration(),
                  pressed[stage - first + 1] - pressed[stage - first], 0.1 + 1e-9)
          << "stage " << stage << ": stages change on the tenth of a second";

    ASSERT_TRUE(waitUntil([&] { return !noticeText(*form).isEmpty(); }, 20.0));
    EXPECT_EQ(noticeText(*form).toStdString(), TErgoManager::machineError);
    EXPECT_EQ(engine.machine, nullptr);
    // The study notes where the machine was dropped, its strip printed in the report.
    const double dropped = study->signal->getDuration();
    const TErgoEvent* event = study->eventList->getEvent(study->eventList->getCount() - 1);
    EXPECT_EQ(event->description, TErgoManager::machineDroppedEvent);
    EXPECT_NEAR(event->position + event->duration, dropped, 1.0);
    EXPECT_TRUE(event->showReport);
    EXPECT_TRUE(child<QLabel>(*form, "lbProtocol")->text().contains("equipo en manual"));
    link->finish();
    const std::size_t commands = treadmill.commands().size();
    QTest::qWait(1100);
    QTest::keyClick(form.get(), Qt::Key_N);
    endTest(*form);
    link->finish();
    EXPECT_EQ(treadmill.commands().size(), commands) << "a dropped machine hears nothing more";
    engine.observers.remove(&probe);
    form.reset();
    database->closeStudy(std::exchange(study, nullptr));
  }
}

// "Finalizar" closes the window at once although the stop is not answered; the failure is
// kept for whoever frees the machine, to be told over the window that comes next.
TEST_F(SessionMachineTest, AStopNotAnsweredAtFinalizarOutlivesTheWindow) {
  auto form = openOnTreadmill("Bruce");
  startProtocol(*form);
  link->finish();
  treadmill.script(silent());
  QElapsedTimer closing;
  closing.start();
  endTest(*form);
  EXPECT_LT(closing.elapsed(), 1000);
  form.reset();
  bool told = false;
  link->onFailure([&told] { told = true; });
  EXPECT_TRUE(waitUntil([&] { return told; }, 20.0));
  EXPECT_EQ(treadmill.commands().back(), "\xAA") << "the stop sent";
}

// A treadmill on a cycle-ergometer protocol is left alone (after the mismatch box of the
// new-study action): it hears nothing after the link check of its creation, and the panel
// says it is set by hand.
TEST_F(SessionMachineTest, ATreadmillIsNeverStartedOnACycleErgometerProtocol) {
  auto form = openOnTreadmill("Who");
  startProtocol(*form);
  QTest::keyClick(form.get(), Qt::Key_N);
  EXPECT_TRUE(child<QLabel>(*form, "lbProtocol")->text().contains("equipo en manual"));
  endTest(*form);
  link->finish();
  EXPECT_EQ(treadmill.commands(), std::vector<std::string>{"\xC0"});
}

// A cycle ergometer is never sent a speed or an elevation: the KIP cycle ergometer is a
// machine of its own that takes a load protocol's loads, and is left alone on a speed protocol;
// the InbraSport cycle ergometer, which takes no load, is left alone on a load protocol. The
// panel says a machine left alone is set by hand from the window's opening.
TEST_F(SessionMachineTest, ACycleErgometerIsNeverSentASpeed) {
  struct Case {
    const char* id;
    MachineProtocol protocol;
    bool takesLoads;
    const char* protocolName;
    std::vector<std::string> commandCodes;  // the command of each frame sent, in order
  };
  const Case cases[] = {
      {"kipCicloErgometer", kipProtocol(), true, "Bruce", {}},
      {"kipCicloErgometer", kipProtocol(), true, "Who", {"GO", "N", "N", "ST"}},
      {"inbraSportCicloErgometer", inbraSportProtocol(), false, "Who", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " on " + c.protocolName);
    SimulatedMachine machine(c.protocol);
    link = std::make_unique<MachineLink>(
        [&] { return TErgoController::createController(c.id, machine.slavePath().c_str()); },
        [](TErgoController* controller) { TErgoController::freeController(controller); }, c.takesLoads);
    auto form = openWindow(c.protocolName);
    form->show();
    EXPECT_EQ(child<QLabel>(*form, "lbProtocol")->text().contains("equipo en manual"),
              c.commandCodes.empty());
    startProtocol(*form);
    QTest::keyClick(form.get(), Qt::Key_N);
    endTest(*form);
    form.reset();
    link.reset();
    std::vector<std::string> codes;
    for (const std::string& frame : machine.commands())
      codes.push_back(frame.substr(2, frame[2] == 'N' ? 1 : 2));
    EXPECT_EQ(codes, c.commandCodes);
    database->closeStudy(std::exchange(study, nullptr));
  }
}

// A refused command, then refused pressures: both stay in the notice, the newest first, until
// it is read. Escape then closes the notice, not the window.
TEST_F(SessionMachineTest, EveryMessageStaysInTheNoticeUntilRead) {
  auto form = openOnTreadmill("Bruce");
  startProtocol(*form);
  link->finish();
  treadmill.script({Answer::Wrong});
  QTest::keyClick(form.get(), Qt::Key_N);
  ASSERT_TRUE(waitUntil([&] { return !noticeText(*form).isEmpty(); }));
  child<QLineEdit>(*form, "edSysBP")->setText("70");
  form->findChild<QAction*>("ActionPressureUpdate")->trigger();
  const QString machine = QString::fromUtf8(TErgoManager::machineError);
  EXPECT_TRUE(noticeText(*form).startsWith("Valores de presión inválidos: 70/80, a los "));
  EXPECT_TRUE(noticeText(*form).endsWith(" de la prueba\n\n" + machine));

  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_TRUE(noticeText(*form).isEmpty());
  EXPECT_TRUE(form->isVisible()) << "no question to end the test";
  child<QLineEdit>(*form, "edSysBP")->setText("60");
  form->findChild<QAction*>("ActionPressureUpdate")->trigger();
  EXPECT_TRUE(noticeText(*form).startsWith("Valores de presión inválidos: 60/80"));
  EXPECT_FALSE(noticeText(*form).contains(machine)) << "a new notice starts empty";
  endTest(*form);
}

// A stage key (N or R, key or button) pressed within a second of the last that acted is
// ignored; a second later it acts again, and R in a recovery stage begins it again.
TEST_F(SessionMachineTest, AStageKeyPressedTwiceWithinASecondActsOnce) {
  auto form = openOnTreadmill("Bruce");
  startProtocol(*form);
  TErgoManager& engine = *form->getEngine();
  auto* monitor = child<TSignalMonitorDisplay>(*form, "ecgDisplay1");
  const auto press = [&](Qt::Key key, int times) {
    for (int i = 0; i < times; ++i) QTest::keyClick(monitor, key);
  };
  press(Qt::Key_N, 2);
  EXPECT_EQ(engine.currentStage, 1);
  QTest::qWait(1100);
  press(Qt::Key_N, 1);
  EXPECT_EQ(engine.currentStage, 2);
  child<QPushButton>(*form, "btNextStage")->click();
  EXPECT_EQ(engine.currentStage, 2) << "the button is the same command as the key";
  press(Qt::Key_R, 1);
  EXPECT_EQ(engine.currentStage, 2) << "R within a second of N";
  QTest::qWait(1100);
  press(Qt::Key_R, 2);
  const int recovery = engine.currentStage;
  EXPECT_EQ(engine.protocol.getStage(recovery)->getPhase(), 2);
  EXPECT_EQ(study->protocol->getStageCount(), 3);
  QTest::qWait(1100);
  press(Qt::Key_R, 1);
  EXPECT_EQ(engine.currentStage, recovery);
  EXPECT_EQ(study->protocol->getStageCount(), 4) << "the recovery stage begun again";
  endTest(*form);
}

}  // namespace
