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
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>

#include "CatalogueTranslator.h"
#include "ErgoApplication.h"
#include "ProgramForms.h"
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
#include "Translation.h"

namespace {

// Real input through the X server.
void xdotool(const QStringList& arguments) {
  ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
}

void click(QWidget* widget, QPoint at) {
  const QPoint global = widget->mapToGlobal(at);
  xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

void click(QWidget* widget) {
  click(widget, widget->rect().center());
}

void keys(const QString& sequence) {
  xdotool(QStringList{"key", "--delay", "40"} + sequence.split(' '));
}

void type(const QString& text) {
  xdotool({"type", "--delay", "40", text});
}

QString plain(QString caption) {
  return caption.remove('&');
}

QMenu* openMenu() {
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void clickMenuTitle(const QString& title) {
  QMenuBar* bar = MainForm->menuBar();
  for (QAction* menu : bar->actions())
    if (plain(menu->text()) == title) return click(bar, bar->actionGeometry(menu).center());
  FAIL() << "no menu " << title.toStdString();
}

void clickMenuEntry(const QString& entry) {
  QMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  for (QAction* action : menu->actions())
    if (action->isVisible() && plain(action->text()) == entry)
      return click(menu, menu->actionGeometry(action).center());
  FAIL() << "no entry " << entry.toStdString();
}

// Opens the combo's list and clicks the entry.
void chooseInCombo(QComboBox* combo, const QString& entry) {
  const int index = combo->findText(entry);
  ASSERT_GE(index, 0) << entry.toStdString();
  QAbstractItemView* list = combo->view();
  click(list->viewport(), list->visualRect(list->model()->index(index, 0)).center());
}

// A window is ready for input once it is active and the window manager has stopped placing
// it (the same geometry at two polls).
bool settled(QWidget* window) {
  static QWidget* last = nullptr;
  static QRect lastGeometry;
  const bool same = window == last && window->geometry() == lastGeometry;
  last = window;
  lastGeometry = window->geometry();
  return same && window->isActiveWindow();
}

// The active modal window when it is a T and ready for input.
template <typename T>
T* modal() {
  auto* window = dynamic_cast<T*>(QApplication::activeModalWidget());
  return window && settled(window) ? window : nullptr;
}

template <typename T>
T* child(QWidget* parent, const char* name) {
  T* widget = parent->findChild<T*>(QLatin1String(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

void screenshot(const QString& name) {
  const QString folder = qEnvironmentVariable("ONDRELIX_SCREENSHOTS");
  if (!folder.isEmpty()) QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(name));
}

// Steps run from a timer, whichever modal loop is running: each waits until its window is
// ready, then acts.
class Script {
 public:
  void step(const char* what, std::function<bool()> ready, std::function<void()> act) {
    steps.push_back({what, std::move(ready), std::move(act)});
  }

  // Runs the steps; the step that waited too long, or empty when all ran.
  std::string run(double secondsPerStep) {
    QTimer timer;
    QElapsedTimer waiting;
    QEventLoop loop;
    size_t next = 0;
    std::string failure;
    waiting.start();
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (next == steps.size()) return loop.quit();
      Step& current = steps[next];
      if (current.ready()) {
        ++next;
        waiting.restart();
        current.act();
        if (::testing::Test::HasFatalFailure()) giveUp(current.what);
      } else if (waiting.elapsed() > secondsPerStep * 1000) {
        giveUp(current.what);
      }
    });
    timer.start(50);
    loop.exec();
    return failure;
  }

 private:
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };

  // Modal loops cannot be left from here: the screen is kept for a look and the run ends.
  [[noreturn]] static void giveUp(const std::string& what) {
    const QString picture = QDir::temp().filePath("program-menus-failure.png");
    QGuiApplication::primaryScreen()->grabWindow(0).save(picture);
    std::fprintf(stderr, "FAILED at step: %s (screen in %s)\n", what.c_str(), qPrintable(picture));
    std::fflush(stderr);
    std::_Exit(1);
  }

  std::vector<Step> steps;
};

// What the program's start does, on the settings and data folders of the test.
void startProgram() {
  createProgramForms();
  MainForm->demoRecording = ONDRELIX_PROGRAM_DIR "/demo.ecg";
  MainForm->showMaximized();
}

std::string commandOutput(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  return process.readAllStandardOutput().toStdString();
}

TEST(ProgramMenus, BruceTestFromTheMenusToThePdf) {
  TempDir home;
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home / "data").string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
  static int argc = 1;
  static char name[] = "OndrelixECG";
  static char* argv[] = {name, nullptr};
  ErgoApplication application(argc, argv);
  i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
  CatalogueTranslator::install();
  startProgram();
  const QDate birth(1962, 3, 15);
  const std::filesystem::path pdf = home / "informe.pdf";
  TFormSession* session = nullptr;
  const auto engine = [&session] { return session ? session->getEngine() : nullptr; };
  const auto pressures = [&session] {
    const auto* trend = static_cast<const TTrend*>(session->getStudy()->resultSet->getResult("SYS_BP_TREND"));
    return trend ? trend->getCount() : 0;
  };
  const auto menuOpen = [](const char* title) {
    return [title] { return openMenu() && plain(openMenu()->title()) == title; };
  };
  const auto idle = [] { return !QApplication::activeModalWidget() && settled(MainForm); };
  static const char conclusion[] = "Prueba ergometrica negativa para isquemia";
  const auto conclusionEditor = [] {
    TFormStudy* study = MainForm->activeStudyWindow();
    TFrameStudyView* view = study ? study->view("conclusion") : nullptr;
    return view ? view->findChild<QTextEdit*>(QStringLiteral("richEditText")) : nullptr;
  };

  Script script;
  script.step(
      "main window", [] { return MainForm->isMaximized() && settled(MainForm); },
      [] { clickMenuTitle("Configurar"); });
  script.step("Configurar", menuOpen("Configurar"), [] { clickMenuEntry("Dispositivo de adquisición..."); });
  script.step(
      "acquisition device", [] { return modal<TFormSourceConfig>() != nullptr; },
      [] { click(child<QAbstractButton>(FormSourceConfig, "rbDemo")); });
  script.step(
      "Demostración chosen", [] { return child<QAbstractButton>(FormSourceConfig, "rbDemo")->isChecked(); },
      [] { click(child<QPushButton>(FormSourceConfig, "btOK")); });
  script.step("main window again", idle, [] { clickMenuTitle("Configurar"); });
  script.step("Configurar again", menuOpen("Configurar"), [] {
    screenshot("menu-configurar-es.png");
    clickMenuEntry("Protocolos...");
  });
  script.step(
      "protocol editor", [] { return modal<TFormProtocolEdit>() != nullptr; },
      [] { click(child<QComboBox>(FormProtocolEdit, "cbTypeList")); });
  script.step(
      "type list", [] { return child<QComboBox>(FormProtocolEdit, "cbTypeList")->view()->isVisible(); },
      [] { chooseInCombo(child<QComboBox>(FormProtocolEdit, "cbTypeList"), "Cinta"); });
  script.step(
      "treadmill protocols", [] { return FormProtocolEdit->selectedType == 0; },
      [] { click(child<QComboBox>(FormProtocolEdit, "cbProtocolList")); });
  script.step(
      "protocol list",
      [] { return child<QComboBox>(FormProtocolEdit, "cbProtocolList")->view()->isVisible(); },
      [] { chooseInCombo(child<QComboBox>(FormProtocolEdit, "cbProtocolList"), "Bruce"); });
  script.step(
      "Bruce on screen", [] { return FormProtocolEdit->protocol.getName() == "Bruce"; },
      [] {
        screenshot("protocol-editor-from-menu-es.png");
        click(child<QPushButton>(FormProtocolEdit, "btOK"));
      });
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
  script.step(
      "study data", [] { return modal<TFormStudyData>() != nullptr; },
      [] {
        click(child<QLineEdit>(FormStudyData, "edSurname"));
        type("Gomez");
        click(child<QLineEdit>(FormStudyData, "edName"));
        type("Marta");
        QDateEdit* date = child<QDateEdit>(FormStudyData, "dtBirthDate");
        click(date, QPoint(date->fontMetrics().horizontalAdvance("1") + 4, date->height() / 2));
        type("15/03/1962");
      });
  script.step(
      "birth date typed",
      [&birth] { return child<QDateEdit>(FormStudyData, "dtBirthDate")->date() == birth; },
      [] { click(child<QPushButton>(FormStudyData, "btOK")); });  // "Siguiente"
  script.step(
      "risk factors", [] { return child<QPushButton>(FormStudyData, "btPrev")->isEnabled(); },
      [] { click(child<QPushButton>(FormStudyData, "btOK")); });
  script.step(
      "live test window",
      [&session] {
        session = modal<TFormSession>();
        return session && session->isMaximized() && child<QPushButton>(session, "btStart")->isEnabled() &&
               session->getEngine();
      },
      [&session] { click(child<QPushButton>(session, "btStart")); });
  const auto recorded = [&session] { return session->getStudy()->signal->getDuration(); };
  script.step(
      "15 s at rest", [&] { return engine() && engine()->protocolRunning && recorded() > 15; },
      [&session] {
        click(child<TLinearEcgDisplay>(session, "ecgDisplay0"));
        keys("n");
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
      "pressure entered", [&pressures] { return pressures() == 1; }, [] { keys("r"); });
  script.step(
      "recovery started by R",
      [&engine] { return engine()->protocol.getStage(engine()->currentStage)->getPhase() == 2; }, [] {});
  script.step(
      "20 s of test", [&recorded] { return recorded() > 35; },
      [&session] { click(child<QPushButton>(session, "btEnd")); });
  script.step(
      "end of protocol asked", [] { return modal<QMessageBox>() != nullptr; },
      [] { click(modal<QMessageBox>()->button(QMessageBox::Yes)); });
  script.step(
      "study window", [&] { return idle() && MainForm->activeStudyWindow(); },
      [&session] {
        session = nullptr;
        clickMenuTitle("Ver");
      });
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
