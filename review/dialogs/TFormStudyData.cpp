#include "TFormStudyData.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>

#include <iterator>
#include <string>

#include "CatalogueTranslator.h"
#include "DateKeyFilter.h"
#include "DecimalKeyFilter.h"
#include "ModalResult.h"
#include "PatientHeight.h"
#include "PatientSex.h"
#include "QtText.h"
#include "RecordText.h"
#include "ShortDate.h"
#include "TErgoDatabase.h"
#include "TFormAuxConfig.h"
#include "TFormOpenStudy.h"
#include "TextFormat.h"
#include "Translation.h"
#include "WorkstationLocale.h"
#include "ui_TFormStudyData.h"

TFormStudyData* FormStudyData = nullptr;

namespace {

constexpr int nameColumnWidth = 180;
constexpr int valueColumnWidth = 55;
constexpr int commentColumnWidth = 285;
constexpr int riskRowHeight = 22;

// A number typed with the workstation's separator, a point or a comma.
bool readDecimal(const QString& text, double& value) {
  bool ok = false;
  value = QString::fromStdString(text::withDecimalPoint(text.trimmed().toStdString())).toDouble(&ok);
  return ok;
}

// Floor division of a possibly negative numerator.
int floorDiv(int numerator, int denominator) {
  const int quotient = numerator / denominator;
  return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

}  // namespace

TFormStudyData::TFormStudyData(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TFormStudyData>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  for (QDateEdit* edit : {ui->dtBirthDate, ui->DTPRecordDate}) DateKeyFilter::install(edit);
  ui->gbTrainingZone->hide();
  ui->DTPRecordDate->hide();
  ui->DTPRecordTime->hide();

  for (const char* item : patientsex::items) ui->cbGender->addItem(QString::fromUtf8(item));
  DecimalKeyFilter::install(ui->edPatientWeight);
  DecimalKeyFilter::install(ui->edPatientHeight);
  for (QPlainTextEdit* memo : {ui->memoIndication, ui->memoTreatment, ui->memoComments})
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { limitMemo(memo); });

  QTableWidget* risks = ui->lvRisks;
  risks->setColumnWidth(0, nameColumnWidth);
  risks->setColumnWidth(1, valueColumnWidth);
  risks->setColumnWidth(2, commentColumnWidth);
  risks->setFixedWidth(1 + nameColumnWidth + 1 + valueColumnWidth + 1 + commentColumnWidth + 1 +
                       2 * risks->frameWidth() + risks->verticalScrollBar()->sizeHint().width());
  risks->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  risks->verticalHeader()->setDefaultSectionSize(riskRowHeight);
  // The value and comment editors float over the selected row's cells.
  cbRisks = new QComboBox(risks->viewport());
  cbRisks->setObjectName("cbRisks");
  cbRisks->addItems({"?", "", ""});
  edComment = new QLineEdit(risks->viewport());
  edComment->setObjectName("edComment");
  edComment->setFrame(false);
  for (QWidget* editor : {static_cast<QWidget*>(cbRisks), static_cast<QWidget*>(edComment)}) {
    editor->installEventFilter(this);
    editor->hide();
  }
  risks->installEventFilter(this);

  connect(ui->btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
  connect(ui->btPrev, &QPushButton::clicked, this, [this] { btPrevClick(); });
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui->PageControl1, &QStackedWidget::currentChanged, this, [this] {
    if (activePage() == Page::Data)
      tsDataEnter();
    else
      tsRisksEnter();
  });
  connect(risks, &QTableWidget::itemSelectionChanged, this, [this] { lvRisksSelectItem(); });
  connect(risks->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRiskEditors(); });
  connect(ui->edPatientWeight, &QLineEdit::editingFinished, this, [this] { edPatientWeightExit(); });
  connect(ui->edPatientHeight, &QLineEdit::editingFinished, this, [this] { edPatientWeightExit(); });
  connect(ui->edPatientAge, &QLineEdit::textChanged, this, [this] { edPatientAgeChange(); });
  connect(ui->cbGender, &QComboBox::currentIndexChanged, this, [this] { edPatientAgeChange(); });
  connect(ui->dtBirthDate, &QDateEdit::dateChanged, this, [this] { dtBirthDateExit(); });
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

