#pragma once
// The working units of treadmill speed ("workingUnits/treadmillSpeed": "km/h" or "mph") and
// ergometer workload ("workingUnits/ergometerWorkload": "watts" or "kgm/min"). A stored
// value outside its two is reported at the showing and leaves its pair unchanged; OK writes
// each pair that has a choice; Cancel writes nothing.
#include <QDialog>

#include <memory>

namespace Ui {
class TFormWorkingUnitsConfig;
}

class TFormWorkingUnitsConfig : public QDialog {
  Q_OBJECT
 public:
  explicit TFormWorkingUnitsConfig(QWidget* owner = nullptr);
  ~TFormWorkingUnitsConfig() override;

  void retranslateUi();
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TFormWorkingUnitsConfig> ui;
};

extern TFormWorkingUnitsConfig* FormWorkingUnitsConfig;
