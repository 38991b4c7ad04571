/*
 * Drives the main window through its menu actions and checks what the user gets: captions, window
 * titles, messages, reports and the files left in the data folder. Settings, and the files a test
 * damages beforehand, are written before createProgramForms, so that the program meets them while
 * starting or opening a study. Messages are caught by replacing the forms' showMessage and
 * showAttention callbacks. A modal dialog blocks the action that opens it, so its answer is
 * arranged before the trigger, by onNextModal or by a polling timer. Database notes arrive through
 * the event loop, hence the processEvents calls before they are counted.
 */
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QtTest/QTest>

#include <fstream>
#include <functional>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include "ModalSteps.h"
#include "ProgramFixture.h"
#include "ProgramLanguage.h"
#include "QtText.h"
#include "StripViewBase.h"
#include "TErgoEvent.h"
#include "TErgoEventList.h"
#include "TFormOpenStudy.h"
#include "TFormProtocolEdit.h"
#include "TFormStudy.h"
#include "TFormStudyData.h"
#include "TFrameReportView.h"
#include "TfrReport.h"
#include "TfrRichView.h"

using i18n::_;

// The first row shows that the setting wins: "pt" on a German desktop gives "pt". The other rows
// are decided by the desktop's language whatever its country, so Spain and Argentina both give
// "es", while German and Japanese fall back to "en".
TEST(ProgramLanguage, SettingFirstThenDesktopLanguage) {
  const struct {
    std::string setting;
    QLocale desktop;
    std::string expected;
  } cases[] = {
      {"pt", QLocale(QLocale::German), "pt"},
      {"", QLocale(QLocale::Spanish, QLocale::Spain), "es"},
      {"", QLocale(QLocale::Spanish, QLocale::Argentina), "es"},
      {"", QLocale(QLocale::Portuguese, QLocale::Brazil), "pt"},
      {"", QLocale(QLocale::Italian), "it"},
      {"", QLocale(QLocale::English, QLocale::UnitedKingdom), "en"},
      {"", QLocale(QLocale::German), "en"},
      {"", QLocale(QLocale::Japanese), "en"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(applicationLanguage(c.setting, c.desktop), c.expected) << c.desktop.name().toStdString();
}

// Each menu is compared as a whole list, so the order of the entries and the place of the
// separators count too. A "-" stands for a separator, and two in a row or one at the end are part
// of what is expected.
TEST_F(ProgramFixture, MenusShowOnlyTheActionsThatAreNotHidden) {
  setSetting("language/application", "es");
  createProgramForms();
  QMenuBar* bar = MainForm->menuBar();
  QStringList menus;
  for (QAction* menu : bar->actions()) menus << menu->text();
  EXPECT_EQ(menus, QStringList({"&Archivo", "Estudio", "&Ver", "Configurar", "A&yuda"}));
  const auto entries = [&](int index) { return visibleEntries(bar->actions()[index]->menu()); };
  EXPECT_EQ(entries(0),
            QStringList({"&Nuevo estudio", "&Abrir estudio", "&Cerrar estudio", "-", "&Guardar informe",
                         "&Imprimir informe", "-", "&Organizador de estudios...", "Importar desde Carpeta...",
                         "-", "Salir"}));
  EXPECT_EQ(entries(1), QStringList({"Datos del estudio...", "Factores de Riesgo..."}));
  EXPECT_EQ(entries(2),
            QStringList({"ECG", "Datos del latido", "-", "Latidos promediados", "Conclusiones del estudio",
                         "-", "-", "Informe", "-", "Distribución Horizontal"}));
  EXPECT_EQ(entries(3), QStringList({"Protocolos...", "Unidades de trabajo...", "Datos institucionales...",
                                     "Dispositivo de adquisición...", "Equipo de ergometría...",
                                     "Filtros de ECG...", "Cálculo de parámetros ST...",
                                     "Colores de latidos...", "Lenguaje...", "Tablas de Referencias", "-"}));
  EXPECT_EQ(entries(4), QStringList({"&Contenido", "&Indice", "&Acerca de..."}));
  EXPECT_FALSE(MainForm->action("HelpIndex")->isEnabled());
  // An action may carry one of these shortcuts as long as it is hidden. The check also passes when
  // no action has the key.
  for (const char* key : {"F5", "F7", "F8"}) {
    for (QAction* action : MainForm->findChildren<QAction*>())
      if (action->shortcut() == QKeySequence(QString::fromLatin1(key))) {
        EXPECT_FALSE(action->isVisible()) << key;
      }
  }
  EXPECT_EQ(MainForm->action("FileNew")->statusTip(), "Inicia un nuevo estudio de ergometría");
  EXPECT_EQ(MainForm->action("FileNew")->toolTip(), "Nuevo estudio");
}

// Builds the forms once per language and compares the captions by object name. Text and status tip
// are joined into one string, so an action passes as soon as either of them differs.
TEST_F(ProgramFixture, EnglishSettingTranslatesEveryCaption) {
  const auto captions = [] {
    std::map<std::string, std::string> texts;
    // Separators and actions without an object name are left out, because the name is the key that
    // pairs the two languages.
    for (QAction* action : MainForm->findChildren<QAction*>())
      if (!action->isSeparator() && !action->objectName().isEmpty())
        texts[action->objectName().toStdString()] =
            (action->text() + "|" + action->statusTip()).toStdString();
    for (QAction* menu : MainForm->menuBar()->actions())
      texts[menu->menu()->objectName().toStdString()] = menu->text().toStdString();
    return texts;
  };
  setSetting("language/application", "es");
  createProgramForms();
  const auto spanish = captions();
  // The first set of forms has to go before the setting changes, since the captions are read again
  // from a newly built main window.
  destroyProgramForms();

  setSetting("language/application", "en");
  createProgramForms();
  EXPECT_EQ(i18n::language(), "en");
  const auto english = captions();
  // Equal sizes show that neither language lost an entry. A name found only in the English run
  // would make at() throw below, which also fails the test.
  ASSERT_EQ(english.size(), spanish.size());
  // ShowECG is exempt, so its caption may read the same in both languages.
  for (const auto& [name, text] : english)
    if (name != "ShowECG") {
      EXPECT_NE(text, spanish.at(name)) << name;
    }
}

// Checks the same six actions without a study window, with one, and FileClose again after closing,
// so that an action left enabled or disabled by mistake shows up on either side of the change.
TEST_F(ProgramFixture, ActionsFollowTheActiveStudyWindow) {
  const int id = storeStudy();
  setSetting("language/application", "es");
  createProgramForms();
  MainForm->show();
  for (const char* name :
       {"FileClose", "FileSaveReport", "FilePrintReport", "StudyData", "RiskFactor", "ShowECG"})
    EXPECT_FALSE(MainForm->action(name)->isEnabled()) << name;
  EXPECT_TRUE(MainForm->action("FileNew")->isEnabled());
  EXPECT_TRUE(MainForm->action("FileOpen")->isEnabled());

  TFormStudy* window = MainForm->openStudyWindow(ergoDatabase->openStudy(id));
  EXPECT_TRUE(window->windowTitle().startsWith("Estudio: Ana Paz - "));
  for (const char* name :
       {"FileClose", "FileSaveReport", "FilePrintReport", "StudyData", "RiskFactor", "ShowECG"})
    EXPECT_TRUE(MainForm->action(name)->isEnabled()) << name;
  EXPECT_TRUE(MainForm->action("ShowECG")->isChecked());
  EXPECT_TRUE(MainForm->action("ShowData")->isChecked());
  EXPECT_FALSE(MainForm->action("ShowConclusion")->isChecked());

  // The view actions are toggles: the first trigger hides the ECG view and the second brings it
  // back. The check mark has to follow the view each time.
  MainForm->action("ShowECG")->trigger();
  EXPECT_FALSE(window->isViewVisible("ecg"));
  EXPECT_FALSE(MainForm->action("ShowECG")->isChecked());
  MainForm->action("ShowECG")->trigger();
  EXPECT_TRUE(window->isViewVisible("ecg"));
  MainForm->action("ShowConclusion")->trigger();
  EXPECT_TRUE(window->isViewVisible("conclusion"));
  EXPECT_TRUE(MainForm->action("ShowConclusion")->isChecked());

  MainForm->action("FileClose")->trigger();
  // Closing leaves the window to a deferred delete, which needs this explicit delivery because no
  // event loop is running here. The checks after it see the state with the window gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(ergoDatabase->isStudyOpen(id));
  EXPECT_FALSE(MainForm->action("FileClose")->isEnabled());
}

// One damaged file is met when the program starts and the other when the study opens. Each must
// give one note, in English because of the setting.
TEST_F(ProgramFixture, DatabaseNotesAreShownOnceEachInTheUsersLanguage) {
  const int id = storeStudy();
  setSetting("language/application", "en");
  // Both files end inside their first tag, so neither can be parsed as XML. They overwrite what
  // storeStudy left behind.
  std::ofstream(dataFolder() / "COLORS") << "<colorTable";
  std::ofstream(dataFolder() / "00000001.events") << "<events";
  // The file name above is written out for study 1, so another number would damage a file that the
  // study never reads.
  ASSERT_EQ(id, 1);
  createProgramForms();
  QStringList shown;
  MainForm->showAttention = [&](const QString& text) { shown << text; };
  QCoreApplication::processEvents();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith("The file \"COLORS\" could not be read (")) << shown[0].toStdString();

  MainForm->openStudyWindow(ergoDatabase->openStudy(id));
  QCoreApplication::processEvents();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown[1].startsWith("The file \"00000001.events\" of study 1 could not be read ("))
      << shown[1].toStdString();
  // A further pass of the event loop gives a repeated note the chance to appear before the count
  // is checked again.
  QCoreApplication::processEvents();
  EXPECT_EQ(shown.size(), 2);
}

