/*
 * Runs the main window: it creates the database, shows studies in sub-windows and turns menu
 * actions into work on the active one. A stored study goes through openStoredStudy and a fresh
 * recording through finishRecordedStudy; both end in openStudyWindow, which hands the study to a
 * TFormStudy. updateActions derives the enabled and checked states from the active sub-window, so
 * it has to run after a window or view changes. ClassificationProgress shows a floating panel
 * while a study loads. The study windows must be gone before the database is deleted, which the
 * destructor ensures.
 */
#include "TMainForm.h"

#include "MachineLink.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QStringList>
#include <QTimer>
#include <cmath>
#include <filesystem>

#include "AfterTestProcessing.h"
#include "BeatTypeLabels.h"
#include "BusyCursor.h"
#include "ErgoError.h"
#include "FormIcons.h"
#include "IBeatClassificatorObserver.h"
#include "IniSettings.h"
#include "ModalResult.h"
#include "PredictedHeartRates.h"
#include "ProgramLanguage.h"
#include "QtText.h"
#include "StudyFileError.h"
#include "TAboutBox.h"
#include "TErgoManager.h"
#include "TErgoStudy.h"
#include "TFormAuxConfig.h"
#include "TFormColorCodeConfig.h"
#include "TFormControllerConfig.h"
#include "TFormFilterConfig.h"
#include "TFormImport.h"
#include "TFormInstitutionDataConfig.h"
#include "TFormLanguageConfig.h"
#include "TFormOpenStudy.h"
#include "TFormProtocolEdit.h"
#include "TFormSTCalcConfig.h"
#include "TFormSession.h"
#include "TFormSourceConfig.h"
#include "TFormStudy.h"
#include "TFormStudyData.h"
#include "TFormStudyOrganizer.h"
#include "TFormWorkingUnitsConfig.h"
#include "TFrameStudyView.h"
#include "TVclErgoDatabase.h"
#include "TextFormat.h"
#include "Translation.h"
#include "WorkstationLocale.h"
#include "ui_TMainForm.h"

using i18n::_;

// Set by createProgramForms after the constructor has returned, so it is still null while the main
// window builds itself.
TMainForm* MainForm = nullptr;

namespace {

// The view of the study window that each view action toggles.
const std::pair<const char*, const char*> viewActions[] = {{"ShowECG", "ecg"},
                                                           {"ShowData", "data"},
                                                           {"ShowAverages", "averages"},
                                                           {"ShowConclusion", "conclusion"},
                                                           {"ShowReport", "report"},
                                                           {"ShowCompressedECG", "compressedEcg"},
                                                           {"ShowClassification", "classification"},
                                                           {"ShowArrhythmia", "arrhythmia"},
                                                           {"ShowTables", "tables"},
                                                           {"ShowGraphics", "graphics"},
                                                           {"ShowEvents", "events"}};

// Menu entries with captions of their own run these actions.
const std::pair<const char*, const char*> menuEntries[] = {{"FileStudyDataItem", "StudyData"},
                                                           {"Protocolos1", "ConfigProtocols"},
                                                           {"ClculodeparmetrosST2", "ConfigWorkingUnits"},
                                                           {"Parmetrosdeanlisis1", "ConfigAnalysis"},
                                                           {"Datosinstitucionales1", "ConfigInstitutionData"},
                                                           {"Origendelagrabacin1", "ConfigRecordingSource"},
                                                           {"Equipodeergometra1", "ConfigController"},
                                                           {"GananciadelECG1", "ConfigECGGain"},
                                                           {"FiltrosdeECG1", "ConfigFilter"},
                                                           {"ClculodeparmetrosST1", "ConfigSTCalc"},
                                                           {"Coloresdelatidos1", "ConfigColorCode"}};

// The six reference-table entries, by tag.
const char* const referenceEntries[] = {"Convenios1",          "Responsables1",          "Solicitantes1",
                                        "Indicacionesmotivo1", "Medicaciontratamiento1", "Observaciones1"};

// Uses find because the study is const and operator[] would insert the key; a missing key reads as
// an empty string.
std::string attribute(const TErgoStudy& study, const char* key) {
  const auto found = study.properties.find(key);
  return found == study.properties.end() ? std::string() : found->second;
}

}  // namespace

