/*
 * Moves the values of one protocol stage from public members into widgets and back. Each showing
 * that is not a restore from minimised runs FormShow, which overwrites the widgets, so
 * protocolType, signal and the values must be set before the dialog is shown. While the user
 * types, a change of heart rate or systolic pressure recalculates the double product. accept reads
 * the fields into local variables and assigns the members only after the last one has passed, so a
 * refusal or a cancel leaves them untouched. leadCount sizes both the grid and the loop that reads
 * it.
 */
#include "TFormSummaryEdit.h"

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>

#include <cmath>
#include <locale>
#include <optional>
#include <sstream>

#include "CatalogueTranslator.h"
#include "QtText.h"
#include "StageFields.h"
#include "TErgoDatabase.h"
#include "TSignal.h"
#include "Translation.h"
#include "TypedDataGuard.h"
#include "WorkstationLocale.h"
#include "ui_TFormSummaryEdit.h"

TFormSummaryEdit* FormSummaryEdit = nullptr;

namespace {

constexpr int unitTextLength = 15;
constexpr int titleColumnWidth = 64;
constexpr int leadColumnWidth = 32;
constexpr int rowHeight = 20;

// The number that the text starts with (blanks skipped), as "%lf" reads it, with the
// workstation's decimal separator or a point.
std::optional<double> leadingNumber(const QString& text) {
  QString plain = text;
  // On a workstation with a decimal comma, both "1,5" and "1.5" read as 1.5.
  if (const QChar separator = workstationDecimalSeparator(); separator != '.')
    plain.replace(separator, QChar('.'));
  std::istringstream in(plain.toStdString());
  // The classic locale makes the stream expect a point whatever the program's global locale is.
  in.imbue(std::locale::classic());
  double value = 0;
  // Reading stops at the first character that does not fit, so "12 km" gives 12, while "abc" or an
  // empty text gives nothing.
  if (!(in >> value) || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> nonNegative(const QString& text) {
  const auto value = leadingNumber(text);
  return value && *value >= 0 ? value : std::nullopt;
}

// Empty (blanks only) reads as 0, otherwise as nonNegative.
std::optional<double> optionalValue(const QString& text) {
  return text.trimmed().isEmpty() ? std::optional<double>(0.0) : nonNegative(text);
}

// The counterpart of optionalValue: 0 is shown as an empty field, and an empty field is read back
// as 0.
QString positiveText(double value, int decimals) {
  return value > 0 ? workstationDecimal(value, decimals) : QString();
}

QString unitText(const char* key) {
  // ergoDatabase is used without a test, so it must be set before the dialog is shown. Longer unit
  // names are cut to 15 characters.
  return qs(ergoDatabase->getConfigString(key)).left(unitTextLength);
}

}  // namespace

TFormSummaryEdit::TFormSummaryEdit(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormSummaryEdit>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  // Limits only what can be typed. Both groups of digits may be empty, so ":" gets through, and
  // stagefields::read has the final word on OK.
  ui->edDuration->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("\\d{0,3}:\\d{0,2}")), ui->edDuration));
  ui->gridST->verticalHeader()->setFixedWidth(titleColumnWidth);
  ui->gridST->verticalHeader()->setDefaultSectionSize(rowHeight);
  ui->gridST->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ui->gridST->horizontalHeader()->setDefaultSectionSize(leadColumnWidth);
  // Without a lower minimum the style's own limit could keep the columns wider than 32 pixels.
  ui->gridST->horizontalHeader()->setMinimumSectionSize(leadColumnWidth);
  ui->gridST->horizontalHeader()->setFixedHeight(rowHeight);
  // textChanged also fires when the program sets the text, so FormShow triggers the recalculation
  // as well.
  connect(ui->edBPM, &QLineEdit::textChanged, this, [this] { edBPMChange(); });
  connect(ui->edSysBP, &QLineEdit::textChanged, this, [this] { edBPMChange(); });
  connect(ui->btOK, &QPushButton::clicked, this, &TFormSummaryEdit::accept);
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
  new TypedDataGuard(this);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
