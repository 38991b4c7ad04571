/*
 * Keeps a ramp's speeds, inclines, duration and desired VO2 max in step on screen and converts
 * them to and from a RampPlan. A speed or incline is held twice, as text in an edit and as whole
 * tenths in its spinner, and the handlers copy one to the other, blocking signals where an echo
 * would overwrite a value. A new final speed or incline recomputes the VO2 max; a new VO2 max
 * recomputes the final incline. Loading sets the spinners first, writes the edits from them and
 * clears the change mark last, while plan() reads the edits.
 */
#include "TFrameRampConfig.h"

#include <QButtonGroup>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <utility>

#include "CatalogueTranslator.h"
#include "DecimalKeyFilter.h"
#include "DecimalText.h"
#include "TErgoProtocolStage.h"
#include "WorkstationLocale.h"
#include "ui_TFrameRampConfig.h"

namespace {

constexpr int defaultAge = 40;
constexpr int defaultTestMinutes = 10;
// Also what plan() falls back to when the interval edit holds no whole number.
constexpr int defaultEventMinutes = 3;
// Initial and final speed of each exercise type; speedPosition converts them when another unit is
// shown.
constexpr std::pair<double, double> walkingSpeeds{3.0, 6.0}, joggingSpeeds{8.0, 12.0};  // km/h

// The up-down position of a value: its tenths, truncated (a tolerance keeps 5.7 at 57).
int tenths(double value) {
  // The clamp keeps the cast within int for very large typed numbers, since converting an
  // out-of-range double to int is undefined.
  return static_cast<int>(std::trunc(std::clamp(value * 10 + 1e-9, -1e9, 1e9)));
}

// Text without a leading number counts as 0.
float editValue(const QLineEdit* edit) {
  return static_cast<float>(leadingDecimal(edit->text()).value_or(0.0));
}

// Moves a spinner without valueChanged, so upDownClick does not rewrite the edit the user may be
// typing in.
void setPosition(TUpDown* upDown, int position) {
  const QSignalBlocker blocker(upDown);
  upDown->setValue(position);
}

}  // namespace

TFrameRampConfig::TFrameRampConfig(QWidget* owner)
    : QWidget(owner), ui(std::make_unique<Ui::TFrameRampConfig>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  exerciseTypes = new QButtonGroup(this);
  exerciseTypes->addButton(ui->rbWalking, static_cast<int>(ExerciseType::walking));
  exerciseTypes->addButton(ui->rbJogging, static_cast<int>(ExerciseType::jogging));
  ui->rbWalking->setChecked(true);
  ui->rbSimultaneousNo->setChecked(true);
  // These first values are written before the signals are connected, so no handler runs and
  // nothing is marked as changed.
  ui->edRSpeedInit->setText("3");
  ui->edRSpeedEnd->setText("6");
  for (QLineEdit* edit : {ui->edRSpeedRec, ui->edRInclineInit, ui->edRInclineEnd, ui->edRInclineRec})
    edit->setText("0");
  ui->edRVO2MaxExp->setText("68");
  ui->edMakeEvent->setText(QString::number(defaultEventMinutes));
  ui->upMakeEvent->setValue(defaultEventMinutes);

  // UpDown5, UpDown6 and UpDown2 belong to the initial, final and recovery incline.
  // writeEditsFromUpDowns repeats this pairing, so a change here is needed there too.
  const std::pair<QLineEdit*, TUpDown*> pairs[] = {
      {ui->edRSpeedInit, ui->udSpeedInit}, {ui->edRSpeedEnd, ui->udSpeedEnd},
      {ui->edRSpeedRec, ui->udSpeedRec},   {ui->edRInclineInit, ui->UpDown5},
      {ui->edRInclineEnd, ui->UpDown6},    {ui->edRInclineRec, ui->UpDown2}};
  for (const auto& [edit, upDown] : pairs) {
    DecimalKeyFilter::install(edit);
    // The edit's own handler then sets the spinner through setPosition, which is blocked, so the
    // round trip ends there.
    connect(upDown, &QSpinBox::valueChanged, this, [this, upDown, edit] { upDownClick(upDown, edit); });
    // The two final values share a handler because the VO2 max depends on both.
    if (edit == ui->edRSpeedEnd || edit == ui->edRInclineEnd)
      connect(edit, &QLineEdit::textChanged, this, [this] { edRSpeedEndChange(); });
    else
      connect(edit, &QLineEdit::textChanged, this, [this, edit, upDown] { valueEditChange(edit, upDown); });
  }
  DecimalKeyFilter::install(ui->edRVO2MaxExp);
  connect(ui->edRVO2MaxExp, &QLineEdit::textChanged, this, [this] { edRVO2MaxExpChange(); });
  // idClicked comes from a user's click and not from setChecked, so setDefaults and showPlan can
  // select a type without their speeds being replaced by that type's usual ones.
  connect(exerciseTypes, &QButtonGroup::idClicked, this, [this] { rgExerciseTypeClick(); });
  connect(ui->edMakeEvent, &QLineEdit::textChanged, this, [this] { edMakeEventChange(); });
  connect(ui->upMakeEvent, &QSpinBox::valueChanged, this, [this] { upMakeEventClick(); });
  // Any change after the defaults is the user's: setDefaults clears the mark when it is done.
  const auto markChanged = [this] { changed = true; };
  for (const auto& [edit, upDown] : pairs) connect(edit, &QLineEdit::textChanged, this, markChanged);
  for (QLineEdit* edit : {ui->edRVO2MaxExp, ui->edMakeEvent})
    connect(edit, &QLineEdit::textChanged, this, markChanged);
  connect(ui->dtpTestLapse, &QTimeEdit::timeChanged, this, markChanged);
  connect(exerciseTypes, &QButtonGroup::idClicked, this, markChanged);
  retranslateUi();
}

