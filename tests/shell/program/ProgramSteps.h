#pragma once
// Steps a user takes in the program's windows, shared by the desktop tests: the demonstration
// source, a protocol chosen in the protocol editor, the data of a new study, each reached from
// the menus and waiting for what a user waits for.
#include <QAbstractButton>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <string>

#include "CatalogueTranslator.h"
#include "DesktopScript.h"
#include "ErgoApplication.h"
#include "TFormProtocolEdit.h"
#include "TFormSession.h"
#include "TFormSourceConfig.h"
#include "TFormStudyData.h"
#include "Translation.h"

// The program's application on the desktop, its data and settings folders under `home`, its
// catalogues installed; startProgram() then shows the main window.
class ProgramOnDesktop {
 public:
  explicit ProgramOnDesktop(const std::filesystem::path& home) : folders(home), application(argc, argv) {
    i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
    CatalogueTranslator::install();
  }

 private:
  struct Folders {
    explicit Folders(const std::filesystem::path& home) {
      qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home / "data").string()));
      qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
    }
  } folders;
  static inline int argc = 1;
  static inline char name[] = "OndrelixECG";
  static inline char* argv[] = {name, nullptr};
  ErgoApplication application;
};

inline std::function<bool()> menuOpen(const char* title) {
  return [title] { return openMenu() && plain(openMenu()->title()) == title; };
}

// The main window with nothing over it, ready for input.
inline bool idle() {
  return !QApplication::activeModalWidget() && settled(MainForm);
}

// Once `ready`, Configurar ▸ Dispositivo de adquisición... ▸ Demostración ▸ Aceptar.
inline void chooseDemonstration(Script& script, const char* what, std::function<bool()> ready) {
  script.step(what, std::move(ready), [] { clickMenuTitle("Configurar"); });
  script.step("Configurar", menuOpen("Configurar"), [] { clickMenuEntry("Dispositivo de adquisición..."); });
  script.step(
      "acquisition device", [] { return modal<TFormSourceConfig>() != nullptr; },
      [] { click(child<QAbstractButton>(FormSourceConfig, "rbDemo")); });
  script.step(
      "Demostración chosen", [] { return child<QAbstractButton>(FormSourceConfig, "rbDemo")->isChecked(); },
      [] { click(child<QPushButton>(FormSourceConfig, "btOK")); });
}

// Once the main window is idle, Configurar ▸ Protocolos... ▸ the type and the protocol ▸
// Aceptar; `atMenu` runs with the menu open, `onScreen` with the protocol shown.
inline void chooseProtocol(
    Script& script, const QString& typeName, int type, const char* name, std::function<void()> atMenu = [] {},
    std::function<void()> onScreen = [] {}) {
  script.step("main window for the protocol", idle, [] { clickMenuTitle("Configurar"); });
  script.step("Configurar for the protocol", menuOpen("Configurar"), [atMenu] {
    atMenu();
    clickMenuEntry("Protocolos...");
  });
  script.step(
      "protocol editor", [] { return modal<TFormProtocolEdit>() != nullptr; },
      [] { click(child<QComboBox>(FormProtocolEdit, "cbTypeList")); });
  script.step(
      "type list", [] { return child<QComboBox>(FormProtocolEdit, "cbTypeList")->view()->isVisible(); },
      [typeName] { chooseInCombo(child<QComboBox>(FormProtocolEdit, "cbTypeList"), typeName); });
  script.step(
      "protocols of the type", [type] { return FormProtocolEdit->selectedType == type; },
      [] { click(child<QComboBox>(FormProtocolEdit, "cbProtocolList")); });
  script.step(
      "protocol list",
      [] { return child<QComboBox>(FormProtocolEdit, "cbProtocolList")->view()->isVisible(); },
      [name] { chooseInCombo(child<QComboBox>(FormProtocolEdit, "cbProtocolList"), name); });
  script.step(
      "protocol on screen", [name] { return FormProtocolEdit->protocol.getName() == name; },
      [onScreen] {
        onScreen();
        click(child<QPushButton>(FormProtocolEdit, "btOK"));
      });
}

// Once Datos del estudio is up: surname, name and a birth date typed as "dd/mm/yyyy",
// "Siguiente", then "Aceptar" on the risk factors.
inline void enterStudyData(Script& script, const QString& surname, const QString& name, const QDate& birth) {
  script.step(
      "study data", [] { return modal<TFormStudyData>() != nullptr; },
      [surname, name, birth] {
        click(child<QLineEdit>(FormStudyData, "edSurname"));
        type(surname);
        click(child<QLineEdit>(FormStudyData, "edName"));
        type(name);
        QDateEdit* date = child<QDateEdit>(FormStudyData, "dtBirthDate");
        click(date, QPoint(date->fontMetrics().horizontalAdvance("1") + 4, date->height() / 2));
        type(birth.toString("dd/MM/yyyy"));
      });
  script.step(
      "birth date typed", [birth] { return child<QDateEdit>(FormStudyData, "dtBirthDate")->date() == birth; },
      [] { click(child<QPushButton>(FormStudyData, "btOK")); });  // "Siguiente"
  script.step(
      "risk factors", [] { return child<QPushButton>(FormStudyData, "btPrev")->isEnabled(); },
      [] { click(child<QPushButton>(FormStudyData, "btOK")); });
}

// Once the live window is up, maximised and monitoring: "Iniciar". `session` is that window.
inline void startTest(Script& script, TFormSession*& session) {
  script.step(
      "live test window",
      [&session] {
        session = modal<TFormSession>();
        return session && session->isMaximized() && child<QPushButton>(session, "btStart")->isEnabled() &&
               session->getEngine();
      },
      [&session] { click(child<QPushButton>(session, "btStart")); });
}

// Once "Finalizar" was clicked: "Sí" to ending the protocol, then, in the study window that
// the test ends in, the menu `next` opened.
inline void endTest(Script& script, TFormSession*& session, const char* next) {
  script.step(
      "end of protocol asked",
      [] { return modal<QMessageBox>() && modal<QMessageBox>()->button(QMessageBox::Yes); },
      [] { click(modal<QMessageBox>()->button(QMessageBox::Yes)); });
  script.step(
      "study window", [] { return idle() && MainForm->activeStudyWindow(); },
      [&session, next] {
        session = nullptr;
        clickMenuTitle(next);
      });
}
