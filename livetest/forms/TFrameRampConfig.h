#pragma once
// The ramp parameters of a treadmill ramp protocol, on the ramp page of the protocol editor:
// initial, final and recovery speed and incline, test duration, desired VO2 max, exercise
// type and the interval of printed stage ends. The final incline and the desired VO2 max
// follow each other through the ACSM equations; the defaults come from the patient's age.
// The frame stores nothing: the editor shows in it the plan read back from a ramp's stages, or
// the defaults, whenever a ramp protocol is shown, and turns its plan() into stages.
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "RampPlan.h"

class QButtonGroup;
class QLineEdit;
class TUpDown;

namespace Ui {
class TFrameRampConfig;
}

class TFrameRampConfig : public QWidget {
  Q_OBJECT
 public:
  explicit TFrameRampConfig(QWidget* owner = nullptr);
  ~TFrameRampConfig() override;

  // The age of the patient the defaults are for; without one, those of age 40.
  void setPatientAge(std::optional<int> age) { patientAge = age; }
  // The unit the speeds are shown and typed in ("km/h" or "mph"); the plan stays in km/h. The
  // editor shows its values again after a change.
  void setSpeedUnit(const QString& unit);

  // Test of 10 minutes, walking from 3 to 6 km/h, no incline but the final one that reaches
  // the predicted VO2 max of the patient's age, nothing in recovery.
  void setDefaults();
  // The defaults ("Previsto" still from the patient's age) with the plan's values over them
  // and the exercise type that its initial speed gives; the desired VO2 max follows the final
  // speed and incline.
  void showPlan(const RampPlan& plan);
  // The values on screen.
  RampPlan plan() const;
  // Whether the user changed a value since the last defaults.
  bool isChanged() const { return changed; }
  // Whether the frame shows its defaults, untouched.
  bool showsDefaults() const { return defaults && !changed; }
  ExerciseType exerciseType() const;

  void retranslateUi();

 private:
  void valueEditChange(QLineEdit* edit, TUpDown* upDown);
  void upDownClick(TUpDown* upDown, QLineEdit* edit);
  void edRSpeedEndChange();
  void edRVO2MaxExpChange();
  void rgExerciseTypeClick();
  void edMakeEventChange();
  void upMakeEventClick();
  void writeEditsFromUpDowns();
  // Speeds between km/h and the up-down positions, tenths of the shown unit.
  int speedPosition(double kmh) const;
  float speedOf(const TUpDown* upDown) const;
  float speedOf(const QLineEdit* edit) const;

  std::unique_ptr<Ui::TFrameRampConfig> ui;
  QButtonGroup* exerciseTypes = nullptr;
  bool changed = false;
  bool defaults = false;  // the values are the defaults, not a plan shown
  std::optional<int> patientAge;
  double kmPerUnit = 1.0;  // of the shown speed unit
};
