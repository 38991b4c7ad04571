// Set-up, showing, pages, the study start and the reference lists of the study-data dialog.
#include "TFormStudyData.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTableWidget>

#include <iterator>
#include <string>

#include "CatalogueTranslator.h"
#include "DateKeyFilter.h"
#include "DecimalKeyFilter.h"
#include "ModalResult.h"
#include "PatientSex.h"
#include "QtText.h"
#include "RecordText.h"
#include "ShortDate.h"
#include "TErgoDatabase.h"
#include "TFormAuxConfig.h"
#include "Translation.h"
#include "TypedDataGuard.h"
#include "WorkstationLocale.h"
#include "ui_TFormStudyData.h"

// Null until an instance is assigned to it.
TFormStudyData* FormStudyData = nullptr;

TFormStudyData::TFormStudyData(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TFormStudyData>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  for (QDateEdit* edit : {ui->dtBirthDate, ui->DTPRecordDate}) DateKeyFilter::install(edit);
  ui->gbTrainingZone->hide();
  ui->DTPRecordDate->hide();
  ui->DTPRecordTime->hide();
  ui->lbBirthDateUnread->hide();
  ui->lbHeightOutOfRange->hide();
  ui->lbHeightOutOfRange->setStyleSheet(QStringLiteral("color: #b00000"));

  // The items go in untranslated; retranslateUi() later replaces their texts by index, so the
  // combo must keep the order of patientsex::items.
  for (const char* item : patientsex::items) ui->cbGender->addItem(QString::fromUtf8(item));
  // No field takes more than a save keeps in the patient record.
  const std::pair<QLineEdit*, size_t> keptLengths[] = {{ui->edName, patientkept::name},
                                                       {ui->edSurname, patientkept::surname},
                                                       {ui->cbGender->lineEdit(), patientkept::gender},
                                                       {ui->edPersonID, patientkept::personID},
                                                       {ui->edHospitalID, patientkept::hospitalID},
                                                       {ui->edSocialSecurity, patientkept::socialSecurity},
                                                       {ui->edPhoneNumber, patientkept::phoneNumber},
                                                       {ui->edAddress, patientkept::address},
                                                       {ui->edState, patientkept::state},
                                                       {ui->edCity, patientkept::city}};
  // The gender entry is the combo's own line edit, which exists only while the combo is editable,
  // so the form has to keep it editable.
  for (const auto& [edit, length] : keptLengths) edit->setMaxLength(static_cast<int>(length));
  DecimalKeyFilter::install(ui->edPatientWeight);
  DecimalKeyFilter::install(ui->edPatientHeight);
  // QPlainTextEdit has no maximum length of its own, so the memos are cut back after each change.
  for (QPlainTextEdit* memo : {ui->memoIndication, ui->memoTreatment, ui->memoComments})
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { limitMemo(memo); });

  // Has to come before retranslateUi() at the end of the constructor, which writes into cbRisks, a
  // null pointer at first, and fills the risk rows.
  setUpRiskList();
  new TypedDataGuard(this);

  connect(ui->btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
  connect(ui->btPrev, &QPushButton::clicked, this, [this] { btPrevClick(); });
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Fires only when the page really changes; code that may set the page already shown must call
  // the enter method itself, as FormShow() does.
  connect(ui->PageControl1, &QStackedWidget::currentChanged, this, [this] {
    if (activePage() == Page::Data)
      tsDataEnter();
    else
      tsRisksEnter();
  });
  connect(ui->edPatientWeight, &QLineEdit::editingFinished, this, [this] { edPatientWeightExit(); });
  connect(ui->edPatientHeight, &QLineEdit::editingFinished, this, [this] { edPatientWeightExit(); });
  connect(ui->edPatientAge, &QLineEdit::textChanged, this, [this] { edPatientAgeChange(); });
  connect(ui->cbGender, &QComboBox::currentIndexChanged, this, [this] { edPatientAgeChange(); });
  // dateChanged also fires when code sets the date, so a date that is not the user's choice has to
  // be set with the signals blocked.
  connect(ui->dtBirthDate, &QDateEdit::dateChanged, this, [this] { dtBirthDateExit(); });
  // The number is the index into the targets table of sbPlanClick(); the two tables must stay in
  // step.
  const std::pair<QToolButton*, int> listButtons[] = {{ui->sbPlan, 0},       {ui->SpeedButton1, 1},
                                                      {ui->SpeedButton2, 2}, {ui->SpeedButton4, 3},
                                                      {ui->SpeedButton5, 4}, {ui->SpeedButton6, 5}};
  for (const auto& [button, tag] : listButtons)
    connect(button, &QToolButton::clicked, this, [this, tag] { sbPlanClick(tag); });
  connect(ui->SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(ui->SBRecordEdit, &QToolButton::toggled, this, [this] { SBRecordEditClick(); });
  connect(ui->DTPRecordDate, &QDateEdit::dateChanged, this, [this] { DTPRecordDateChange(); });
  connect(ui->DTPRecordTime, &QTimeEdit::timeChanged, this, [this] { DTPRecordDateChange(); });
  retranslateUi();
}

// Defined here, where the Ui class is complete, as the unique_ptr needs the full type to delete
// it.
TFormStudyData::~TFormStudyData() = default;

// Besides the form's fixed texts, this renews those set by code, such as the list items, the risk
// rows and the OK button's caption, which depends on the page and the mode.
void TFormStudyData::retranslateUi() {
  const QString genderText = ui->cbGender->currentText();
  const int genderIndex = ui->cbGender->currentIndex();
  // A gender typed by hand matches no item, or differs from the current one. It is put back after
  // the items are translated, whereas a gender chosen from the list follows the new language.
  const bool genderTyped = genderIndex < 0 || genderText != ui->cbGender->itemText(genderIndex);
  ui->retranslateUi(this);
  for (int item = 0; item < ui->cbGender->count(); ++item)
    ui->cbGender->setItemText(item, qs(i18n::_(patientsex::items[static_cast<size_t>(item)])));
  if (genderTyped) ui->cbGender->setEditText(genderText);
  cbRisks->setItemText(1, qs(i18n::_("Si")));
  cbRisks->setItemText(2, qs(i18n::_("No")));
  edPatientAgeChange();
  fillRiskRows();
  if (activePage() == Page::Data)
    tsDataEnter();
  else
    tsRisksEnter();
}

void TFormStudyData::setActivePage(Page page) {
  ui->PageControl1->setCurrentWidget(page == Page::Data ? ui->tsData : ui->tsRisks);
}

TFormStudyData::Page TFormStudyData::activePage() const {
  return ui->PageControl1->currentWidget() == ui->tsRisks ? Page::Risks : Page::Data;
}

void TFormStudyData::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A restore by the window system must not reload the records over the user's typing.
  if (!event->spontaneous()) FormShow();
}

