#pragma once
// The acquisition device: the USB amplifier or the demonstration recording
// ("adquisition/source": "USB" or "DEMO") and whether the CM5 lead is offered ("show/CM5").
// Loaded from the settings at every showing; OK needs a device, then writes both keys;
// Cancel writes nothing.
#include <QDialog>

#include <memory>

namespace Ui {
class TFormSourceConfig;
}

class TFormSourceConfig : public QDialog {
  Q_OBJECT
 public:
  explicit TFormSourceConfig(QWidget* owner = nullptr);
  ~TFormSourceConfig() override;

  void retranslateUi();
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TFormSourceConfig> ui;
};

extern TFormSourceConfig* FormSourceConfig;
