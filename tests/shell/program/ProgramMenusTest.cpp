// A Bruce test as a new user runs it, on the program's real windows under a virtual X server
// with a window manager, with real mouse and keyboard input (xdotool): Configurar ▸
// Dispositivo de adquisición ▸ Demostración; Configurar ▸ Protocolos ▸ Cinta, Bruce ▸
// Aceptar; Archivo ▸ Salir and the program started again; Archivo ▸ Nuevo estudio with a
// birth date typed as 15/03/1962; Iniciar; N, and the stage panel reads the first Bruce
// stage; a pressure typed as 150, Enter, 85, Enter; R; Finalizar; the study window; a
// conclusion typed in its conclusion view; Archivo ▸ Guardar informe, "Sí" to saving the
// conclusion, the PDF; Archivo ▸ Salir. The script waits for what a user waits for (a
// window, a popup, the protocol running) and reads the windows to find where to click.
// With ONDRELIX_SCREENSHOTS=DIR it leaves the "Configurar" menu, the protocol editor reached
// from it and the live window in the first exercise stage there as PNGs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>

#include "DesktopScript.h"
#include "ProgramForms.h"
#include "ProgramSteps.h"
#include "TErgoManager.h"
#include "TErgoStudy.h"
#include "TFormProtocolEdit.h"
#include "TFormSession.h"
#include "TFormSourceConfig.h"
#include "TFormStudy.h"
#include "TFormStudyData.h"
#include "TFrameStudyView.h"
#include "TLinearEcgDisplay.h"
#include "TMainForm.h"
#include "TTrend.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