// Defined here, where the Ui class is complete, as the unique_ptr needs it to delete the form.
TFrameRampConfig::~TFrameRampConfig() = default;

void TFrameRampConfig::retranslateUi() {
  ui->retranslateUi(this);
}

// Anything but a checked jogging button, even no checked button, counts as walking.
ExerciseType TFrameRampConfig::exerciseType() const {
  return exerciseTypes->checkedId() == static_cast<int>(ExerciseType::jogging) ? ExerciseType::jogging
                                                                               : ExerciseType::walking;
}

void TFrameRampConfig::setDefaults() {
  ui->dtpTestLapse->setTime(QTime(0, defaultTestMinutes, 0));
  const float vo2 = RampPlan::predictedVO2Max(patientAge.value_or(defaultAge));
  {
    // Blocked because edRVO2MaxExpChange would otherwise compute an incline from the exercise type
    // and final speed still left from before.
    const QSignalBlocker blocker(ui->edRVO2MaxExp);
    ui->edRVO2MaxExp->setText(workstationDecimal(vo2, 2));
  }
  ui->edRVO2MaxDef->setText(ui->edRVO2MaxExp->text());
  ui->rbWalking->setChecked(true);
  setPosition(ui->udSpeedInit, speedPosition(walkingSpeeds.first));
  setPosition(ui->udSpeedRec, 0);
  setPosition(ui->UpDown5, 0);
  setPosition(ui->UpDown2, 0);
  setPosition(ui->udSpeedEnd, speedPosition(walkingSpeeds.second));
  // Needs the final speed's spinner already set, since the incline is solved for that speed, as
  // rounded to a tenth of the shown unit.
  setPosition(ui->UpDown6, RampPlan::inclineTenthsFor(ExerciseType::walking, vo2, speedOf(ui->udSpeedEnd)));
  writeEditsFromUpDowns();
  // Comes last because setting the duration above may have run markChanged.
  changed = false;
  defaults = true;
}