// Closing the main window has to close the study windows too, and with them save and release their
// studies.
TEST_F(ProgramFixture, ClosingTheProgramClosesEveryStudyThroughItsWindow) {
  const int id = storeStudy();
  const auto file = [&](const char* extension) {
    char name[32];
    // Pads the number to eight digits: study 1 with ".class" gives "00000001.class".
    std::snprintf(name, sizeof name, "%08d%s", id, extension);
    return dataFolder() / name;
  };
  // With both files removed beforehand, finding them after the close proves that they were written
  // during this session and are not left over from storeStudy.
  std::filesystem::remove(file(".class"));
  std::filesystem::remove(file(".events"));
  createProgramForms();
  MainForm->show();
  MainForm->openStudyWindow(ergoDatabase->openStudy(id));
  EXPECT_TRUE(MainForm->close());
  EXPECT_TRUE(std::filesystem::exists(file(".class")));
  EXPECT_TRUE(std::filesystem::exists(file(".events")));
  EXPECT_FALSE(ergoDatabase->isStudyOpen(id));
  destroyProgramForms();

  // A second start opens the same study again, which shows that the close left it readable and no
  // longer held.
  createProgramForms();
  TErgoStudy* again = ergoDatabase->openStudy(id);
  ASSERT_NE(again, nullptr);
  MainForm->openStudyWindow(again);
}