TFormStudyData::~TFormStudyData() = default;

void TFormStudyData::retranslateUi() {
  const QString genderText = ui->cbGender->currentText();
  const int genderIndex = ui->cbGender->currentIndex();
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

void TFormStudyData::setRiskFactors(const std::vector<RiskFactorData>& table) {
  riskFactors = table;
  fillRiskRows();
}

void TFormStudyData::getRiskFactors(std::vector<RiskFactorData>& table) const {
  table = riskFactors;
}

void TFormStudyData::setActivePage(Page page) {
  ui->PageControl1->setCurrentWidget(page == Page::Data ? ui->tsData : ui->tsRisks);
}

TFormStudyData::Page TFormStudyData::activePage() const {
  return ui->PageControl1->currentWidget() == ui->tsRisks ? Page::Risks : Page::Data;
}

int TFormStudyData::calendarAge(const QDate& birth, const QDate& on) {
  if (!birth.isValid() || !on.isValid()) return 0;
  int age = on.year() - birth.year();
  if (on.month() < birth.month() || (on.month() == birth.month() && on.day() < birth.day())) --age;
  return age;
}

std::pair<int, int> TFormStudyData::trainingZone(int heartRateBase, int age) {
  const int maximum = heartRateBase - age;
  // 85 % rounded to nearest, exact halves down: floor((85 * maximum + 49) / 100).
  return {maximum, floorDiv(85 * maximum + 49, 100)};
}

QString TFormStudyData::bodyMassIndexText(const QString& weight, const QString& height) {
  double kilograms = 0;
  double metres = 0;
  if (weight.trimmed().isEmpty() || height.trimmed().isEmpty()) return QString();
  if (!readDecimal(weight, kilograms) || !readDecimal(height, metres) || !patientheight::inMetres(metres))
    return QString();
  QString text = QString::asprintf("%5.2f", kilograms / (metres * metres));
  text.replace(QChar('.'), workstationDecimalSeparator());
  return text;
}

void TFormStudyData::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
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
    tsDataEnter();
    const QSignalBlocker blocker(ui->dtBirthDate);
    ui->dtBirthDate->setDate(QDate::currentDate());
  } else {
    PatientRecord stored;
    if (ergoDatabase && ergoDatabase->findPatient(studyRecord.patientId, stored)) {
      patientRecord = stored;
    } else {
      patientRecord = studyPatient;
      patientRecord.id = studyRecord.patientId;
    }
    ui->edName->setText(fromRecord(patientRecord.name));
    ui->edSurname->setText(fromRecord(patientRecord.surname));
    showGender(fromRecord(patientRecord.gender));
    ui->edPersonID->setText(fromRecord(patientRecord.personID));
    ui->edHospitalID->setText(fromRecord(patientRecord.hospitalID));
    ui->edSocialSecurity->setText(fromRecord(patientRecord.socialSecurity));
    ui->edPhoneNumber->setText(fromRecord(patientRecord.phoneNumber));
    ui->edAddress->setText(fromRecord(patientRecord.address));
    ui->edState->setText(fromRecord(patientRecord.state));
    ui->edCity->setText(fromRecord(patientRecord.city));
    ui->edPatientAge->setText(fromRecord(studyRecord.patientAge));
    ui->edPatientWeight->setText(toWorkstationDecimal(fromRecord(studyRecord.patientWeight)));
    ui->edPatientHeight->setText(toWorkstationDecimal(fromRecord(studyRecord.patientHeight)));
    edPatientWeightExit();
    ui->cbInstitutionName->setEditText(fromRecord(studyRecord.institutionName));
    ui->cbDoctorName->setEditText(fromRecord(studyRecord.doctorName));
    ui->cbReferringDoctorName->setEditText(fromRecord(studyRecord.referringDoctorName));
    ui->memoTreatment->setPlainText(fromRecord(studyRecord.treatment));
    ui->memoIndication->setPlainText(fromRecord(studyRecord.indication));
    ui->memoComments->setPlainText(fromRecord(studyRecord.comments));
    {
      const QDate birth = shortdate::readDate(fromRecord(patientRecord.birthDate));
      const QSignalBlocker blocker(ui->dtBirthDate);
      ui->dtBirthDate->setDate(birth.isValid() ? birth : QDate(1900, 1, 1));
    }
    studyStart = QDateTime::fromString(fromRecord(studyRecord.studyDateTime).left(14), "yyyyMMddHHmmss");
    showStudyStart();
    ui->btPrev->hide();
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
}