// The steps depend on each other: the widgets exist before they are wired, the database before
// FormCreate reads the language from it, and the hidden actions are set before wireMenuEntries
// copies their state to the menu entries.
TMainForm::TMainForm(QWidget* owner) : QMainWindow(owner), ui(std::make_unique<Ui::TMainForm>()) {
  useFormIcons();
  ui->setupUi(this);
  setCentralWidget(ui->mdiArea);
  ui->mdiArea->setBackground(palette().brush(QPalette::Dark));
  setWindowTitle(QStringLiteral("Ondrelix ECG"));
  setWindowIcon(QIcon(QStringLiteral(":/icons/ondrelix-ecg.svg")));
  // The language before the database, so that a refusal of the data folder is in it.
  const IniSettings settings(TVclErgoDatabase::defaultSettingsFile());
  // Read straight from the settings file because no database object exists yet. A missing value
  // becomes an empty string, which makes applicationLanguage fall back to the desktop language.
  // FormCreate repeats the choice later through the database.
  i18n::setLanguage(
      applicationLanguage(settings.read("Config", "language/application").value_or(""), QLocale::system()));
  auto* database = new TVclErgoDatabase();
  ergoDatabase = database;
  // The database's notes (files set aside or read around, a folder that cannot be written)
  // are told once, in one box, when the event loop next runs: by then the language is chosen.
  const auto tellNotes = [this, database] {
    QStringList texts;
    for (const std::string& text : database->takeNewNotes()) texts << qs(text);
    if (!texts.isEmpty()) showAttention(texts.join(QStringLiteral("\n\n")));
  };
  // Several notes may queue several calls; the first takes all that are waiting, and the later
  // ones find an empty list and show nothing. Passing this as the timer's context drops a pending
  // call when the window is destroyed.
  database->setNoteListener([this, tellNotes] { QTimer::singleShot(0, this, tellNotes); });
  // The notes gathered while the database was being constructed came before the listener was set,
  // so they need a call of their own. It cannot be direct, because showAttention is assigned only
  // further down.
  QTimer::singleShot(0, this, tellNotes);

  // The protocols, the exercise machine and the working units stay reachable: without them
  // no stress test could be set up.
  for (const char* name : {"ShowGraphics", "ShowEvents", "ShowTables", "ShowClassification",
                           "ShowCompressedECG", "ShowArrhythmia"})
    action(name)->setVisible(false);
  for (const char* name :
       {"StudyUpdateResults", "StudyReprocess", "ActionNextView", "ActionPreviousView", "ActionShowToolbar",
        "ConfigCapture", "ConfigAnalysis", "ConfigECGGain", "ConfigAutoUpdateResults"})
    action(name)->setVisible(false);
  ui->HelpIndex->setEnabled(false);

  // A child of the main window outside any layout, so that it can float above the study windows;
  // showPanel therefore has to place and raise it by hand.
  panelClassificationProgress = new QFrame(this);
  panelClassificationProgress->setObjectName(QStringLiteral("panelClassificationProgress"));
  panelClassificationProgress->setFrameShape(QFrame::Panel);
  panelClassificationProgress->setFrameShadow(QFrame::Raised);
  panelClassificationProgress->setAutoFillBackground(true);
  panelClassificationProgress->resize(185, 49);
  lbClassificationStage = new QLabel(qs(_("Clasificando...")), panelClassificationProgress);
  lbClassificationStage->setGeometry(8, 4, 169, 18);
  progressClassification = new QProgressBar(panelClassificationProgress);
  progressClassification->setGeometry(8, 26, 169, 16);
  // Matches the percentages that showProgress receives.
  progressClassification->setRange(0, 100);
  progressClassification->setTextVisible(false);
  panelClassificationProgress->hide();

  // The program's name, not the title the active study window gives the main window.
  showMessage = [this](const QString& text) {
    QMessageBox::information(this, QStringLiteral("Ondrelix ECG"), text);
  };
  showAttention = [this](const QString& text) { QMessageBox::information(this, qs(_("Atención")), text); };
  // Escape or closing the box counts as Cancel, so only an explicit OK returns true.
  askOkCancel = [this](const QString& text) {
    return QMessageBox::question(this, qs(_("Atención")), text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
  };
  runSession = [](TFormSession& session) { session.exec(); };
  // Both files are looked for beside the executable, whatever the current working directory is.
  demoRecording = QCoreApplication::applicationDirPath().toStdString() + "/demo.ecg";
  helpFile = QCoreApplication::applicationDirPath().toStdString() + "/OndrelixECG.pdf";
  wireMenuEntries();
  wireActions();
  FormCreate();
  updateActions();
}

// Disconnecting first keeps the deletions below from calling updateActions on a window that is
// being taken apart: both subWindowActivated and each sub-window's destroyed signal lead there.
TMainForm::~TMainForm() {
  // Study windows still open (or closed and not yet deleted) close their studies before the
  // database goes.
  ui->mdiArea->disconnect(this);
  for (QMdiSubWindow* window : ui->mdiArea->findChildren<QMdiSubWindow*>()) {
    window->disconnect(this);
    delete window;
  }
  delete ergoDatabase;
  ergoDatabase = nullptr;
}

// Finds an action by its object name and gives null when there is none. The callers use the result
// unchecked, so the names in the tables and lists above must match the form file exactly.
QAction* TMainForm::action(const char* name) const {
  return findChild<QAction*>(QLatin1String(name));
}

// Applies the language held by the database and then sets the texts again, because setupUi ran
// before any language was chosen.
void TMainForm::FormCreate() {
  applyLanguageSetting();
  ui->retranslateUi(this);
  setWindowTitle(QStringLiteral("Ondrelix ECG"));
  setStartupLabels();
}

// Called at startup and again after the language dialog, so a setting that has been emptied
// returns to the desktop language at once.
void TMainForm::applyLanguageSetting() {
  i18n::setLanguage(
      applicationLanguage(ergoDatabase->getConfigString("language/application"), QLocale::system()));
}

void TMainForm::wireMenuEntries() {
  for (const auto& [entryName, targetName] : menuEntries) {
    QAction* entry = action(entryName);
    QAction* target = action(targetName);
    // Copies state in one direction, from the action to its menu entry, so the entry's own changes
    // cannot loop back. The entry keeps its own caption.
    const auto follow = [entry, target] {
      entry->setVisible(target->isVisible());
      entry->setEnabled(target->isEnabled());
      entry->setStatusTip(target->statusTip());
    };
    // The changed signal tells only of later changes, so the present state is copied once here.
    // This is how the entry for ConfigAnalysis, an action hidden in the constructor, becomes
    // hidden too.
    follow();
    connect(target, &QAction::changed, entry, follow);
    // Triggering the action, rather than calling its handler, gives the menu entry and the action
    // one path, and a disabled action stays without effect.
    connect(entry, &QAction::triggered, target, &QAction::trigger);
  }
  for (int tag = 0; tag < 6; ++tag)
    connect(action(referenceEntries[tag]), &QAction::triggered, this, [this, tag] { Convenios1Click(tag); });
}

void TMainForm::wireActions() {
  // The window is the context of the connections, so they end with it.
  const auto on = [this](QAction* act, auto handler) { connect(act, &QAction::triggered, this, handler); };
  on(ui->FileNew, [this] { FileNewExecute(); });
  on(ui->FileOpen, [this] { FileOpenExecute(); });
  on(ui->FileClose, [this] { FileCloseExecute(); });
  on(ui->FileSaveReport, [this] { FileSaveReportExecute(); });
  on(ui->FilePrintReport, [this] { FilePrintReportExecute(); });
  on(ui->FileExit, [this] { close(); });
  // The handlers read the dialog globals when the action is triggered. That matters because
  // createProgramForms creates those dialogs after this constructor has finished.
  on(ui->FileOrganizer, [] { showModal(*FormStudyOrganizer); });
  on(ui->StudyData, [this] { StudyDataExecute(false); });
  on(ui->RiskFactor, [this] { StudyDataExecute(true); });
  on(ui->FileCopyAndLoad, [] { FormImport->execute(); });
  on(ui->ConfigInstitutionData, [] { showModal(*FormInstitutionDataConfig); });
  on(ui->ConfigRecordingSource, [] { showModal(*FormSourceConfig); });
  on(ui->ConfigFilter, [] { showModal(*FormFilterConfig); });
  on(ui->ConfigSTCalc, [] { showModal(*FormSTCalcConfig); });
  on(ui->ConfigColorCode, [this] { ConfigColorCodeExecute(); });
  on(ui->ConfigLanguage, [this] { ConfigLanguageExecute(); });
  on(ui->ConfigProtocols, [] { showModal(*FormProtocolEdit); });
  on(ui->ConfigController, [] { showModal(*FormControllerConfig); });
  on(ui->ConfigWorkingUnits, [] { showModal(*FormWorkingUnitsConfig); });
  on(ui->HelpAbout, [] { showModal(*AboutBox); });
  on(ui->WindowTileHorizontal1, [this] { tileHorizontally(); });
  on(ui->HelpContents, [this] { HelpContentsExecute(); });
  for (const auto& [actionName, viewName] : viewActions) {
    QAction* act = action(actionName);
    // A named copy for the lambda to keep, since the structured binding lasts only for this pass
    // of the loop.
    const std::string view = viewName;
    on(act, [this, view] { toggleView(view); });
  }
  connect(ui->mdiArea, &QMdiArea::subWindowActivated, this, [this] { updateActions(); });
}

// Null when no sub-window is active or when the active one holds something other than a
// TFormStudy; callers must check.
TFormStudy* TMainForm::activeStudyWindow() const {
  QMdiSubWindow* window = ui->mdiArea->activeSubWindow();
  return window ? qobject_cast<TFormStudy*>(window->widget()) : nullptr;
}

// Looks a study up by its id among the open sub-windows. FileOpenExecute relies on it to avoid a
// second window on the same study, and the error path of openStoredStudy to learn whether a window
// has taken the study over.
QMdiSubWindow* TMainForm::studyWindow(int studyId) const {
  for (QMdiSubWindow* window : ui->mdiArea->subWindowList()) {
    auto* form = qobject_cast<TFormStudy*>(window->widget());
    if (form && form->study->id == studyId) return window;
  }
  return nullptr;
}

bool TMainForm::isStudyShown(int studyId) const {
  return studyWindow(studyId) != nullptr;
}

void TMainForm::updateActions() {
  TFormStudy* form = activeStudyWindow();
  const bool active = form != nullptr;
  for (const char* name : {"FileClose", "FileSaveReport", "FilePrintReport", "StudyData", "RiskFactor"})
    action(name)->setEnabled(active);
  for (const auto& [actionName, viewName] : viewActions) {
    QAction* act = action(actionName);
    act->setEnabled(active);
    // setChecked does not emit triggered, so updating the check marks does not call toggleView
    // again.
    act->setChecked(active && form->isViewVisible(viewName));
  }
}

// Hiding a view and showing one other than the report happen directly. The report first asks about
// an unsaved conclusion and then needs an analysed study; a cancelled question skips the analysis
// and the view alike.
void TMainForm::toggleView(const std::string& name) {
  TFormStudy* form = activeStudyWindow();
  if (!form) return updateActions();
  if (form->isViewVisible(name)) {
    form->hideView(name);
  } else if (name != "report") {
    form->showView(name);
  } else if (form->askToSaveConclusion() != TFormStudy::ConclusionAnswer::cancelled) {
    if (!form->study->analysed) analyzeStudy(*form->study);
    form->showView(name);
  }
  // Needed after a cancel as well: the click has already flipped the checkable action, and this
  // sets it back to what the window really shows.
  updateActions();
}

// Brings the report up to date before running a command on it. A hidden report is shown; a visible
// one is refreshed only when the study had to be analysed or the conclusion was just saved. With
// an analysed study and no newly saved conclusion, the visible report is used as it is.
void TMainForm::reportAction(const std::string& command) {
  TFormStudy* form = activeStudyWindow();
  if (!form) return;
  const TFormStudy::ConclusionAnswer answer = form->askToSaveConclusion();
  if (answer == TFormStudy::ConclusionAnswer::cancelled) return;
  // Remembered before analyzeStudy runs, because the test further down must still know that the
  // visible report was older than the analysis.
  const bool stale = !form->study->analysed;
  if (stale) analyzeStudy(*form->study);
  if (!form->isViewVisible("report")) {
    form->showView("report");
    updateActions();
  } else if (stale || answer == TFormStudy::ConclusionAnswer::saved) {
    form->view("report")->refreshView();
  }
  form->reportCommand(command);
}

void TMainForm::FileSaveReportExecute() {
  reportAction("saveReport");
}

void TMainForm::FilePrintReportExecute() {
  reportAction("printReport");
}

// Goes through close() so that the window can refuse.
void TMainForm::FileCloseExecute() {
  if (QMdiSubWindow* window = ui->mdiArea->activeSubWindow()) window->close();
}

// The value is cut, not rounded: 99.9 shows as 99, and the bar is full only at 100. A stage
// without a text of its own is shown under the name it arrives with.
void TMainForm::showProgress(const std::string& stage, double percent) {
  progressClassification->setValue(static_cast<int>(std::trunc(percent)));
  // repaint draws at once; update would wait for the event loop, which gets control back only
  // after the loading call ends.
  progressClassification->repaint();
  if (stage == "sorting")
    lbClassificationStage->setText(qs(_("Clasificando...")));
  else if (stage == "merge")
    lbClassificationStage->setText(qs(_("Agrupando morfolog?as...")));
  else if (stage == "classes")
    lbClassificationStage->setText(qs(_("Creando clases...")));
  else if (stage == "labeling")
    lbClassificationStage->setText(qs(_("Etiquetando latidos...")));
  else
    lbClassificationStage->setText(qs(stage));
  lbClassificationStage->repaint();
}

TMainForm::ClassificationProgress::ClassificationProgress(TMainForm& form) : form(form) {}

// Hiding the panel in the destructor covers the normal end and an exception alike. Keep the object
// in a scope that closes before any message box or study window opens, as both callers do.
TMainForm::ClassificationProgress::~ClassificationProgress() {
  form.panelClassificationProgress->hide();
}

void TMainForm::ClassificationProgress::showPanel() {
  QFrame* panel = form.panelClassificationProgress;
  // Centred by whole-number division: a form 1000 wide puts the 185 wide panel at x = 407.
  panel->move((form.width() - panel->width()) / 2, (form.height() - panel->height()) / 2);
  form.lbClassificationStage->setText(qs(_("Clasificando...")));
  form.progressClassification->setValue(0);
  panel->show();
  panel->raise();
  panel->repaint();
}

void TMainForm::ClassificationProgress::onProgress(TBeatClassificator*, const std::string& stage,
                                                   double percent) {
  // The panel appears with the first progress call, so a study that opens without reporting
  // progress never makes it flash.
  if (form.panelClassificationProgress->isHidden()) showPanel();
  form.showProgress(stage, percent);
}

void TMainForm::analyzeStudy(TErgoStudy& study) {
  BusyCursor busy;
  study.analyze(nullptr);
}

QString TMainForm::studyWindowTitle(const TErgoStudy& study) {
  int year = 0, month = 0, day = 0;
  // Only the first eight characters count: "20240315093000" gives 2024, 3 and 15. Text that does
  // not start with digits leaves the zeros, and the title then ends after the dash.
  std::sscanf(study.studyDateTime.c_str(), "%4d%2d%2d", &year, &month, &day);
  const QDate date(year, month, day);  // an invalid date shows as none
  const std::string name = attribute(study, "patient/name");
  const std::string surname = attribute(study, "patient/surname");
  return qs(_("Estudio") + ": " + name + " " + surname + " - ") + date.toString(workstationShortDateFormat());
}

// The form is created without a parent and passes to the sub-window in addSubWindow. If this
// throws, the caller has to close the study, as both callers do.
TFormStudy* TMainForm::openStudyWindow(TErgoStudy* study) {
  BusyCursor busy;
  auto* form = new TFormStudy(nullptr, study);
  form->setWindowTitle(studyWindowTitle(*study));
  QMdiSubWindow* window = ui->mdiArea->addSubWindow(form);
  // Closing then deletes the sub-window together with its form, and the destroyed signal connected
  // below refreshes the actions once it is gone.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowIcon(windowIcon());
  connect(window, &QObject::destroyed, this, [this] { updateActions(); });
  window->showMaximized();
  ui->mdiArea->setActiveSubWindow(window);
  updateActions();
  return form;
}

void TMainForm::FileOpenExecute() {
  // A study open in a window brings that window to the front; one open without a window
  // already has another owner and is refused.
  const auto openElsewhere = [this](int id) { return ergoDatabase->isStudyOpen(id) && !isStudyShown(id); };
  if (FormOpenStudy->choose(openElsewhere) != mrOk) return;
  const int id = FormOpenStudy->selectedStudyId;
  if (QMdiSubWindow* window = studyWindow(id)) {
    // Activating alone would leave a minimised window minimised.
    if (window->isMinimized()) window->showNormal();
    ui->mdiArea->setActiveSubWindow(window);
    return;
  }
  openStoredStudy(id);
}

// Opens the study, shows it and only then tells the note, so the message appears over the finished
// window. Failures end in a message here and do not reach the caller.
void TMainForm::openStoredStudy(int id) {
  TErgoStudy* study = nullptr;
  try {
    std::string note;
    {
      ClassificationProgress progress(*this);
      study = openStudyForReview(*ergoDatabase, id, &progress, note);
    }
    // A null result means that there is no such study; it is told apart from an opening that
    // failed with an exception.
    if (!study) {
      showMessage(qs(_("Error al abrir estudio: ") + _("el estudio no existe")));
      return;
    }
    openStudyWindow(study);
    if (!note.empty()) showMessage(qs(note));
  } catch (const std::exception& error) {
    // The study is still null when opening itself threw, so there is nothing to close. Once a
    // sub-window shows it, the form closes it, and closing it here too would do so twice.
    if (study && !isStudyShown(study->id)) ergoDatabase->closeStudy(study);
    // A refusal because of one file says which, in the user's language, before the thrown text,
    // unless that text names it already.
    const auto* fileError = dynamic_cast<const StudyFileError*>(&error);
    const std::string number = text::formatInt(id);
    // Three openings are possible. A StudyFileError whose text already contains the path gets only
    // the study number, one whose text lacks it gets number and path, and any other exception
    // keeps this general opening. The exception's text follows in each case.
    std::string reason = _("Error al abrir estudio: ");
    if (fileError &&
        std::string_view(error.what()).find(fileError->file().string()) != std::string_view::npos)
      reason = i18n::substitute(_("No se pudo abrir el estudio %s:"), {number}) + "\n\n";
    else if (fileError)
      reason = i18n::substitute(_("No se pudo abrir el estudio %s por el archivo \"%s\":"),
                                {number, fileError->file().string()}) +
               "\n\n";
    showMessage(qs(reason + error.what()));
  }
}

// Unlike openStoredStudy, this lets errors out to the caller. After processing, only the reopened
// study is used, not the pointer passed in.
TFormStudy* TMainForm::finishRecordedStudy(TErgoStudy* study) {
  TErgoStudy* reopened = nullptr;
  {
    ClassificationProgress progress(*this);
    reopened = processRecordedStudy(*ergoDatabase, study, &progress);
  }
  if (!reopened) throw ErgoError(_("El estudio grabado no pudo abrirse nuevamente"));
  try {
    return openStudyWindow(reopened);
  } catch (...) {
    // The window did not come up to take charge of the study, so it is closed before the exception
    // goes on.
    ergoDatabase->closeStudy(reopened);
    throw;
  }
}

// Copies the study into the shared dialog, lets the user edit it, and copies the result back only
// on OK. The dialog lives for the whole run, so every field has to be filled here or it would show
// values from an earlier use. A cancel returns before any edited value reaches the study.
void TMainForm::StudyDataExecute(bool riskPage) {
  TFormStudy* form = activeStudyWindow();
  if (!form) return;
  TErgoStudy& study = *form->study;
  TFormStudyData& dialog = *FormStudyData;
  dialog.setActivePage(riskPage ? TFormStudyData::Page::Risks : TFormStudyData::Page::Data);
  dialog.newStudyMode = false;
  StudyRecord& record = dialog.studyRecord;
  record.id = study.id;
  record.patientId = study.patientId;
  // operator[] creates a missing key with an empty value, so a study lacking an entry clears the
  // dialog's field instead of leaving the old one.
  const auto set = [&study](auto& field, const char* key) { field = study.properties[key]; };
  set(record.patientAge, "patient/age");
  set(record.patientWeight, "patient/weight");
  set(record.patientHeight, "patient/height");
  set(record.patientTrainingZoneMax, "patient/trainingZoneMax");
  set(record.patientTrainingZoneSubMax, "patient/trainingZoneSubMax");
  set(record.institutionName, "institutionName");
  set(record.doctorName, "doctorName");
  set(record.referringDoctorName, "referringDoctorName");
  set(record.treatment, "treatment");
  set(record.indication, "indication");
  set(record.comments, "comments");
  record.recordingDateTime = study.recordingDateTime;
  record.studyDateTime = study.studyDateTime;
  // What the dialog shows: the patient the study opened with.
  PatientRecord& own = dialog.studyPatient;
  own.id = study.patientId;
  set(own.name, "patient/name");
  set(own.surname, "patient/surname");
  set(own.gender, "patient/gender");
  set(own.birthDate, "patient/birthDate");
  set(own.personID, "patient/personID");
  set(own.hospitalID, "patient/hospitalID");
  set(own.socialSecurity, "patient/socialSecurity");
  set(own.address, "patient/address");
  set(own.city, "patient/city");
  set(own.state, "patient/state");
  set(own.phoneNumber, "patient/phoneNumber");
  dialog.setRiskFactors(study.riskFactors);
  if (showModal(dialog) != mrOk) return;

  dialog.getRiskFactors(study.riskFactors);
  study.patientId = record.patientId;
  // A processed study's predicted rates follow changed training zones.
  const bool zonesChanged =
      study.properties["patient/trainingZoneMax"] != record.patientTrainingZoneMax.str() ||
      study.properties["patient/trainingZoneSubMax"] != record.patientTrainingZoneSubMax.str();
  const auto put = [&study](const auto& field, const char* key) {
    study.properties[key] = std::string(field);
  };
  put(record.patientAge, "patient/age");
  put(record.patientWeight, "patient/weight");
  put(record.patientHeight, "patient/height");
  // zonesChanged had to be worked out before this line and the next overwrite the stored zones;
  // afterwards both sides would be equal.
  put(record.patientTrainingZoneMax, "patient/trainingZoneMax");
  put(record.patientTrainingZoneSubMax, "patient/trainingZoneSubMax");
  put(record.institutionName, "institutionName");
  put(record.doctorName, "doctorName");
  put(record.referringDoctorName, "referringDoctorName");
  put(record.treatment, "treatment");
  put(record.indication, "indication");
  put(record.comments, "comments");
  study.recordingDateTime = std::string(record.recordingDateTime);
  study.studyDateTime = std::string(record.studyDateTime);
  // The values come back from patientRecord, not from studyPatient, which was filled above only
  // for display.
  const PatientRecord& patient = dialog.patientRecord;
  put(patient.name, "patient/name");
  put(patient.surname, "patient/surname");
  put(patient.gender, "patient/gender");
  put(patient.birthDate, "patient/birthDate");
  put(patient.personID, "patient/personID");
  put(patient.hospitalID, "patient/hospitalID");
  put(patient.socialSecurity, "patient/socialSecurity");
  put(patient.address, "patient/address");
  put(patient.city, "patient/city");
  put(patient.state, "patient/state");
  put(patient.phoneNumber, "patient/phoneNumber");
  // Placed after the copies so that the study already holds the new zones. Studies in another
  // state keep their rates.
  if (zonesChanged && study.status == TErgoStudy::processedStudy) setPredictedHeartRates(study);
  // A study whose patient is missing from the list gets its record back under its number;
  // the save then fills it.
  PatientRecord listed;
  if (!ergoDatabase->findPatient(study.id, listed)) {
    PatientRecord restored = patient;
    restored.id = study.id;
    ergoDatabase->insertPatient(restored);
  }
  ergoDatabase->saveStudy(study);
  // The name, surname or study date in the title may have changed.
  form->setWindowTitle(studyWindowTitle(study));
  // The report on screen shows the corrected data.
  if (form->isViewVisible("report")) form->view("report")->refreshView();
}

void TMainForm::ConfigColorCodeExecute() {
  // Built for each use, unlike the dialogs kept in globals; the function lets it ask whether a
  // study is open in a window.
  TFormColorCodeConfig dialog(nullptr, [this](int studyId) { return isStudyShown(studyId); });
  showModal(dialog);
}

void TMainForm::ConfigLanguageExecute() {
  showModal(*FormLanguageConfig);
  applyLanguageSetting();
  ui->retranslateUi(this);
  // retranslateUi writes the form's own texts again, so the program name is set after it, as in
  // FormCreate.
  setWindowTitle(QStringLiteral("Ondrelix ECG"));
  update();
}

// The lists stand in the same order as referenceEntries: tag 0 edits planTable and tag 5
// commentsTable. A new entry must take the same position in both and widen the range check.
void TMainForm::Convenios1Click(int tag) {
  std::vector<std::string>* const lists[] = {&ergoDatabase->planTable,       &ergoDatabase->doctorsTable,
                                             &ergoDatabase->refersTable,     &ergoDatabase->treatmentTable,
                                             &ergoDatabase->medicationTable, &ergoDatabase->commentsTable};
  if (tag < 0 || tag > 5) return;
  // Drops the shortcut marker, so "&Abc" becomes "Abc" in the editor's title.
  const QString title = action(referenceEntries[tag])->text().remove(QLatin1Char('&'));
  TFormAuxConfig editor(this, title, lists[tag]);
  if (showModal(editor) == mrOk) ergoDatabase->saveAuxTables();
}

// Stacks the visible, unminimised windows in full-width rows; with none, the loop does not run.
void TMainForm::tileHorizontally() {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* window : ui->mdiArea->subWindowList())
    if (window->isVisible() && !window->isMinimized()) windows << window;
  const QRect area = ui->mdiArea->viewport()->rect();
  const int count = static_cast<int>(windows.size());
  for (int i = 0; i < count; ++i) {
    const int top = area.height() * i / count;
    windows[i]->showNormal();
    // Each height is the next row's top minus this one's, so rounding leaves no gap: three windows
    // in 700 pixels start at 0, 233 and 466 and are 233, 233 and 234 high.
    windows[i]->setGeometry(0, top, area.width(), area.height() * (i + 1) / count - top);
  }
}

// Closes the study windows one by one and stops at the first that refuses. Those closed before it
// stay closed, and the program goes on.
void TMainForm::closeEvent(QCloseEvent* event) {
  for (QMdiSubWindow* window : ui->mdiArea->subWindowList()) {
    if (!window->close()) {
      event->ignore();
      return;
    }
  }
  // Done only after every window has agreed to close, because a refused exit must leave the
  // machine as it was.
  releaseMachine();  // the program does not end while it holds the machine's port
  event->accept();
}