// The patient record is deleted while the study stays, so the dialog has to take the patient from
// the study's own properties. Accepting it must then store that patient again under the old
// number.
TEST_F(ProgramFixture, StudyDataOfAStudyWhosePatientIsMissingShowsAndKeepsItsOwnPatient) {
  const int id = storeStudy();
  setSetting("language/application", "es");
  createProgramForms();
  MainForm->show();
  // This other patient remains in the table after the deletion. A dialog that fell back on
  // whatever record it found would show "Paciente" instead of "Paz".
  PatientRecord other;
  other.name = "Otro";
  other.surname = "Paciente";
  ergoDatabase->addPatient(other);
  ergoDatabase->deletePatient(id);
  TFormStudy* window = MainForm->openStudyWindow(ergoDatabase->openStudy(id));
  window->study->properties["patient/name"] = "Ana";
  window->study->properties["patient/surname"] = "Paz";

  QString shownSurname;
  // The surname is read inside the handler because StudyDataExecute does not return until the
  // dialog is closed.
  onNextModal<TFormStudyData>([&](TFormStudyData& dialog) {
    shownSurname = dialog.findChild<QLineEdit*>(QStringLiteral("edSurname"))->text();
    dialog.accept();
  });
  MainForm->StudyDataExecute(false);
  EXPECT_EQ(shownSurname, "Paz");
  EXPECT_EQ(window->study->properties["patient/surname"], "Paz");
  PatientRecord stored;
  // The record was deleted above, so finding it again under the same number shows that accepting
  // the dialog put it back.
  ASSERT_TRUE(ergoDatabase->findPatient(id, stored));
  EXPECT_EQ(stored.surname.str(), "Paz");
  EXPECT_EQ(stored.name.str(), "Ana");
}

// PATIENTS naming another patient under the study's number (as when two entries were swapped):
// the study shows its recording's patient and says so; "..." of a new study copies that
// patient, and an untouched "Datos del estudio" keeps it in the recording and puts it back
// into PATIENTS.
TEST_F(ProgramFixture, TheRecordingsPatientOutranksAnotherInPatients) {
  const int id = storeStudy();
  // The recording is read further down as "00000001.ecg", which holds only for study 1.
  ASSERT_EQ(id, 1);
  const std::filesystem::path patients = dataFolder() / "PATIENTS";
  std::string bytes;
  {
    // The inner block closes the input file before the same path is opened for writing.
    std::ifstream in(patients, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // \xED is the letter í in Latin-1, and the escape ends there because "n" is not a hexadecimal
  // digit. The note must later show it as "Martín". If a tag were not found, replace would throw,
  // so the test cannot go on with an unchanged file.
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"<name>Ana</name>", "<name>Carla</name>"},
        {"<surname>Paz</surname>", "<surname>Mart\xEDn</surname>"}})
    bytes.replace(bytes.find(from), from.size(), to);
  std::ofstream(patients, std::ios::binary) << bytes;
  setSetting("language/application", "es");
  createProgramForms();
  MainForm->show();
  QStringList messages, shown;
  MainForm->showMessage = [&](const QString& text) { messages << text; };
  MainForm->showAttention = [&](const QString& text) { shown << text; };
  MainForm->openStoredStudy(id);
  QCoreApplication::processEvents();
  TFormStudy* window = MainForm->activeStudyWindow();
  ASSERT_NE(window, nullptr) << messages.join("\n").toStdString();
  EXPECT_TRUE(window->windowTitle().startsWith("Estudio: Ana Paz - ")) << window->windowTitle().toStdString();
  ASSERT_EQ(shown.size(), 1);
  // The note has to name both patients, the one in PATIENTS and the one in the recording, so that
  // the user can tell which is shown.
  EXPECT_TRUE(shown[0].contains("\"Carla Martín\"") && shown[0].contains("\"Ana Paz\""))
      << shown[0].toStdString();

  FormStudyData->copyStudyPatient(id);
  EXPECT_EQ(FormStudyData->findChild<QLineEdit*>("edSurname")->text(), "Paz");
  EXPECT_EQ(FormStudyData->findChild<QLineEdit*>("edName")->text(), "Ana");

  QString shownName;
  onNextModal<TFormStudyData>([&](TFormStudyData& dialog) {
    shownName = dialog.findChild<QLineEdit*>("edName")->text() + " " +
                dialog.findChild<QLineEdit*>("edSurname")->text();
    dialog.accept();
  });
  MainForm->StudyDataExecute(false);
  EXPECT_EQ(shownName, "Ana Paz");
  PatientRecord stored;
  ASSERT_TRUE(ergoDatabase->findPatient(id, stored));
  EXPECT_EQ(stored.name.str() + " " + stored.surname.str(), "Ana Paz");
  // Looks at the start of the recording on disk and not at the study in memory, so it checks what
  // was really saved. If the file were shorter than 4096 bytes, the rest of the buffer would stay
  // zero and the searches would still work.
  std::ifstream ecg(dataFolder() / "00000001.ecg", std::ios::binary);
  std::string header(4096, '\0');
  ecg.read(header.data(), 4096);
  EXPECT_NE(header.find("<name>Ana</name>"), std::string::npos);
  EXPECT_NE(header.find("<surname>Paz</surname>"), std::string::npos);
  QCoreApplication::processEvents();
  // Still one: neither copying the patient nor accepting the dialog may repeat the note.
  EXPECT_EQ(shown.size(), 1);
}