void TFormStudyData::FormShow() {
  retranslateUi();
  if (ergoDatabase) {
    const std::pair<QComboBox*, const std::vector<std::string>*> lists[] = {
        {ui->cbInstitutionName, &ergoDatabase->planTable},
        {ui->cbDoctorName, &ergoDatabase->doctorsTable},
        {ui->cbReferringDoctorName, &ergoDatabase->refersTable}};
    for (const auto& [box, list] : lists) {
      // clear() also empties the edit text of the combo, so the text is saved and put back around
      // the refill.
      const QString text = box->currentText();
      box->clear();
      for (const std::string& entry : *list) box->addItem(qs(entry));
      box->setEditText(text);
    }
  }
  heartRateBase = 220;

  if (newStudyMode) {
    clearFields();
    studyStart = QDateTime::currentDateTime();
    showStudyStart();
    ui->btPrev->show();
    setActivePage(Page::Data);
    // Needed although setActivePage() comes first: if the data page was already current, no signal
    // is sent and the buttons would keep their former state.
    tsDataEnter();
    // Without the blocker, setting today's date would run dtBirthDateExit() as if the user had
    // picked it.
    const QSignalBlocker blocker(ui->dtBirthDate);
    ui->dtBirthDate->setDate(QDate::currentDate());
  } else {
    // The texts come from the study's own copy of the patient, but the id from the study record,
    // so the result stays tied to the patient the study belongs to.
    patientRecord = studyPatient;
    patientRecord.id = studyRecord.patientId;
    showPatient(patientRecord);
    // The age is the one stored with the study.
    ui->edPatientAge->setText(fromRecord(studyRecord.patientAge));
    showBody(studyRecord);
    ui->cbInstitutionName->setEditText(fromRecord(studyRecord.institutionName));
    ui->cbDoctorName->setEditText(fromRecord(studyRecord.doctorName));
    ui->cbReferringDoctorName->setEditText(fromRecord(studyRecord.referringDoctorName));
    ui->memoTreatment->setPlainText(fromRecord(studyRecord.treatment));
    ui->memoIndication->setPlainText(fromRecord(studyRecord.indication));
    ui->memoComments->setPlainText(fromRecord(studyRecord.comments));
    showBirthDate(fromRecord(patientRecord.birthDate));
    // Only the first 14 characters are read, because anything after them would make the format
    // fail: "20240305143000" gives 5 March 2024, 14:30:00. A text that does not fit gives an
    // invalid start, which showStudyStart() shows as an empty label.
    studyStart = QDateTime::fromString(fromRecord(studyRecord.studyDateTime).left(14), "yyyyMMddHHmmss");
    showStudyStart();
    ui->btPrev->hide();
    // Edit mode stays on the page the caller chose with setActivePage(); only a new study is
    // forced to the data page.
    if (activePage() == Page::Data) {
      tsDataEnter();
      ui->edSurname->setFocus();
    } else {
      tsRisksEnter();
      ui->lvRisks->setFocus();
    }
  }
  edPatientAgeChange();
  if (ui->lvRisks->rowCount() > 0) ui->lvRisks->selectRow(0);
  checkHeight();
}