void TFrameRampConfig::showPlan(const RampPlan& plan) {
  setDefaults();
  constexpr int longestLapse = 59 * 60 + 59;  // what "mm:ss" shows
  // A plan of 4000 seconds is shown as 59:59, and a negative one as 00:00.
  ui->dtpTestLapse->setTime(QTime(0, 0).addSecs(std::clamp(plan.testSeconds, 0, longestLapse)));
  const ExerciseType type = plan.exerciseType();
  (type == ExerciseType::jogging ? ui->rbJogging : ui->rbWalking)->setChecked(true);
  setPosition(ui->udSpeedInit, speedPosition(plan.speedInit));
  setPosition(ui->udSpeedEnd, speedPosition(plan.speedEnd));
  setPosition(ui->udSpeedRec, speedPosition(plan.speedRecovery));
  setPosition(ui->UpDown5, tenths(plan.inclineInit));
  setPosition(ui->UpDown6, tenths(plan.inclineEnd));
  setPosition(ui->UpDown2, tenths(plan.inclineRecovery));
  writeEditsFromUpDowns();
  {
    const QSignalBlocker blocker(ui->edRVO2MaxExp);
    // Reads the edits just written, so the VO2 max matches the rounded values on screen rather
    // than the plan's exact ones. It must therefore follow writeEditsFromUpDowns.
    ui->edRVO2MaxExp->setText(workstationDecimal(
        RampPlan::oxygenUptake(type, speedOf(ui->edRSpeedEnd), editValue(ui->edRInclineEnd)), 2));
  }
  // Left unblocked so that upMakeEventClick copies the interval into its edit.
  ui->upMakeEvent->setValue(plan.eventMinutes);
  changed = false;
  defaults = false;
}

// An unknown unit falls back to km/h with a factor of 1. The numbers on screen are not converted:
// a "3.0" typed as km/h is read as 3.0 of the new unit until the values are shown again.
void TFrameRampConfig::setSpeedUnit(const QString& unit) {
  const std::string name = unit.toStdString();
  const bool known = TErgoProtocolStage::hasUnits("speed", name);
  kmPerUnit = known ? TErgoProtocolStage::convertToDefaultUnits("speed", 1.0, name) : 1.0;
  for (QLabel* label : {ui->lbSpeedInitUnits, ui->lbSpeedEndUnits, ui->lbSpeedRecUnits})
    label->setText(known ? unit : QStringLiteral("km/h"));
}

int TFrameRampConfig::speedPosition(double kmh) const {
  // Rounds to the nearest tenth, where tenths() truncates, because the division seldom lands on a
  // whole tenth. With kmPerUnit at 1.609, 3 km/h gives 18.6 and so position 19, shown as 1.9.
  return static_cast<int>(std::lround(kmh / kmPerUnit * 10));
}

float TFrameRampConfig::speedOf(const TUpDown* upDown) const {
  return static_cast<float>(upDown->value() * 0.1 * kmPerUnit);
}

// Keeps the digits past the tenth that the spinner drops: "3.75" is 3.75 units here but position
// 37 there.
float TFrameRampConfig::speedOf(const QLineEdit* edit) const {
  return static_cast<float>(editValue(edit) * kmPerUnit);
}

void TFrameRampConfig::writeEditsFromUpDowns() {
  const std::pair<QLineEdit*, TUpDown*> pairs[] = {
      {ui->edRSpeedInit, ui->udSpeedInit}, {ui->edRSpeedEnd, ui->udSpeedEnd},
      {ui->edRSpeedRec, ui->udSpeedRec},   {ui->edRInclineInit, ui->UpDown5},
      {ui->edRInclineEnd, ui->UpDown6},    {ui->edRInclineRec, ui->UpDown2}};
  for (const auto& [edit, upDown] : pairs) {
    // Unblocked, writing the final speed would run edRSpeedEndChange while the final incline's
    // edit still held its old text, and that would reset UpDown6 before its turn in this loop.
    const QSignalBlocker blocker(edit);
    edit->setText(workstationDecimal(upDown->value() * 0.1, 1));
  }
}

RampPlan TFrameRampConfig::plan() const {
  RampPlan plan;
  const QTime lapse = ui->dtpTestLapse->time();
  // Hours are left out, in keeping with the "mm:ss" display.
  plan.testSeconds = lapse.minute() * 60 + lapse.second();
  plan.speedInit = speedOf(ui->edRSpeedInit);
  plan.speedEnd = speedOf(ui->edRSpeedEnd);
  plan.speedRecovery = speedOf(ui->edRSpeedRec);
  plan.inclineInit = editValue(ui->edRInclineInit);
  plan.inclineEnd = editValue(ui->edRInclineEnd);
  plan.inclineRecovery = editValue(ui->edRInclineRec);
  bool isNumber = false;
  const int minutes = ui->edMakeEvent->text().trimmed().toInt(&isNumber);
  plan.eventMinutes = isNumber ? minutes : defaultEventMinutes;
  return plan;
}