// The ramp frame proposes its defaults for the patient of the test last created, not for an
// age left in the study-data dialog (by a cancelled study): for 40 before any, then at 70 the
// predicted VO2 max and the final incline that reaches it at 6 km/h.
TEST_F(ProgramFixture, RampDefaultsTakeTheAgeOfThePatientTested) {
  setSetting("language/application", "es");
  createProgramForms();
  // This age stands for one left behind in the dialog. If it leaked into the ramp frame, the first
  // check would not find 42.18, the value for age 40.
  FormStudyData->findChild<QLineEdit*>("edPatientAge")->setText("70");
  FormProtocolEdit->findChild<QPushButton*>("btNewProtocol")->click();
  FormProtocolEdit->findChild<QRadioButton*>("rbRamp")->click();
  EXPECT_EQ(FormProtocolEdit->findChild<QLineEdit*>("edRVO2MaxExp")->text(), "42.18");
  FormProtocolEdit->planRampFor(70);
  // The ramp button is already checked, so choosing it again would change nothing. Going through
  // the stages button first makes it a new choice, for which the defaults are filled in with age
  // 70.
  FormProtocolEdit->findChild<QRadioButton*>("rbStages")->click();
  FormProtocolEdit->findChild<QRadioButton*>("rbRamp")->click();
  EXPECT_EQ(FormProtocolEdit->findChild<QLineEdit*>("edRVO2MaxExp")->text(), "23.86");
  EXPECT_EQ(FormProtocolEdit->findChild<QLineEdit*>("edRInclineEnd")->text(), "5.7");
}

// Beats edited while the report view is shown (beside the ECG view): saving the report runs
// the analyses and rebuilds the report first, so the saved strip no longer marks the beat.
TEST_F(ProgramFixture, SavingTheShownReportAfterBeatEditsRebuildsIt) {
  const int id = storeStudy();
  createProgramForms();
  MainForm->show();
  TFormStudy* window = MainForm->openStudyWindow(ergoDatabase->openStudy(id));
  // An event marked for the report is what gives the report a strip whose beat marks can be
  // counted.
  TErgoEvent& event = *window->study->eventList->addEvent();
  event.duration = 7;
  event.showReport = true;
  MainForm->action("ShowReport")->trigger();
  MainForm->action("ShowECG")->trigger();
  // The report has to stay on screen beside the ECG view, because the case tested is an edit made
  // while it is shown.
  ASSERT_TRUE(window->isViewVisible("report"));
  auto& view = dynamic_cast<TFrameReportView&>(*window->view("report"));
  // Counts the marks of the first event strip in the prepared pages, or 0 without one. It asks for
  // the current report on each call, so it sees a rebuilt report and not the old one. The cast
  // relies on the object's name alone.
  const auto marks = [&] {
    for (const auto& page : view.currentReport()->PreparedPages())
      for (const auto& object : page->Objects)
        if (object->Name == "EventStripGraphic") return static_cast<StripViewBase&>(*object).marks.size();
    return std::size_t{0};
  };
  const std::size_t before = marks();
  // At least one mark is needed: the count is unsigned, and 0 minus 1 further down would wrap
  // round to a huge number.
  ASSERT_GT(before, 0u);

  // Beat 3 must lie inside the strip, or deleting it would not lower the count. The deletion also
  // clears `analysed`, which is what tells the save that the report is out of date.
  window->study->deleteBeat(3);
  ASSERT_FALSE(window->study->analysed);
  // Replaces the file dialog, which would otherwise wait for a user.
  view.askPdfFileName = [&](const QString&) {
    return QString::fromStdString((home / "informe.pdf").string());
  };
  MainForm->action("FileSaveReport")->trigger();
  EXPECT_TRUE(window->study->analysed);
  EXPECT_EQ(marks(), before - 1);
  EXPECT_TRUE(std::filesystem::exists(home / "informe.pdf"));
}

