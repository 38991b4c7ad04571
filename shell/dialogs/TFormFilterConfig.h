#pragma once
// The ECG filter settings: baseline-wander removal ("filter/baseline") and the noise filter
// ("filter/noise"). The controls are loaded from the settings at every showing; OK checks
// the choice, then writes both keys; Cancel writes nothing.
#include <QDialog>

#include <memory>

namespace Ui {
class TFormFilterConfig;
}

class TFormFilterConfig : public QDialog {
  Q_OBJECT
 public:
  explicit TFormFilterConfig(QWidget* owner = nullptr);
  ~TFormFilterConfig() override;

  void retranslateUi();
  // OK: refuses a noise filter without a type, else writes the settings and closes with mrOk.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void checkFilterClick();

  std::unique_ptr<Ui::TFormFilterConfig> ui;
};

extern TFormFilterConfig* FormFilterConfig;
