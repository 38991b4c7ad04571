#pragma once
// The languages of the user interface ("language/application") and of the reports
// ("language/report"). The offered languages are those with a catalogue of the domain
// "default", respectively "ErgoReport", when the form is built, named through the domain
// "IsoToLanguageNames"; entry 0 is the system default (the empty code). Every showing
// reselects both boxes from the settings; OK writes both keys; Cancel writes nothing.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QComboBox;

namespace Ui {
class TFormLanguageConfig;
}

class TFormLanguageConfig : public QDialog {
  Q_OBJECT
 public:
  explicit TFormLanguageConfig(QWidget* owner = nullptr);
  ~TFormLanguageConfig() override;

  void retranslateUi();
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  static std::vector<std::string> fillLanguages(QComboBox* box, const std::string& domain);
  static void selectStored(QComboBox* box, const std::vector<std::string>& codes, const std::string& key);

  std::unique_ptr<Ui::TFormLanguageConfig> ui;
  std::vector<std::string> appLanguages;     // codes; entry 0 is the empty text
  std::vector<std::string> reportLanguages;  // the same for the reports
};

extern TFormLanguageConfig* FormLanguageConfig;