TFormSummaryEdit::~TFormSummaryEdit() = default;

void TFormSummaryEdit::retranslateUi() {
  ui->retranslateUi(this);
  // These two labels are set by code and not by the form, so a change of language has to set them
  // again.
  ui->gridST->setVerticalHeaderLabels({qs(i18n::_("Nivel")), qs(i18n::_("Pendiente"))});
}

int TFormSummaryEdit::leadCount() const {
  // Without a signal there are no leads. A signal of 20 channels gives 16, the size of the ST
  // arrays.
  return signal ? std::min(signal->getChannelCount(), maxLeads) : 0;
}

void TFormSummaryEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();  // a restore from minimised keeps what was typed
}

void TFormSummaryEdit::FormShow() {
  ui->lbSpeedUnits->setText(unitText("workingUnits/treadmillSpeed"));
  ui->lbInclineUnits->setText(unitText("workingUnits/treadmillIncline"));
  ui->lbWorkloadUnits->setText(unitText("workingUnits/ergometerWorkload"));
  ui->edDuration->setText(stagefields::durationText(duration));

  // A protocol of any other type leaves both groups of fields empty and disabled.
  const bool treadmill = protocolType == TErgoProtocol::treadmill;
  const bool ergometer = protocolType == TErgoProtocol::ergometer;
  ui->edSpeed->setText(treadmill ? workstationDecimal(speed, 1) : QString());
  ui->edIncline->setText(treadmill ? workstationDecimal(incline, 1) : QString());
  ui->edWorkload->setText(ergometer ? workstationDecimal(workload, 1) : QString());
  const std::initializer_list<QWidget*> treadmillFields = {ui->lbSpeed,   ui->edSpeed,   ui->lbSpeedUnits,
                                                           ui->lbIncline, ui->edIncline, ui->lbInclineUnits};
  for (QWidget* widget : treadmillFields) widget->setEnabled(treadmill);
  const std::initializer_list<QWidget*> ergometerFields = {ui->lbWorkload, ui->edWorkload,
                                                           ui->lbWorkloadUnits};
  for (QWidget* widget : ergometerFields) widget->setEnabled(ergometer);

  ui->edMETS->setText(positiveText(mets, 1));
  ui->edBPM->setText(positiveText(heartRate, 0));
  ui->edSysBP->setText(positiveText(systolicPressure, 0));
  ui->edDiaBP->setText(positiveText(diastolicPressure, 0));
  // Must come after the heart rate and the systolic pressure: setting those runs edBPMChange,
  // which writes a calculated product here. Set last, the stored value wins even if it differs
  // from the calculation.
  ui->edDP->setText(positiveText(doubleProduct, 0));
  ui->edComment->setText(qs(comment));

  const int leads = leadCount();
  ui->gridST->setRowCount(2);
  // The columns follow the current signal on each showing. The table owns its items and deletes
  // the old ones as they are replaced.
  ui->gridST->setColumnCount(leads);
  ui->gridST->setVerticalHeaderLabels({qs(i18n::_("Nivel")), qs(i18n::_("Pendiente"))});
  for (int lead = 0; lead < leads; ++lead) {
    ui->gridST->setHorizontalHeaderItem(lead, new QTableWidgetItem(qs(signal->getChannel(lead)->getName())));
    // The ST values go through workstationDecimal directly, not positiveText, so zero and negative
    // values are shown too.
    ui->gridST->setItem(0, lead, new QTableWidgetItem(workstationDecimal(stLevel[lead], 1)));
    ui->gridST->setItem(1, lead, new QTableWidgetItem(workstationDecimal(stSlope[lead], 1)));
    ui->gridST->setColumnWidth(lead, leadColumnWidth);
  }
}