// Leaves the birth date picker alone; FormShow() sets it to today afterwards.
void TFormStudyData::clearFields() {
  for (QLineEdit* edit : {ui->edName, ui->edSurname, ui->edPatientAge, ui->edPatientWeight,
                          ui->edPatientHeight, ui->edIMC, ui->edPersonID, ui->edHospitalID,
                          ui->edSocialSecurity, ui->edPhoneNumber, ui->edAddress, ui->edState, ui->edCity})
    edit->clear();
  ui->cbGender->setCurrentIndex(-1);
  // Needed as well as the index: when the index is already -1, setting it again changes nothing
  // and a typed gender would stay.
  ui->cbGender->setEditText(QString());
  for (QComboBox* box : {ui->cbInstitutionName, ui->cbDoctorName, ui->cbReferringDoctorName})
    box->setEditText(QString());
  for (QPlainTextEdit* memo : {ui->memoIndication, ui->memoTreatment, ui->memoComments}) memo->clear();
  // Otherwise the unread birth date of an earlier patient could be carried into the new one.
  unreadBirthDate.reset();
  ui->lbBirthDateUnread->hide();
}

void TFormStudyData::showStudyStart() {
  ui->lbStudyDateTime->setText(studyStart.isValid() ? shortdate::dateTimeText(studyStart) : QString());
  const QDateTime pickers = studyStart.isValid() ? studyStart : QDateTime::currentDateTime();
  // With signals on, each picker would run DTPRecordDateChange() and rewrite the label; for an
  // invalid start, the empty label would turn into the current time.
  const QSignalBlocker dateBlocker(ui->DTPRecordDate);
  const QSignalBlocker timeBlocker(ui->DTPRecordTime);
  ui->DTPRecordDate->setDate(pickers.date());
  ui->DTPRecordTime->setTime(pickers.time());
}

// Cuts the text to one character less than the width of the comments field; a width of 100, for
// example, would keep 99. The same limit serves all three memos.
void TFormStudyData::limitMemo(QPlainTextEdit* memo) {
  constexpr int maximum = decltype(StudyRecord::comments)::width - 1;
  const QString text = memo->toPlainText();
  if (text.size() <= maximum) return;
  // Setting the text would otherwise send textChanged and call this method again from within
  // itself.
  const QSignalBlocker blocker(memo);
  memo->setPlainText(text.left(maximum));
  // setPlainText() puts the cursor at the start, which would make further typing land before the
  // existing text.
  memo->moveCursor(QTextCursor::End);
}

