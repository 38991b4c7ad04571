#pragma once
// The report options of one study: tables, graphics and pages of the stress-test report,
// event strips, full disclosure, leads, rhythm lead and the resting-ECG measures. OK
// validates first, then writes the options, saves the study's report data and copies the
// 31 shared options into the database-wide defaults; Cancel writes nothing.
#include <QDialog>

#include <memory>

class QCheckBox;
class TErgoReportData;

namespace Ui {
class TFormReportOptions;
}

class TFormReportOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TFormReportOptions(QWidget* owner = nullptr);
  ~TFormReportOptions() override;

  // The report data the next showing edits (not owned).
  void setReportData(TErgoReportData* data);
  // Enables the stress-test panels (tables, graphics, event strips, columns, full disclosure).
  void enableOptions(bool enabled);
  void enableFullDisclosureOptions(bool enabled);

  void retranslateUi();
  // Raises "reportData no fue asignado" without report data.
  int exec() override;
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  QCheckBox* leadCheck(int lead) const;

  std::unique_ptr<Ui::TFormReportOptions> ui;
  TErgoReportData* reportData = nullptr;
  bool showCM5 = false;
};

extern TFormReportOptions* FormReportOptions;
