#pragma once
// The exercise machine: manual control, or one of the controller library's machines on one
// of its serial ports ("controller/type": the machine's id, "controller/port": the port;
// both empty for manual control). The lists hold the library's exported names and ports in
// their order. Loaded from the settings at every showing; OK needs a choice, then writes
// both keys; Cancel writes nothing. No controller is made here.
#include <QDialog>

#include <memory>

namespace Ui {
class TFormControllerConfig;
}

class TFormControllerConfig : public QDialog {
  Q_OBJECT
 public:
  explicit TFormControllerConfig(QWidget* owner = nullptr);
  ~TFormControllerConfig() override;

  void retranslateUi();
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fitTitle();
  void fillLists();
  void setListsEnabled(bool on);
  void rbManualClick();
  void rbAutomaticClick();

  std::unique_ptr<Ui::TFormControllerConfig> ui;
};

extern TFormControllerConfig* FormControllerConfig;
