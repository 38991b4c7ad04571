// A Bruce test from the menus on a simulated TrackMaster treadmill on a pseudo-terminal, set
// as COM1 in the machine library's settings, that falls silent in the first exercise stage:
// Configurar ▸ Dispositivo de adquisición ▸ Demostración; Configurar ▸ Equipo de ergometría
// ▸ Automático, TrackMaster on COM1; Configurar ▸ Protocolos ▸ Cinta, Bruce; Archivo ▸ Nuevo
// estudio, the machine's connection asked and accepted; Iniciar; N with the treadmill silent:
// while the library's time-outs run (about 17 s) the monitors go on refreshing (their longest
// pause is measured) and a second N closes the stage it began; the failure is then told in the
// live window's notice, the recording goes on while it is open and the treadmill hears nothing
// more; N, R, Finalizar; the study window; Archivo ▸ Salir.
// The stored study holds every stage run, with its averaged beats.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDate>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "DesktopScript.h"
#include "MachineProtocols.h"
#include "ProgramSteps.h"
#include "RefreshProbe.h"
#include "SimulatedMachine.h"
#include "TErgoEventList.h"
#include "TErgoManager.h"
#include "TErgoStudy.h"
#include "TFormControllerConfig.h"
#include "TFormSession.h"
#include "TLinearEcgDisplay.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