void TFormStudyData::clearFields() {
  for (QLineEdit* edit : {ui->edName, ui->edSurname, ui->edPatientAge, ui->edPatientWeight,
                          ui->edPatientHeight, ui->edIMC, ui->edPersonID, ui->edHospitalID,
                          ui->edSocialSecurity, ui->edPhoneNumber, ui->edAddress, ui->edState, ui->edCity})
    edit->clear();
  ui->cbGender->setCurrentIndex(-1);
  ui->cbGender->setEditText(QString());
  for (QComboBox* box : {ui->cbInstitutionName, ui->cbDoctorName, ui->cbReferringDoctorName})
    box->setEditText(QString());
  for (QPlainTextEdit* memo : {ui->memoIndication, ui->memoTreatment, ui->memoComments}) memo->clear();
}

void TFormStudyData::showGender(const QString& stored) {
  const int item = patientsex::itemOf(stored.toStdString());
  ui->cbGender->setCurrentIndex(item);
  if (item < 0) ui->cbGender->setEditText(stored);
}

void TFormStudyData::showStudyStart() {
  ui->lbStudyDateTime->setText(studyStart.isValid() ? shortdate::dateTimeText(studyStart) : QString());
  const QDateTime pickers = studyStart.isValid() ? studyStart : QDateTime::currentDateTime();
  const QSignalBlocker dateBlocker(ui->DTPRecordDate);
  const QSignalBlocker timeBlocker(ui->DTPRecordTime);
  ui->DTPRecordDate->setDate(pickers.date());
  ui->DTPRecordTime->setTime(pickers.time());
}

void TFormStudyData::limitMemo(QPlainTextEdit* memo) {
  constexpr int maximum = decltype(StudyRecord::comments)::width - 1;
  const QString text = memo->toPlainText();
  if (text.size() <= maximum) return;
  const QSignalBlocker blocker(memo);
  memo->setPlainText(text.left(maximum));
  memo->moveCursor(QTextCursor::End);
}