namespace {

TEST(ProgramMenus, BruceTestFromTheMenusToThePdf) {
  TempDir home;
  const ProgramOnDesktop program(home.path());
  startProgram();
  const QDate birth(1962, 3, 15);
  const std::filesystem::path pdf = home / "informe.pdf";
  TFormSession* session = nullptr;
  const auto engine = [&session] { return session ? session->getEngine() : nullptr; };
  const auto pressures = [&session] {
    const auto* trend = static_cast<const TTrend*>(session->getStudy()->resultSet->getResult("SYS_BP_TREND"));
    return trend ? trend->getCount() : 0;
  };
  static const char conclusion[] = "Prueba ergometrica negativa para isquemia";
  const auto conclusionEditor = [] {
    TFormStudy* study = MainForm->activeStudyWindow();
    TFrameStudyView* view = study ? study->view("conclusion") : nullptr;
    return view ? view->findChild<QTextEdit*>(QStringLiteral("richEditText")) : nullptr;
  };

  Script script;
  chooseDemonstration(script, "main window", [] { return MainForm->isMaximized() && settled(MainForm); });
  chooseProtocol(
      script, "Cinta", 0, "Bruce", [] { screenshot("menu-configurar-es.png"); },
      [] { screenshot("protocol-editor-from-menu-es.png"); });
  script.step("main window, Bruce chosen", idle, [] { clickMenuTitle("Archivo"); });
  script.step("Archivo before the restart", menuOpen("Archivo"), [] { clickMenuEntry("Salir"); });
  script.step(
      "program closed before the restart", [] { return !MainForm->isVisible(); },
      [] {
        destroyProgramForms();
        startProgram();
      });
  script.step("main window after the restart", idle, [] { clickMenuTitle("Archivo"); });
  script.step("Archivo", menuOpen("Archivo"), [] { clickMenuEntry("Nuevo estudio"); });
  enterStudyData(script, "Gomez", "Marta", birth);
  startTest(script, session);
  const auto recorded = [&session] { return session->getStudy()->signal->getDuration(); };
  QElapsedTimer sinceN;
  script.step(
      "15 s at rest", [&] { return engine() && engine()->protocolRunning && recorded() > 15; },
      [&session, &sinceN] {
        click(child<TLinearEcgDisplay>(session, "ecgDisplay0"));
        keys("n");
        sinceN.start();
      });
  script.step(
      "first Bruce stage", [&engine] { return engine()->currentStage == 1; },
      [&session] {
        const std::pair<const char*, const char*> panel[] = {{"lbProtocol", "Bruce"},
                                                             {"lbStage", "1º Esfuerzo"},
                                                             {"lbSpeed", "2,7 km/h"},
                                                             {"lbIncline", "10,0 %"}};
        for (const auto& [label, text] : panel)
          EXPECT_EQ(child<QLabel>(session, label)->text().toStdString(), text) << label;
        screenshot("live-stage-panel-es.png");
        click(child<QLineEdit>(session, "edSysBP"));
        keys("ctrl+a");
        type("150");
        keys("Return");  // the diastolic text selected
        type("85");
        keys("Return");  // entered as the button does
      });
  script.step(
      "pressure entered, a second and a half after N",  // a stage key within a second of N is ignored
      [&pressures, &sinceN] { return pressures() == 1 && sinceN.elapsed() > 1500; }, [] { keys("r"); });
  script.step(
      "recovery started by R",
      [&engine] { return engine()->protocol.getStage(engine()->currentStage)->getPhase() == 2; }, [] {});
  script.step(
      "20 s of test", [&recorded] { return recorded() > 35; },
      [&session] { click(child<QPushButton>(session, "btEnd")); });
  endTest(script, session, "Ver");
  script.step("Ver", menuOpen("Ver"), [] { clickMenuEntry("Conclusiones del estudio"); });
  script.step(
      "conclusion view", [conclusionEditor] { return conclusionEditor() && conclusionEditor()->isVisible(); },
      [conclusionEditor] {
        click(conclusionEditor());
        type(conclusion);
      });
  script.step(
      "conclusion typed",
      [conclusionEditor] { return conclusionEditor()->toPlainText() == QLatin1String(conclusion); },
      [] { clickMenuTitle("Archivo"); });
  script.step("Archivo in the study", menuOpen("Archivo"), [] { clickMenuEntry("Guardar informe"); });
  script.step(
      "save the typed conclusion?", [] { return modal<QMessageBox>() != nullptr; },
      [] { keys("Return"); });  // "Sí", the default
  script.step(
      "file dialog", [] { return modal<QFileDialog>() != nullptr; },
      [&pdf] {
        click(child<QLineEdit>(modal<QFileDialog>(), "fileNameEdit"));
        keys("ctrl+a");
        type(QString::fromStdString(pdf.string()));
        keys("Return");
      });
  script.step(
      "report saved", [&] { return idle() && std::filesystem::exists(pdf); },
      [] { clickMenuTitle("Archivo"); });
  script.step("Archivo at the end", menuOpen("Archivo"), [] { clickMenuEntry("Salir"); });
  script.step(
      "program closed", [] { return !MainForm->isVisible(); }, [] {});
  ASSERT_EQ(script.run(60), "");
  destroyProgramForms();

  // The report: the Bruce stages run (rest, then 2.7 km/h at 10 % with the pressure), a heart
  // rate, and the age at the test's date.
  const std::string text = commandOutput("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
  const auto line = [&text](const std::string& start) {
    const size_t at = text.find(start);
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  };
  EXPECT_NE(text.find("Protocolo: Bruce"), std::string::npos);
  EXPECT_NE(line("1º Reposo"), "");
  const std::string exercise = line("1º Esfuerzo");
  for (const char* value : {"2,7", "10,0", "150/85"})
    EXPECT_NE(exercise.find(value), std::string::npos) << value;
  EXPECT_EQ(text.find("alcanzada: 0 lpm"), std::string::npos) << "a heart rate";
  EXPECT_NE(text.find(conclusion), std::string::npos) << "the conclusion typed in the study window";
  const int age = TFormStudyData::calendarAge(birth, QDate::currentDate());
  EXPECT_NE(text.find("Edad                         " + std::to_string(age) + "\n"), std::string::npos);
  if (::testing::Test::HasFailure()) std::fprintf(stderr, "%s\n", text.c_str());

  // The stored study holds the pressure.
  TVclErgoDatabase database(TVclErgoDatabase::defaultDataFolder(), TVclErgoDatabase::defaultSettingsFile());
  TErgoStudy* study = database.openStudy(1);
  ASSERT_NE(study, nullptr);
  const auto* systolic = static_cast<const TTrend*>(study->resultSet->getResult("SYS_BP_TREND"));
  const auto* diastolic = static_cast<const TTrend*>(study->resultSet->getResult("DIA_BP_TREND"));
  ASSERT_TRUE(systolic && diastolic);
  EXPECT_NE(study->properties["conclusion"].find(conclusion), std::string::npos);
  ASSERT_EQ(systolic->getCount(), 1);
  EXPECT_EQ(systolic->getValue(0), 150);
  EXPECT_EQ(diastolic->getValue(0), 85);
  database.closeStudy(study);
}

}  // namespace