namespace {

TEST(ProgramMenus, ATreadmillThatFallsSilentLeavesTheTestRunningToAStoredStudy) {
  TempDir home;
  SimulatedMachine treadmill(trackmasterProtocol('1'));
  const std::filesystem::path library = home / "config" / "Dorlenta" / "Ondrelix Ergometría";
  std::filesystem::create_directories(library);
  std::ofstream(library / "DB.ini") << "[Config]\nport/COM1=" << treadmill.slavePath() << "\n";
  const ProgramOnDesktop program(home.path());
  startProgram();

  TFormSession* session = nullptr;
  const auto engine = [&session] { return session ? session->getEngine() : nullptr; };
  const auto recorded = [&session] { return session->getStudy()->signal->getDuration(); };
  QElapsedTimer sinceThirdStage;
  const auto notice = [&session] {
    return session->findChild<QMessageBox*>(QStringLiteral("sessionNotice"));
  };
  std::size_t commandsWhenTold = 0;
  double recordedWhenTold = 0;
  RefreshProbe probe;
  double secondStageAsked = 0;

  Script script;
  chooseDemonstration(script, "main window", [] { return MainForm->isMaximized() && settled(MainForm); });
  script.step("main window again", idle, [] { clickMenuTitle("Configurar"); });
  script.step("Configurar for the machine", menuOpen("Configurar"),
              [] { clickMenuEntry("Equipo de ergometría..."); });
  script.step(
      "machine dialog", [] { return modal<TFormControllerConfig>() != nullptr; },
      [] {
        auto* automatic = child<QAbstractButton>(FormControllerConfig, "rbAutomatic");
        click(automatic, QPoint(8, automatic->height() / 2));  // on its indicator
      });
  script.step(
      "automatic control",
      [] { return child<QComboBox>(FormControllerConfig, "cbControllerName")->isEnabled(); },
      [] { click(child<QComboBox>(FormControllerConfig, "cbControllerName")); });
  script.step(
      "machine list",
      [] { return child<QComboBox>(FormControllerConfig, "cbControllerName")->view()->isVisible(); },
      [] {
        auto* machines = child<QComboBox>(FormControllerConfig, "cbControllerName");
        chooseInCombo(machines, machines->itemText(0));  // the TrackMaster treadmill
      });
  script.step(
      "TrackMaster chosen",
      [] { return child<QComboBox>(FormControllerConfig, "cbControllerName")->currentIndex() == 0; },
      [] { click(child<QComboBox>(FormControllerConfig, "cbControllerPort")); });
  script.step(
      "port list",
      [] {
        auto* ports = child<QComboBox>(FormControllerConfig, "cbControllerPort");
        return ports->view()->isVisible() || ports->currentText() == "COM1";
      },
      [] {
        auto* ports = child<QComboBox>(FormControllerConfig, "cbControllerPort");
        if (ports->view()->isVisible()) chooseInCombo(ports, "COM1");
      });
  script.step(
      "COM1 chosen",
      [] { return child<QComboBox>(FormControllerConfig, "cbControllerPort")->currentText() == "COM1"; },
      [] { click(child<QPushButton>(FormControllerConfig, "btOK")); });
  chooseProtocol(script, "Cinta", 0, "Bruce");
  script.step("main window, Bruce chosen", idle, [] { clickMenuTitle("Archivo"); });
  script.step("Archivo", menuOpen("Archivo"), [] { clickMenuEntry("Nuevo estudio"); });
  enterStudyData(script, "Paz", "Julio", QDate(1958, 8, 20));
  script.step(
      "connect the machine to COM1",
      [] { return modal<QMessageBox>() && modal<QMessageBox>()->text().contains("COM1"); },
      [] { click(modal<QMessageBox>()->button(QMessageBox::Ok)); });
  startTest(script, session);
  script.step(
      "10 s at rest, the belt set", [&] { return engine() && engine()->protocolRunning && recorded() > 10; },
      [&] {
        EXPECT_NE(engine()->machine, nullptr);
        engine()->observers.push_back(&probe);
        treadmill.script(std::vector<Answer>(64, Answer::Silent));
        click(child<TLinearEcgDisplay>(session, "ecgDisplay0"));
        keys("n");
      });
  script.step(
      "5 s into the machine's silence", [&] { return engine()->currentStage == 1 && recorded() > 17; },
      [&] {
        EXPECT_FALSE(notice()) << "the machine is still awaited";
        secondStageAsked = recorded();
        keys("n");
      });
  script.step(
      "the failure told", [&] { return notice() && notice()->isVisible(); },
      [&] {
        EXPECT_FALSE(notice()->isModal());
        EXPECT_EQ(notice()->text().toStdString(), TErgoManager::machineError);
        EXPECT_EQ(engine()->machine, nullptr);
        EXPECT_EQ(engine()->currentStage, 2) << "N acted while the machine was awaited";
        EXPECT_LT(probe.longest, 1000);
        std::cout << "longest pause of the monitors while the treadmill was silent: " << probe.longest
                  << " ms\n";
        EXPECT_EQ(QApplication::activeModalWidget(), session) << "no box over the live window";
        commandsWhenTold = treadmill.commands().size();
        recordedWhenTold = recorded();
      });
  script.step(
      "10 s more with the notice open", [&] { return recorded() > recordedWhenTold + 10; },
      [&] {
        EXPECT_TRUE(notice()->isVisible());
        screenshot("live-machine-notice-es.png");
        click(child<TLinearEcgDisplay>(session, "ecgDisplay0"));
        keys("n");
      });
  script.step(
      "third exercise stage, a second and a half on",  // a stage key within a second of N is ignored
      [&] {
        if (engine()->currentStage != 3) return false;
        if (!sinceThirdStage.isValid()) sinceThirdStage.start();
        return sinceThirdStage.elapsed() > 1500;
      },
      [] { keys("r"); });
  script.step(
      "recovery started by R",
      [&] { return engine()->protocol.getStage(engine()->currentStage)->getPhase() == 2 && recorded() > 40; },
      [&] {
        EXPECT_EQ(treadmill.commands().size(), commandsWhenTold) << "nothing sent after the failure";
        click(child<QPushButton>(session, "btEnd"));
      });
  endTest(script, session, "Archivo");
  script.step("Archivo at the end", menuOpen("Archivo"), [] { clickMenuEntry("Salir"); });
  script.step(
      "program closed", [] { return !MainForm->isVisible(); }, [] {});
  ASSERT_EQ(script.run(60), "");
  destroyProgramForms();

  // Every stage run, its averaged beats and its end event, as stored: rest, three exercise
  // stages and the recovery; the second exercise stage ended when its N was pressed.
  TVclErgoDatabase database(TVclErgoDatabase::defaultDataFolder(), TVclErgoDatabase::defaultSettingsFile());
  TErgoStudy* study = database.openStudy(1);
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(study->status, TErgoStudy::processedStudy);
  ASSERT_EQ(study->protocol->getStageCount(), 5);
  const int phases[] = {0, 1, 1, 1, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(study->protocol->getStage(i)->getPhase(), phases[i]) << i;
  const double restAndFirst =
      study->protocol->getStage(0)->getDuration() + study->protocol->getStage(1)->getDuration();
  // Typed input reaches the window a hand-over or so after the time read; durations are kept
  // to 0.1 s.
  EXPECT_NEAR(restAndFirst, secondStageAsked, 0.25);
  EXPECT_EQ(study->averages->getSampleCount(), 5 * 200);
  EXPECT_GE(study->eventList->getCount(), 5);
  EXPECT_GT(study->signal->getDuration(), 40);
  database.closeStudy(study);
}

}  // namespace