void TFormStudyData::btOKClick() {
  if (newStudyMode && activePage() == Page::Data) {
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

void TFormStudyData::fillRiskRows() {
  QTableWidget* list = ui->lvRisks;
  const QSignalBlocker blocker(list);
  list->clearContents();
  list->setRowCount(static_cast<int>(riskFactors.size()));
  for (int row = 0; row < list->rowCount(); ++row) {
    const RiskFactorData& factor = riskFactors[static_cast<size_t>(row)];
    const int item = factor.state + 1;
    // The built-in names are translated beside the report's texts; a name of the user's stays.
    list->setItem(row, 0, new QTableWidgetItem(qs(i18n::dgettext("ErgoReport", factor.name))));
    list->setItem(
        row, 1,
        new QTableWidgetItem(item >= 0 && item < cbRisks->count() ? cbRisks->itemText(item) : QString()));
    list->setItem(row, 2, new QTableWidgetItem(qs(factor.comment)));
  }
  lvRisksSelectItem();
}

void TFormStudyData::lvRisksSelectItem() {
  QTableWidget* list = ui->lvRisks;
  const int row = list->currentRow();
  const bool selected = row >= 0 && list->item(row, 1) && list->item(row, 1)->isSelected();
  cbRisks->setVisible(selected);
  edComment->setVisible(selected);
  if (!selected) return;
  cbRisks->setCurrentIndex(cbRisks->findText(list->item(row, 1)->text()));
  edComment->setText(list->item(row, 2)->text());
  placeRiskEditors();
}

void TFormStudyData::placeRiskEditors() {
  QTableWidget* list = ui->lvRisks;
  const int row = list->currentRow();
  if (row < 0 || !list->item(row, 1)) return;
  const QRect value = list->visualItemRect(list->item(row, 1));
  const QRect comment = list->visualItemRect(list->item(row, 2));
  cbRisks->setGeometry(value.left(), value.top(), valueColumnWidth, riskRowHeight - 1);
  edComment->setGeometry(comment.left() + 2, comment.top() + 1, commentColumnWidth - 4, riskRowHeight - 2);
}

void TFormStudyData::lvRisksEnter() {
  QTableWidget* list = ui->lvRisks;
  if (list->currentRow() < 0 && list->rowCount() > 0) list->selectRow(0);
}

void TFormStudyData::edCommentEnter() {
  editorActive = true;
  ui->btOK->setDefault(false);
  ui->btOK->setAutoDefault(false);
}

void TFormStudyData::edCommentExit(QObject* editor) {
  editorActive = false;
  ui->btOK->setAutoDefault(true);
  ui->btOK->setDefault(true);
  QTableWidget* list = ui->lvRisks;
  const int row = list->currentRow();
  if (row < 0 || row >= static_cast<int>(riskFactors.size())) return;
  RiskFactorData& factor = riskFactors[static_cast<size_t>(row)];
  if (editor == edComment) {
    if (!edComment->isModified()) return;
    edComment->setModified(false);
    list->item(row, 2)->setText(edComment->text());
    factor.comment = edComment->text().toStdString();
  } else if (editor == cbRisks && cbRisks->currentIndex() >= 0) {
    list->item(row, 1)->setText(cbRisks->currentText());
    factor.state = cbRisks->currentIndex() - 1;
  }
}

bool TFormStudyData::edCommentKeyDown(int key) {
  if (key == Qt::Key_Escape) {
    const int row = ui->lvRisks->currentRow();
    if (row >= 0 && ui->lvRisks->item(row, 2)) edComment->setText(ui->lvRisks->item(row, 2)->text());
    edComment->setModified(false);
  }
  if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  ui->lvRisks->setFocus();
  return true;
}

bool TFormStudyData::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->lvRisks && event->type() == QEvent::FocusIn) {
    lvRisksEnter();
  } else if (watched == ui->lvRisks && event->type() == QEvent::Resize) {
    placeRiskEditors();
  } else if (watched == cbRisks || watched == edComment) {
    if (event->type() == QEvent::FocusIn)
      edCommentEnter();
    else if (event->type() == QEvent::FocusOut)
      edCommentExit(watched);
    else if (watched == edComment && event->type() == QEvent::KeyPress)
      return edCommentKeyDown(static_cast<QKeyEvent*>(event)->key());
  }
  return QDialog::eventFilter(watched, event);
}

