#pragma once
// The ST measurement method ("process/STCalc": calipers the user may move from the points
// found, or automatic) and the ST point ("process/STPoint": J + 80 or J + 60 ms). Loaded from
// the settings at every showing; OK needs a method, then writes both; Cancel writes nothing.
#include <QDialog>

#include <memory>

namespace Ui {
class TFormSTCalcConfig;
}

class TFormSTCalcConfig : public QDialog {
  Q_OBJECT
 public:
  explicit TFormSTCalcConfig(QWidget* owner = nullptr);
  ~TFormSTCalcConfig() override;

  void retranslateUi();
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TFormSTCalcConfig> ui;
};

extern TFormSTCalcConfig* FormSTCalcConfig;
