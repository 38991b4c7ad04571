#pragma once
// The study window's report view: builds the study's report (the resting-ECG report for
// protocol type 2, the stress-test report otherwise), previews it with zoom and page
// navigation, prints it, saves it as PDF, chooses the institution heading and opens the
// report texts and report options editors. A failed build leaves the report shown before it
// (and the one printed and saved) in place.
#include <functional>
#include <memory>
#include <string>

#include "TFrameStudyView.h"

class EcgStripStart;
class PrintQueues;
class QPrinter;
class TFormEcgReport;
class TFormErgoReport;
class TfrPreview;
class TfrReport;

namespace Ui {
class TFrameReportView;
}

class TFrameReportView : public TFrameStudyView {
  Q_OBJECT
 public:
  // stripStart: where the resting-ECG report's strips start (the ECG view's strip).
  TFrameReportView(QWidget* owner, TErgoStudy* study, const EcgStripStart* stripStart);
  ~TFrameReportView() override;

  // Builds and shows the report.
  void refreshView() override;
  // Refills the heading list and selects the heading named by "institution/name".
  void reloadSettings() override;

  // Prints the shown report through the print dialog on the paper chosen there, each page
  // in its orientation; asks first when that paper would cut pages, and tells a print
  // that did not go out. Without a printer it says so and points to saving the report.
  void print();
  // Proposes "<surname> <name> - Informe Ergometría" and exports the shown report's pages.
  void saveAsPdf();

  // The report of the last successful build; null before one.
  TfrReport* currentReport() const { return current; }
  TfrPreview* preview() const;

  void retranslateUi();

  // Dialogs, replaced by tests: the file to save to (empty: cancelled), messages, and
  // warnings (a print that failed or waits).
  std::function<QString(const QString& proposedName)> askPdfFileName;
  std::function<void(const QString& text)> showMessage;
  std::function<void(const QString& text)> showWarning;
  // Printing, replaced by tests: the machine's print queues (CUPS's); the print dialog on
  // the printer, opened on `queue` (the destination, empty with none) and leaving there the
  // queue chosen (false: cancelled); a question (false: cancelled).
  std::shared_ptr<PrintQueues> printQueues;
  std::function<bool(QPrinter& printer, int pageCount, std::string& queue)> askPrinter;
  std::function<bool(const QString& text)> confirm;
  // Asked by the refresh command before it rebuilds; false leaves the report as it is.
  std::function<bool()> beforeRefresh = [] { return true; };

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Builds into new report objects; they replace the shown ones only when the build succeeds.
  void build();
  void ActionHeadingExecute(int index);
  void ActionEditExecute();
  void ActionOptionsExecute();
  void ActionMailExecute();

  std::unique_ptr<Ui::TFrameReportView> ui;
  const EcgStripStart* stripStart;
  std::unique_ptr<TFormErgoReport> ergoReport;
  std::unique_ptr<TFormEcgReport> ecgReport;
  TfrReport* current = nullptr;
  int savedPage = 0;
  bool fillingHeadings = false;
};