void TFormStudyData::keyPressEvent(QKeyEvent* event) {
  // While a risk editor has the focus, Enter and Escape belong to it.
  if (editorActive &&
      (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFormStudyData::edPatientWeightExit() {
  ui->edIMC->setText(bodyMassIndexText(ui->edPatientWeight->text(), ui->edPatientHeight->text()));
}

QString TFormStudyData::patientAgeText() const {
  return ui->edPatientAge->text();
}

void TFormStudyData::edPatientAgeChange() {
  heartRateBase = ui->cbGender->currentIndex() == patientsex::female ? 210 : 220;
  ui->lbFormula->setText(qs(
      i18n::substitute("< 100%%" + i18n::_(" = FC máx. de %d - [edad] >"), {std::to_string(heartRateBase)})));
  bool ok = false;
  int age = ui->edPatientAge->text().trimmed().toInt(&ok);
  if (!ok) age = 0;
  const auto [maximum, submaximum] = trainingZone(heartRateBase, age);
  ui->edPatientTrainingZoneMax->setText(QString::number(maximum));
  ui->edPatientTrainingZoneSubMax->setText(QString::number(submaximum));
}

void TFormStudyData::dtBirthDateExit() {
  ui->edPatientAge->setText(QString::number(calendarAge(ui->dtBirthDate->date(), studyStart.date())));
}

void TFormStudyData::sbPlanClick(int tag) {
  if (!ergoDatabase) return;
  struct Target {
    QLabel* label;
    std::vector<std::string>* list;
    QComboBox* box;
    QPlainTextEdit* memo;
  };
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
    const QString text = target.box->currentText();
    target.box->clear();
    for (const std::string& entry : *target.list) target.box->addItem(qs(entry));
    target.box->setEditText(text);
  } else if (const auto entry = editor.selectedEntry()) {
    target.memo->appendPlainText(qs(*entry));
  }
}

bool TFormStudyData::copyStudyPatient(int studyId) {
  if (!ergoDatabase) return false;
  StudyRecord study;
  bool found = ergoDatabase->firstStudy(study);
  while (found && study.id != studyId) found = ergoDatabase->nextStudy(study);
  if (!found) return false;
  PatientRecord patient;
  found = ergoDatabase->firstPatient(patient);
  while (found && patient.id != study.patientId) found = ergoDatabase->nextPatient(patient);
  if (!found) return false;

  ui->edSurname->setText(fromRecord(patient.surname));
  ui->edName->setText(fromRecord(patient.name));
  const QDate birth = shortdate::readDate(fromRecord(patient.birthDate));
  if (!birth.isValid()) return false;
  {
    const QSignalBlocker blocker(ui->dtBirthDate);
    ui->dtBirthDate->setDate(birth);
  }
  dtBirthDateExit();
  showGender(fromRecord(patient.gender));
  ui->edPatientWeight->setText(toWorkstationDecimal(fromRecord(study.patientWeight)));
  ui->edPatientHeight->setText(toWorkstationDecimal(fromRecord(study.patientHeight)));
  edPatientWeightExit();
  ui->edPersonID->setText(fromRecord(patient.personID));
  ui->edHospitalID->setText(fromRecord(patient.hospitalID));
  ui->edSocialSecurity->setText(fromRecord(patient.socialSecurity));
  ui->edPhoneNumber->setText(fromRecord(patient.phoneNumber));
  ui->edAddress->setText(fromRecord(patient.address));
  ui->edState->setText(fromRecord(patient.state));
  ui->edCity->setText(fromRecord(patient.city));
  return true;
}

void TFormStudyData::SpeedButton3Click() {
  if (FormOpenStudy && showModal(*FormOpenStudy) == mrOk) copyStudyPatient(FormOpenStudy->selectedStudyId);
}

void TFormStudyData::SBRecordEditClick() {
  const bool down = ui->SBRecordEdit->isChecked();
  ui->lbStudyDateTime->setVisible(!down);
  ui->DTPRecordDate->setVisible(down);
  ui->DTPRecordTime->setVisible(down);
}

void TFormStudyData::DTPRecordDateChange() {
  ui->lbStudyDateTime->setText(
      shortdate::dateTimeText(QDateTime(ui->DTPRecordDate->date(), ui->DTPRecordTime->time())));
}

void TFormStudyData::showMessage(const QString& text) {
  QMessageBox::information(this, QApplication::applicationDisplayName(), text);
}

bool TFormStudyData::validate() {
  if (ui->edSurname->text().isEmpty() && ui->edName->text().isEmpty()) {
    showMessage(qs(i18n::_("Debe ingresar los datos del paciente")));
    setActivePage(Page::Data);
    ui->edSurname->setFocus();
    return false;
  }
  if (ui->dtBirthDate->date() >= QDate::currentDate()) {
    const auto answer = QMessageBox::question(
        this, qs(i18n::_("Atención")),
        qs(i18n::_("Fecha de nacimiento no acorde para los cálculos de METS, frecuencia cardíaca máxima y "
                   "submáxima. Desea continúar?")),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) {
      setActivePage(Page::Data);
      ui->dtBirthDate->setFocus();
      return false;
    }
  }
  if (!shortdate::readDateTime(ui->lbStudyDateTime->text()).isValid()) {
    showMessage(qs(i18n::_("La fecha/hora de inicio de la grabación no es válida.\nDebe ingresar una "
                           "fecha/hora en formato << ")) +
                workstationShortDateFormat() + ' ' + workstationShortTimeFormat() + " >>");
    return false;
  }
  for (QLineEdit* zone : {ui->edPatientTrainingZoneMax, ui->edPatientTrainingZoneSubMax}) {
    bool ok = false;
    const int value = zone->text().trimmed().toInt(&ok);
    if (!ok || value < 1) {
      showMessage(qs(i18n::_("Debe ingresar un valor válido para la zona de entrenamiento")));
      return false;
    }
  }
  double height = 0;
  const QString heightText = ui->edPatientHeight->text();
  if (!heightText.trimmed().isEmpty() &&
      !(readDecimal(heightText, height) && patientheight::inMetres(height))) {
    const auto metres = [](double value) { return workstationDecimal(value, 2).toStdString(); };
    showMessage(
        qs(i18n::substitute(i18n::_("La altura se ingresa en metros, entre %s y %s (por ejemplo %s)."),
                            {metres(patientheight::minimum), metres(patientheight::maximum), metres(1.75)})));
    setActivePage(Page::Data);
    ui->edPatientHeight->setFocus();
    return false;
  }
  return true;
}

void TFormStudyData::writeRecords(const QDateTime& studyDateTime) {
  toRecord(studyRecord.patientAge, ui->edPatientAge->text());
  toRecord(studyRecord.patientWeight, ui->edPatientWeight->text());
  toRecord(studyRecord.patientHeight, ui->edPatientHeight->text());
  toRecord(studyRecord.patientTrainingZoneMax, ui->edPatientTrainingZoneMax->text());
  toRecord(studyRecord.patientTrainingZoneSubMax, ui->edPatientTrainingZoneSubMax->text());
  toRecord(studyRecord.institutionName, ui->cbInstitutionName->currentText());
  toRecord(studyRecord.doctorName, ui->cbDoctorName->currentText());
  toRecord(studyRecord.referringDoctorName, ui->cbReferringDoctorName->currentText());
  toRecord(studyRecord.treatment, ui->memoTreatment->toPlainText());
  toRecord(studyRecord.indication, ui->memoIndication->toPlainText());
  toRecord(studyRecord.comments, ui->memoComments->toPlainText());
  toRecord(studyRecord.studyDateTime, studyDateTime.toString("yyyyMMddHHmmss"));

  toRecord(patientRecord.name, ui->edName->text());
  toRecord(patientRecord.surname, ui->edSurname->text());
  toRecord(patientRecord.personID, ui->edPersonID->text());
  toRecord(patientRecord.gender, ui->cbGender->currentText());
  toRecord(patientRecord.hospitalID, ui->edHospitalID->text());
  toRecord(patientRecord.socialSecurity, ui->edSocialSecurity->text());
  toRecord(patientRecord.phoneNumber, ui->edPhoneNumber->text());
  toRecord(patientRecord.address, ui->edAddress->text());
  toRecord(patientRecord.state, ui->edState->text());
  toRecord(patientRecord.city, ui->edCity->text());
  toRecord(patientRecord.birthDate, shortdate::dateText(ui->dtBirthDate->date()));
}

void TFormStudyData::accept() {
  if (editorActive) edCommentExit(focusWidget());
  if (!validate()) return;
  writeRecords(shortdate::readDateTime(ui->lbStudyDateTime->text()));
  studyPatient = PatientRecord();
  QDialog::accept();
}

void TFormStudyData::reject() {
  studyPatient = PatientRecord();
  QDialog::reject();
}