void TFrameRampConfig::valueEditChange(QLineEdit* edit, TUpDown* upDown) {
  if (edit->text().isEmpty()) {
    // Setting "0" emits textChanged and so runs this method again, and that second run moves the
    // spinner; hence the return.
    edit->setText("0");
    return;
  }
  // Text that does not start with a number leaves the spinner where it was.
  if (const auto value = leadingDecimal(edit->text())) setPosition(upDown, tenths(*value));
}

void TFrameRampConfig::upDownClick(TUpDown* upDown, QLineEdit* edit) {
  // Position 57 becomes 5.7 in the workstation's decimal format. The edit's signal stays on, so
  // stepping a final value updates the VO2 max as typing does.
  edit->setText(workstationDecimal(upDown->value() * 0.1, 1));
}

// Runs for either final edit without knowing which one changed, so it brings both spinners up to
// date before computing the VO2 max.
void TFrameRampConfig::edRSpeedEndChange() {
  for (QLineEdit* edit : {ui->edRSpeedEnd, ui->edRInclineEnd})
    if (edit->text().isEmpty()) {
      const QSignalBlocker blocker(edit);
      edit->setText("0");
    }
  setPosition(ui->udSpeedEnd, tenths(editValue(ui->edRSpeedEnd)));
  setPosition(ui->UpDown6, tenths(editValue(ui->edRInclineEnd)));
  const float vo2 =
      RampPlan::oxygenUptake(exerciseType(), speedOf(ui->edRSpeedEnd), editValue(ui->edRInclineEnd));
  // Without the block, edRVO2MaxExpChange would solve the incline back from the rounded VO2 max
  // and replace what the user is typing.
  const QSignalBlocker blocker(ui->edRVO2MaxExp);
  ui->edRVO2MaxExp->setText(workstationDecimal(vo2, 2));
}

// The reverse of edRSpeedEndChange: the final speed and exercise type stay, and the final incline
// is solved to reach the typed VO2 max. Text without a number changes nothing.
void TFrameRampConfig::edRVO2MaxExpChange() {
  const auto vo2 = leadingDecimal(ui->edRVO2MaxExp->text());
  if (!vo2) return;
  setPosition(ui->UpDown6,
              RampPlan::inclineTenthsFor(exerciseType(), static_cast<float>(*vo2), speedOf(ui->udSpeedEnd)));
  const QSignalBlocker blocker(ui->edRInclineEnd);
  // Taken from the spinner, so the edit shows the incline after the spinner's range has limited
  // it. The block keeps the typed VO2 max from being recomputed.
  ui->edRInclineEnd->setText(workstationDecimal(ui->UpDown6->value() * 0.1, 1));
}

void TFrameRampConfig::rgExerciseTypeClick() {
  const auto [first, last] = exerciseType() == ExerciseType::walking ? walkingSpeeds : joggingSpeeds;
  setPosition(ui->udSpeedInit, speedPosition(first));
  setPosition(ui->udSpeedEnd, speedPosition(last));
  // Written with signals on, so a changed final speed recomputes the VO2 max for the new type at
  // the incline already shown. Jogging in km/h puts 8.0 and 12.0 here.
  ui->edRSpeedInit->setText(workstationDecimal(ui->udSpeedInit->value() * 0.1, 1));
  ui->edRSpeedEnd->setText(workstationDecimal(ui->udSpeedEnd->value() * 0.1, 1));
}

void TFrameRampConfig::edMakeEventChange() {
  bool isNumber = false;
  const int minutes = ui->edMakeEvent->text().trimmed().toInt(&isNumber);
  if (!isNumber) return;
  // Otherwise upMakeEventClick would rewrite the text during typing, turning "05" into "5".
  const QSignalBlocker blocker(ui->upMakeEvent);
  ui->upMakeEvent->setValue(minutes);
}

void TFrameRampConfig::upMakeEventClick() {
  const QSignalBlocker blocker(ui->edMakeEvent);
  ui->edMakeEvent->setText(QString::number(ui->upMakeEvent->value()));
}
