// Age, training zone and body-mass index: the fields computed from others.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

#include <string>

#include "PatientHeight.h"
#include "PatientSex.h"
#include "QtText.h"
#include "TFormStudyData.h"
#include "TextFormat.h"
#include "Translation.h"
#include "WorkstationLocale.h"
#include "ui_TFormStudyData.h"

namespace {

// Floor division of a possibly negative numerator.
int floorDiv(int numerator, int denominator) {
  // Division in C++ drops the fraction towards zero, so a negative inexact result needs one less:
  // -136 / 100 gives -1 and becomes -2. The denominator must be positive.
  const int quotient = numerator / denominator;
  return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

}  // namespace

// The whole text must be a number. On failure value is overwritten with 0, so the result has to be
// tested before value is used.
bool TFormStudyData::readDecimal(const QString& text, double& value) {
  bool ok = false;
  value = QString::fromStdString(text::withDecimalPoint(text.trimmed().toStdString())).toDouble(&ok);
  return ok;
}

int TFormStudyData::calendarAge(const QDate& birth, const QDate& on) {
  if (!birth.isValid() || !on.isValid()) return 0;
  int age = on.year() - birth.year();
  // The year counts only once the birthday has been reached: born on 29 February 2000, a person is
  // 22 on 28 February 2023 and 23 on 1 March.
  if (on.month() < birth.month() || (on.month() == birth.month() && on.day() < birth.day())) --age;
  return age;
}

std::pair<int, int> TFormStudyData::trainingZone(int heartRateBase, int age) {
  // With base 220 and age 50 the maximum is 170. 85 % of it is 144.5, and (14450 + 49) / 100 gives
  // 144.
  const int maximum = heartRateBase - age;
  // 85 % rounded to nearest, exact halves down: floor((85 * maximum + 49) / 100).
  return {maximum, floorDiv(85 * maximum + 49, 100)};
}

QString TFormStudyData::bodyMassIndexText(const QString& weight, const QString& height) {
  double kilograms = 0;
  double metres = 0;
  if (weight.trimmed().isEmpty() || height.trimmed().isEmpty()) return QString();
  // The range is tested before the division below, so a height outside it gives an empty index and
  // not a senseless figure.
  if (!readDecimal(weight, kilograms) || !readDecimal(height, metres) || !patientheight::inMetres(metres))
    return QString();
  // asprintf writes a point in every locale, hence the replacement below. 80 kg and 1.75 m give
  // 26.12; a result under 10 is padded with a leading blank.
  QString text = QString::asprintf("%5.2f", kilograms / (metres * metres));
  text.replace(QChar('.'), workstationDecimalSeparator());
  return text;
}

void TFormStudyData::edPatientWeightExit() {
  ui->edIMC->setText(bodyMassIndexText(ui->edPatientWeight->text(), ui->edPatientHeight->text()));
  checkHeight();
}

// Blank text or text that is not a whole number gives no age, which callers can tell apart from an
// age of 0.
std::optional<int> TFormStudyData::patientAge() const {
  bool ok = false;
  const int age = ui->edPatientAge->text().trimmed().toInt(&ok);
  return ok ? std::optional<int>(age) : std::nullopt;
}

void TFormStudyData::edPatientAgeChange() {
  // The base depends on the gender as well as on the age, so the prediction is out of date after
  // either of them changes.
  heartRateBase = ui->cbGender->currentIndex() == patientsex::female ? 210 : 220;
  ui->lbFormula->setText(qs(
      i18n::substitute("< 100%%" + i18n::_(" = FC máx. de %d - [edad] >"), {std::to_string(heartRateBase)})));
  // Without an age there is no predicted heart rate.
  const std::optional<int> age = patientAge();
  // Old predictions are cleared and not left standing; validate accepts the empty zones as long as
  // there is no age.
  if (!age) {
    ui->edPatientTrainingZoneMax->clear();
    ui->edPatientTrainingZoneSubMax->clear();
    return;
  }
  const auto [maximum, submaximum] = trainingZone(heartRateBase, *age);
  ui->edPatientTrainingZoneMax->setText(QString::number(maximum));
  ui->edPatientTrainingZoneSubMax->setText(QString::number(submaximum));
}

void TFormStudyData::dtBirthDateExit() {
  // From here on the date box counts again: writeRecords stores its date and no longer the kept
  // text.
  unreadBirthDate.reset();
  ui->lbBirthDateUnread->hide();
  // The age is the one on the day of the study, not today's, so an old study keeps the age the
  // patient had then.
  ui->edPatientAge->setText(QString::number(calendarAge(ui->dtBirthDate->date(), studyStart.date())));
}
