#pragma once
// The report texts of one study: a text per report variable that replaces its computed
// value (the maxima of a stress test, the intervals and pressures of a resting ECG). OK
// stores the texts typed (a blank field removes one) and saves, unless they would print a
// predicted submaximum above the maximum; Cancel writes nothing, and Escape and the close
// button ask first when a text was typed.
#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TErgoStudy;

namespace Ui {
class TFormReportDataEditor;
}

class TFormReportDataEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TFormReportDataEditor(QWidget* owner = nullptr);
  ~TFormReportDataEditor() override;

  // The study whose report texts the next showing edits (not owned).
  void setReportData(TErgoStudy* reported);

  void retranslateUi();
  // Raises "reportData no fue asignado" when the study has no report data.
  int exec() override;
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  std::string typedText(std::size_t row) const;
  std::optional<double> printedNumber(const std::string& key) const;

  std::unique_ptr<Ui::TFormReportDataEditor> ui;
  TErgoStudy* study = nullptr;
  std::vector<std::string> keys;
};

extern TFormReportDataEditor* FormReportDataEditor;