// Answers the closing question with `answer` each time it is asked, counting the questions,
// and rejects any other dialog (a print dialog, an error), naming it.
class ClosingQuestions {
 public:
  // The question is asked in a modal loop inside the triggered action, so the test's own code
  // cannot answer it. A timer keeps running in that loop and looks for the dialog every 5 ms.
  explicit ClosingQuestions(const char* answer) : answer(answer) {
    timer.callOnTimeout([this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // A dialog that is not visible yet is left for a later tick.
      if (!dialog || !dialog->isVisible()) return;
      auto* box = qobject_cast<QMessageBox*>(dialog);
      if (!box || box->text() != "Las conclusiones del estudio fueron modificadas. ¿Desea guardarlas?") {
        // The class name is kept so that a failing test says which dialog came up, and rejecting
        // the dialog lets the blocked action return.
        others << dialog->metaObject()->className();
        return dialog->reject();
      }
      ++asked;
      // Inside the constructor a plain `answer` would be the parameter. `this->answer` reads the
      // member at each tick, so a test can change the answer between two questions.
      for (QAbstractButton* button : box->buttons())
        if (button->text() == QString::fromUtf8(this->answer)) return button->click();
    });
    timer.start(5);
  }

  // Holds a pointer and no copy, so the text has to outlive this object; the tests here give
  // string literals.
  const char* answer;
  int asked = 0;
  QStringList others;

 private:
  // Being a member, the timer stops when the object goes out of scope, so it does not answer
  // dialogs of the next case.
  QTimer timer;
};

// The conclusion the shown report prints; empty without a report.
std::string reportConclusion(TFormStudy& window) {
  // The cast to a reference throws if the view is of another type, while the cast of the object
  // trusts its name. An empty result can therefore mean either no report or a report without a
  // conclusion.
  const TfrReport* report = dynamic_cast<TFrameReportView&>(*window.view("report")).currentReport();
  if (report)
    for (const auto& page : report->PreparedPages())
      for (const auto& object : page->Objects)
        if (object->Name == "RichTextConclusion") return static_cast<const TfrRichView&>(*object).RichText;
  return {};
}

// A conclusion typed in the study window and not saved: each command that builds the report
// asks the closing question once first. "Sí" saves it and builds with it (rebuilding a report
// already shown); "No" builds from the stored study and leaves it to the closing question;
// "Cancelar" builds, prints and saves nothing and leaves the conclusion on screen.
TEST_F(ProgramFixture, ReportCommandsAskToSaveATypedConclusionFirst) {
  // Each row gives the command, the answer and whether a report was on screen, then the expected
  // outcome. For example, "FileSaveReport" with "No" shows a report without the typed text and
  // asks once for a PDF name.
  const struct {
    const char* action;
    const char* answer;
    bool reportShownBefore;
    bool reportShown;
    bool conclusionInReport;
    int pdfs;
  } cases[] = {
      {"ShowReport", "Sí", false, true, true, 0},
      {"FileSaveReport", "No", false, true, false, 1},
      {"FilePrintReport", "Cancelar", false, false, false, 0},
      {"FileSaveReport", "Sí", true, true, true, 1},
  };
  std::vector<int> ids;
  // Each case gets its own study, because a conclusion saved by one answer would otherwise appear
  // in the report of the next case.
  for (size_t i = 0; i < std::size(cases); ++i) ids.push_back(storeStudy());
  setSetting("language/application", "es");
  createProgramForms();
  MainForm->show();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& test = cases[i];
    SCOPED_TRACE(std::string(test.action) + " " + test.answer);
    TFormStudy* window = MainForm->openStudyWindow(ergoDatabase->openStudy(ids[i]));
    MainForm->action("ShowConclusion")->trigger();
    auto* editor = window->view("conclusion")->findChild<QTextEdit*>(QStringLiteral("richEditText"));
    // Inserting through the cursor counts as an edit and marks the document modified, as typing
    // does.
    editor->textCursor().insertText(QStringLiteral("Prueba negativa para isquemia"));
    // The view is shown directly and not through its action. The later check for exactly one
    // question also covers this step.
    if (test.reportShownBefore) window->showView("report");
    auto& report = dynamic_cast<TFrameReportView&>(*window->view("report"));
    int pdfs = 0;
    // Counts how often a file name is asked for, which for "Cancelar" must be never.
    report.askPdfFileName = [&](const QString&) {
      ++pdfs;
      return QString::fromStdString((home / "informe.pdf").string());
    };

    // Has to exist before the trigger, which does not return until the question is answered.
    ClosingQuestions questions(test.answer);
    MainForm->action(test.action)->trigger();
    EXPECT_EQ(questions.asked, 1);
    // After "Cancelar" a print dialog would be recorded here, so an empty list shows that printing
    // never began.
    EXPECT_EQ(questions.others.join(' ').toStdString(), "");
    EXPECT_EQ(window->isViewVisible("report"), test.reportShown);
    // In these cases the report and the conclusion take each other's place: after "Cancelar" the
    // conclusion stays, and otherwise the report replaces it.
    EXPECT_EQ(window->isViewVisible("conclusion"), !test.reportShown);
    EXPECT_EQ(reportConclusion(*window).find("Prueba negativa para isquemia") != std::string::npos,
              test.conclusionInReport);
    EXPECT_EQ(pdfs, test.pdfs);
    if (test.pdfs) {
      EXPECT_EQ(pdfText(home / "informe.pdf").contains("isquemia"), test.conclusionInReport);
    }
    // Only "Sí" saves the text. After "No" or "Cancelar" the document stays modified, so closing
    // has to ask again.
    const bool pending = std::string(test.answer) != "Sí";
    EXPECT_EQ(editor->document()->isModified(), pending);

    // Answers the closing question without saving. The count goes from 1 to 2 when the conclusion
    // is pending and stays at 1 when it was saved.
    questions.answer = "No";
    MainForm->action("FileClose")->trigger();
    EXPECT_EQ(questions.asked, pending ? 2 : 1);
    EXPECT_EQ(MainForm->activeStudyWindow(), nullptr);
  }
}