// In a new study the first OK only moves on to the risk page, once the patient has a name or
// surname; OK there goes to accept(). When editing, OK accepts from either page.
void TFormStudyData::btOKClick() {
  if (newStudyMode && activePage() == Page::Data) {
    if (!checkPatientNamed()) return;
    setActivePage(Page::Risks);
    ui->lvRisks->setFocus();
    return;
  }
  accept();
}

void TFormStudyData::btPrevClick() {
  if (!newStudyMode || activePage() != Page::Risks) return;
  setActivePage(Page::Data);
  ui->edSurname->setFocus();
}

void TFormStudyData::tsDataEnter() {
  ui->btOK->setText(newStudyMode ? qs(i18n::_("&Siguiente")) : qs(i18n::_("&Aceptar")));
  ui->btOK->setEnabled(true);
  ui->btPrev->setEnabled(false);
}

void TFormStudyData::tsRisksEnter() {
  ui->btOK->setText(qs(i18n::_("&Aceptar")));
  ui->btPrev->setEnabled(newStudyMode);
}

void TFormStudyData::sbPlanClick(int tag) {
  if (!ergoDatabase) return;
  struct Target {
    QLabel* label;
    std::vector<std::string>* list;
    QComboBox* box;
    QPlainTextEdit* memo;
  };
  // Indexed by the button's tag, and each entry has either a combo or a memo, the other being
  // null. Tag 3 edits treatmentTable for the indication memo and tag 4 medicationTable for the
  // treatment memo, so go by the position and not by the table's name.
  const Target targets[] = {
      {ui->lbInstitutionName, &ergoDatabase->planTable, ui->cbInstitutionName, nullptr},
      {ui->lbDoctorName, &ergoDatabase->doctorsTable, ui->cbDoctorName, nullptr},
      {ui->lbReferringDoctorName, &ergoDatabase->refersTable, ui->cbReferringDoctorName, nullptr},
      {ui->lbIndication, &ergoDatabase->treatmentTable, nullptr, ui->memoIndication},
      {ui->lbTreatment, &ergoDatabase->medicationTable, nullptr, ui->memoTreatment},
      {ui->lbComments, &ergoDatabase->commentsTable, nullptr, ui->memoComments}};
  if (tag < 0 || tag >= static_cast<int>(std::size(targets))) return;
  const Target& target = targets[tag];
  TFormAuxConfig editor(this, target.label->text(), target.list);
  if (showModal(editor) != mrOk) return;
  ergoDatabase->saveAuxTables();
  if (target.box) {
    // The entry typed in the editor is the field's choice; otherwise the field keeps its text.
    const auto typed = editor.acceptedEntry();
    const QString text = typed ? qs(*typed) : target.box->currentText();
    target.box->clear();
    for (const std::string& entry : *target.list) target.box->addItem(qs(entry));
    // findText() gives -1 for a text that is not in the list. The edit text is set last because
    // changing the index replaces it, and so a text outside the list survives.
    target.box->setCurrentIndex(target.box->findText(text));
    target.box->setEditText(text);
  } else if (const auto entry = editor.selectedEntry()) {
    // Adds the entry as a new paragraph after the existing text; the change signal then applies
    // the memo's length limit.
    target.memo->appendPlainText(qs(*entry));
  }
}

// Swaps the label for the two pickers while the button is down, and back when it is released.
void TFormStudyData::SBRecordEditClick() {
  const bool down = ui->SBRecordEdit->isChecked();
  ui->lbStudyDateTime->setVisible(!down);
  ui->DTPRecordDate->setVisible(down);
  ui->DTPRecordTime->setVisible(down);
}

// Keeps the hidden label in step with the pickers, so it shows the chosen start once they are
// closed. studyStart itself is not changed here.
void TFormStudyData::DTPRecordDateChange() {
  ui->lbStudyDateTime->setText(
      shortdate::dateTimeText(QDateTime(ui->DTPRecordDate->date(), ui->DTPRecordTime->time())));
}