// The product of heart rate and systolic pressure, read with the workstation's separator;
// empty while either is empty or not a number.
void TFormSummaryEdit::edBPMChange() {
  const QChar separator = workstationDecimalSeparator();
  auto number = [separator](const QString& text) -> std::optional<double> {
    QString plain = text.trimmed();
    if (separator != '.') {
      if (plain.contains('.')) return std::nullopt;
      plain.replace(separator, '.');
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
  };
  const auto rate = number(ui->edBPM->text());
  const auto systolic = number(ui->edSysBP->text());
  // A rate of 150 and a pressure of 180 give 27000. If either does not read, the old product is
  // removed.
  ui->edDP->setText(rate && systolic ? workstationDecimal(*rate * *systolic, 0) : QString());
}

void TFormSummaryEdit::accept() {
  // The message arrives as an untranslated key, marked with N_ where it is written and translated
  // here. Leaving accept through this without QDialog::accept is what keeps the dialog open.
  auto refuse = [this](QWidget* field, const char* message) {
    QMessageBox::information(this, QApplication::applicationDisplayName(), qs(i18n::_(message)));
    field->setFocus();
  };
  // Starts from the present members, so whatever stagefields::read does not set keeps its value
  // when the stage is stored below.
  stagefields::Values stage{duration, speed, incline, workload};
  if (const auto refusal = stagefields::read({ui->edDuration, ui->edSpeed, ui->edIncline, ui->edWorkload},
                                             protocolType, leadingNumber, stage))
    return refuse(refusal->field, refusal->message);

  // An empty field passes as 0, meaning no value; a negative number or a text without a leading
  // number is refused. The four fields that follow work the same way.
  const auto newMets = optionalValue(ui->edMETS->text());
  if (!newMets) return refuse(ui->edMETS, i18n::N_("Debe ingresar un valor válido para los METS"));
  const auto newRate = optionalValue(ui->edBPM->text());
  if (!newRate)
    return refuse(ui->edBPM, i18n::N_("Debe ingresar un valor válido para la frecuencia cardíaca"));
  const auto newSystolic = optionalValue(ui->edSysBP->text());
  if (!newSystolic)
    return refuse(ui->edSysBP, i18n::N_("Debe ingresar un valor válido para la presión arterial sistólica"));
  const auto newDiastolic = optionalValue(ui->edDiaBP->text());
  if (!newDiastolic)
    return refuse(ui->edDiaBP, i18n::N_("Debe ingresar un valor válido para la presión arterial diastólica"));
  const auto newProduct = optionalValue(ui->edDP->text());
  if (!newProduct) return refuse(ui->edDP, i18n::N_("Debe ingresar un valor válido para el doble producto"));

  // Working copies, so a bad cell halfway through the grid leaves the members whole. Entries
  // beyond leadCount keep their earlier values.
  std::array<double, maxLeads> newLevel = stLevel, newSlope = stSlope;
  for (int lead = 0; lead < leadCount(); ++lead) {
    for (int row = 0; row < 2; ++row) {
      const QTableWidgetItem* cell = ui->gridST->item(row, lead);
      // ST level and slope may be negative, so the sign is not tested. Unlike the fields above, an
      // empty or missing cell is refused and not read as 0.
      const auto value = leadingNumber(cell ? cell->text() : QString());
      if (!value) {
        // Makes the faulty cell current before the grid gets the focus, so the user lands on the
        // value to correct.
        ui->gridST->setCurrentCell(row, lead);
        return refuse(ui->gridST, row == 0 ? i18n::N_("Debe ingresar un valor válido para el nivel ST")
                                           : i18n::N_("Debe ingresar un valor válido para la pendiente ST"));
      }
      (row == 0 ? newLevel : newSlope)[lead] = *value;
    }
  }

  // Every field has been read by now and nothing below can refuse, so the members change all
  // together.
  duration = stage.duration;
  speed = stage.speed;
  incline = stage.incline;
  workload = stage.workload;
  mets = *newMets;
  heartRate = *newRate;
  systolicPressure = *newSystolic;
  diastolicPressure = *newDiastolic;
  doubleProduct = *newProduct;
  stLevel = newLevel;
  stSlope = newSlope;
  comment = ui->edComment->text().toStdString();
  QDialog::accept();
}