// The title of a study window whose date does not read shows no date.
TEST_F(ProgramFixture, StudyWithAnInvalidDateOpensWithAnEmptyDate) {
  const int id = storeStudy();
  {
    // This database lives in its own block so that it is gone before createProgramForms opens the
    // same folder, which is refused while something else holds it.
    TVclErgoDatabase database(dataFolder(), TVclErgoDatabase::defaultSettingsFile());
    TErgoStudy* study = database.openStudy(id);
    // Read as year, month and day this would be month 13 and day 45, so it gives no date.
    study->studyDateTime = "20241345";
    database.saveStudy(*study);
    database.closeStudy(study);
  }
  setSetting("language/application", "es");
  createProgramForms();
  MainForm->show();
  QStringList messages;
  MainForm->showMessage = [&](const QString& text) { messages << text; };
  MainForm->openStoredStudy(id);
  ASSERT_NE(MainForm->activeStudyWindow(), nullptr) << messages.join("\n").toStdString();
  // An exact comparison, because startsWith would also accept a title with some wrong date after
  // the dash.
  EXPECT_EQ(MainForm->activeStudyWindow()->windowTitle(), "Estudio: Ana Paz - ");
}

// Each of the two windows must take the full width and half the height, one below the other, in
// the order in which they were opened.
TEST_F(ProgramFixture, HorizontalTilingStacksTheStudyWindowsFullWidth) {
  const int first = storeStudy();
  const int second = storeStudy();
  createProgramForms();
  MainForm->resize(1000, 800);
  MainForm->show();
  MainForm->openStudyWindow(ergoDatabase->openStudy(first));
  MainForm->openStudyWindow(ergoDatabase->openStudy(second));
  MainForm->action("WindowTileHorizontal1")->trigger();
  auto* area = MainForm->findChild<QMdiArea*>();
  const QRect viewport = area->viewport()->rect();
  const QList<QMdiSubWindow*> windows = area->subWindowList();
  ASSERT_EQ(windows.size(), 2);
  int top = 0;
  for (QMdiSubWindow* window : windows) {
    // The division drops the remainder: a viewport 701 pixels high gives two windows of 350, at 0
    // and 350, with one row left free at the bottom.
    EXPECT_EQ(window->geometry(), QRect(0, top, viewport.width(), viewport.height() / 2));
    top += viewport.height() / 2;
  }
}

// Chooses the study of that number in the browser; a refused choice cancels it.
static void chooseInTheBrowser(TFormOpenStudy& browser, int id) {
  // The study's number is looked up in the first column. If no row has it, the selection stays as
  // it was.
  auto* list = browser.findChild<QAbstractItemView*>("listStudies");
  for (int row = 0; row < list->model()->rowCount(); ++row)
    if (list->model()->index(row, 0).data().toInt() == id)
      list->selectionModel()->select(list->model()->index(row, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // An accepted choice closes the browser. After a refusal it is still visible, and without the
  // reject its modal loop would keep the test waiting.
  browser.ActionOKExecute();
  if (browser.isVisible()) browser.reject();
}

// Abrir estudio on the study of that number; the browser's refusals go to `messages`.
static void openFromTheBrowser(int id, QStringList& messages) {
  // The callback keeps a reference to the list and stays set after this function returns, so the
  // list has to outlive later uses of the browser.
  FormOpenStudy->showMessage = [&messages](const QString& text) { messages << text; };
  // Set up before the trigger, which blocks while the browser is open.
  onNextModal<TFormOpenStudy>([id](TFormOpenStudy& browser) { chooseInTheBrowser(browser, id); });
  MainForm->action("FileOpen")->trigger();
}

TEST_F(ProgramFixture, OpeningAStudyWhoseWindowIsOpenBringsThatWindowForward) {
  const int first = storeStudy();
  const int second = storeStudy();
  const int third = storeStudy();
  setSetting("language/application", "es");
  createProgramForms();
  MainForm->showMessage = [](const QString&) {};  // the notes of the reclassified studies
  MainForm->show();
  auto* area = MainForm->findChild<QMdiArea*>();
  QStringList refusals;
  openFromTheBrowser(first, refusals);
  openFromTheBrowser(second, refusals);
  ASSERT_EQ(area->subWindowList().size(), 2);
  // The user minimises the first window; the second comes up.
  QMdiSubWindow* firstWindow = MainForm->studyWindow(first);
  area->setActiveSubWindow(firstWindow);
  firstWindow->showMinimized();
  area->setActiveSubWindow(MainForm->studyWindow(second));
  // Makes sure the window really is minimised, or the check that it was restored would prove
  // nothing.
  ASSERT_TRUE(firstWindow->isMinimized());

  openFromTheBrowser(first, refusals);
  EXPECT_TRUE(refusals.isEmpty());
  // Still two: the open study must come back in its own window and not in a second one.
  EXPECT_EQ(area->subWindowList().size(), 2);
  EXPECT_EQ(area->activeSubWindow(), firstWindow);
  EXPECT_FALSE(firstWindow->isMinimized());

  // "..." in Datos del estudio copies the patient of a study open in another window.
  onNextModal<TFormStudyData>([&](TFormStudyData& dialog) {
    auto* surname = dialog.findChild<QLineEdit*>("edSurname");
    // With the field emptied, "Paz" can only come from the copy made through the browser.
    surname->clear();
    // Registered inside the outer handler, when the study-data dialog is already up, so the next
    // modal dialog is the browser that the button opens.
    onNextModal<TFormOpenStudy>([second](TFormOpenStudy& browser) { chooseInTheBrowser(browser, second); });
    dialog.findChild<QAbstractButton*>("SpeedButton3")->click();
    EXPECT_EQ(surname->text(), "Paz");
    dialog.reject();
  });
  MainForm->action("StudyData")->trigger();
  EXPECT_TRUE(refusals.isEmpty());

  // A study open without a window stays refused.
  TErgoStudy* held = ergoDatabase->openStudy(third);
  openFromTheBrowser(third, refusals);
  // The list was empty until this call, so the comparison also shows that the refusal is told
  // once.
  EXPECT_EQ(refusals, QStringList{"El estudio seleccionado ya se encuentra abierto en edición"});
  EXPECT_EQ(area->subWindowList().size(), 2);
  // No window owns this study, so the test that opened it closes it.
  ergoDatabase->closeStudy(held);
}

TEST_F(ProgramFixture, AHelpFileMissingOrWithoutAViewerIsTold) {
  setSetting("language/application", "es");
  createProgramForms();
  QStringList messages;
  MainForm->showMessage = [&](const QString& text) { messages << text; };
  // Names a file that does not exist yet, which gives the first message before any opener is
  // tried.
  MainForm->helpFile = (home / "OndrelixECG.pdf").string();
  MainForm->action("HelpContents")->trigger();
  EXPECT_EQ(messages, QStringList({qs("No se encontró el archivo de ayuda " + MainForm->helpFile)}));

  // The opener gets the file; one missing, or one that finds no viewer, is told.
  std::ofstream(MainForm->helpFile) << "%PDF-1.4\n";
  const std::filesystem::path given = home / "opened";
  const auto opener = [&](const char* name, int code) {
    const std::filesystem::path script = home / name;
    // Writes a small shell script that saves its first argument in `given` and ends with `code`.
    // Streaming a path puts it in double quotes, so a folder name with spaces stays one word in
    // the script.
    std::ofstream(script) << "#!/bin/sh\nprintf %s \"$1\" >" << given << "\nexit " << code << "\n";
    // Without the execute permission the script could not be started, and the case would look like
    // a missing opener.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return qs(script.string());
  };
  const struct {
    QString opener;
    QString message;  // empty: the help is shown
  } cases[] = {
      {opener("viewer", 0), ""},
      {opener("no-viewer", 3), "No se pudo abrir el archivo de ayuda " + qs(MainForm->helpFile) + ": " +
                                   qs((home / "no-viewer").string()) +
                                   " no encontró un programa para ver archivos PDF (código 3)."},
      {qs((home / "no-opener").string()), "No se pudo abrir el archivo de ayuda " + qs(MainForm->helpFile) +
                                              ": no hay un programa para ver archivos PDF."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opener.toStdString());
    // Removes what the previous case wrote, so that an old file cannot make this one pass.
    std::filesystem::remove(given);
    messages.clear();
    MainForm->documentOpener = c.opener;
    MainForm->action("HelpContents")->trigger();
    // The opener runs on its own as a QProcess under the main form. The message can be judged once
    // that process object is gone, with a limit of 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([] { return MainForm->findChildren<QProcess*>().isEmpty(); }, 10000));
    EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    // The missing opener never runs and so writes no file. The others must have received exactly
    // the help file's path; printf %s adds no line break to it.
    if (!c.opener.endsWith("no-opener")) {
      std::ifstream file(given);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), MainForm->helpFile);
    }
  }
}

// An unknown working unit does not stop the start, nor the review of a study: it is noted
// once and the default unit used.
TEST_F(ProgramFixture, AnUnknownUnitSettingLetsTheProgramStart) {
  // Set before the forms are built, so the unknown unit is already there when the program starts.
  setSetting("workingUnits/treadmillSpeed", "nudos");
  EXPECT_NO_THROW(createProgramForms());
}

TEST_F(ProgramFixture, AnUnknownUnitSettingIsNotedOnceAndStudiesOpen) {
  // The second study is there to reveal a note that would be repeated at each opening.
  const int first = storeStudy(), second = storeStudy();
  setSetting("language/application", "es");
  setSetting("workingUnits/treadmillSpeed", "furlongs");
  createProgramForms();
  MainForm->show();
  QStringList messages, shown;
  MainForm->showMessage = [&](const QString& text) { messages << text; };
  MainForm->showAttention = [&](const QString& text) { shown << text; };
  for (int id : {first, second}) {
    MainForm->openStoredStudy(id);
    QCoreApplication::processEvents();
    ASSERT_NE(MainForm->activeStudyWindow(), nullptr) << messages.join("\n").toStdString();
    EXPECT_EQ(MainForm->activeStudyWindow()->study->id, id);
  }
  ASSERT_EQ(shown.size(), 1);
  // The note has to name the setting, its file, the unknown unit and the unit used in its place.
  EXPECT_EQ(shown[0], qs("El ajuste \"workingUnits/treadmillSpeed\" de " +
                         TVclErgoDatabase::defaultSettingsFile().string() +
                         " tiene una unidad no reconocida: \"furlongs\"; se usa \"km/h\"."));
}

// A study refused because of one file: a sentence in the user's language names the study,
// and the file unless the refusal names it, then the text of the refusal as it was thrown.
TEST_F(ProgramFixture, ARefusedStudyNamesTheStudyAndTheFileOnceBeforeTheRefusal) {
  // Each case damages one file in its own way and gives the beginning of the refusal expected from
  // the database. The window's message is then built from the text really thrown, so the rest of
  // the wording is not fixed here.
  const struct {
    const char* blamed;
    std::function<void(const std::filesystem::path&)> damage;
    const char* start;  // of the refusal
  } cases[] = {
      {"00000001.study", [](const std::filesystem::path& file) { std::filesystem::remove(file); },
       "The file \""},
      {"00000001.study",
       [](const std::filesystem::path& file) {
         std::filesystem::remove(file);
         // A directory under the file's name exists but cannot be read as a file, which leads to
         // another refusal than a missing one.
         std::filesystem::create_directory(file);
       },
       "Cannot read the file \""},
      {"00000001.beats",
       [](const std::filesystem::path& file) {
         // Cutting the last 7 bytes leaves the file present but incomplete.
         std::filesystem::resize_file(file, std::filesystem::file_size(file) - 7);
       },
       "The file \""},
      {"STUDIES",
       [](const std::filesystem::path& file) {
         std::ifstream in(file, std::ios::binary);
         std::string studies((std::istreambuf_iterator<char>(in)), {});
         // The tag, its two digits and the next "<" make 16 characters, and the new text is just
         // as long. The entry therefore keeps its size and its XML stays well formed; only the
         // channel count changes.
         studies.replace(studies.find("<ECGChannels>13<"), 16, "<ECGChannels>20<");
         std::ofstream(file, std::ios::binary) << studies;
       },
       "TVclErgoDatabase : el estudio 1"},
  };
  setSetting("language/application", "en");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blamed);
    // Starting from an empty folder removes the previous damage and makes storeStudy give number 1
    // again, on which the file names above depend.
    std::filesystem::remove_all(dataFolder());
    ASSERT_EQ(storeStudy(), 1);
    const std::filesystem::path blamed = dataFolder() / c.blamed;
    c.damage(blamed);
    createProgramForms();
    std::string thrown;
    try {
      // The study is first opened directly, to obtain the refusal as thrown. If nothing is thrown,
      // `thrown` stays empty and the check on its beginning fails.
      ergoDatabase->openStudy(1);
    } catch (const std::exception& error) {
      thrown = error.what();
    }
    EXPECT_TRUE(thrown.starts_with(c.start)) << thrown;
    QStringList messages;
    MainForm->showMessage = [&](const QString& text) { messages << text; };
    MainForm->openStoredStudy(1);
    // Decides which sentence is expected: a refusal that already holds the path gets the short
    // one, any other the one that adds the path. Either way the path appears once in the message.
    const bool named = thrown.find(blamed.string()) != std::string::npos;
    EXPECT_EQ(messages.join("|").toStdString(),
              (named ? "Study 1 could not be opened:"
                     : "Study 1 could not be opened because of the file \"" + blamed.string() + "\":") +
                  "\n\n" + thrown);
    EXPECT_EQ(messages.join("|").count(QString::fromStdString(blamed.string())), 1);
    EXPECT_EQ(MainForm->activeStudyWindow(), nullptr);
    // Lets go of the data folder before the next case deletes it.
    destroyProgramForms();
  }
}

// Another program holds the data folder: the refusal is in the user's language.
TEST_F(ProgramFixture, ADataFolderInUseIsRefusedInTheUsersLanguage) {
  setSetting("language/application", "en");
  // No study is stored in this test, so the folder has to be made first for flock to have
  // something to lock.
  std::filesystem::create_directories(dataFolder());
  QProcess holder;
  // One process (no fork), so that killing it lets the folder go.
  const QString folder = QString::fromStdString(dataFolder().string());
  // The shell prints "held" only after flock has the lock, so waiting for output makes sure the
  // folder is taken before the program starts. The exec turns the shell into sleep, which keeps
  // the lock for up to 60 seconds.
  holder.start("flock", {"-F", folder, "sh", "-c", "echo held; exec sleep 60"});
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  try {
    createProgramForms();
    // Reached only if the start did not throw, which here is the failure.
    ADD_FAILURE() << "the program started";
  } catch (const std::exception& error) {
    EXPECT_EQ(error.what(), "The database is in use by another program (\"" + dataFolder().string() + "\")");
  }
  // The lock goes with the process, and waiting for its end makes sure the folder is free when the
  // test finishes.
  holder.kill();
  holder.waitForFinished();
}
