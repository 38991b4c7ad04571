#pragma once
// The live test window's strip page: a one-page report with the study heading, the stage
// values, the last blood pressure and an ECG strip of the printed leads, printed without
// preview on the queue chosen last, else the default (or on the printer given), on the
// printer's paper: what does not go out (also a job that its queue gives up later or holds),
// or a page that paper cuts, is told, and a print never starts inside another. Every print is one strip
// length at 25 mm/s: a manual print from a chosen start of recording time, moved back when the strip would
// run past the recording's end; the automatic print at a stage change the strip that ends 7 s before the
// change.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

class PrintQueues;
class QPrinter;
class TECGFilter;
class TErgoManager;
class TErgoProtocolStage;
class TErgoStudy;
class TfrReport;
class TfrView;

class TSessionStripReport {
 public:
  static constexpr const char* stripViewName = "CurrentStripGraphic";
  static constexpr double automaticLead = 7.0;  // seconds between the strip's end and the change

  // Borrows the engine and the study. Without an engine every print comes from the study's
  // stored recording, with the values of its protocol's stage at the strip start.
  TSessionStripReport(TErgoManager* engine, TErgoStudy* study);
  ~TSessionStripReport();
  TSessionStripReport(const TSessionStripReport&) = delete;
  TSessionStripReport& operator=(const TSessionStripReport&) = delete;

  // Puts the strip view in the placeholder's place once; sets the strip length.
  void createStripView();
  // Prints the strip from `start` seconds of recording time (kept within the recording) with
  // the values of the engine's current stage: from the live rings while they still hold
  // the strip, else from the stored recording. False when nothing printed.
  bool printFrom(double start, const std::string& description);
  // The page printFrom prints, prepared and not printed (for saving it otherwise).
  TfrReport& prepareFrom(double start, const std::string& description);
  // The stage-change print: when automatic printing is on and the stage just appended to
  // the study's protocol has its print flag, prints with that stage's values the strip
  // ending 7 s before the change. False when nothing printed.
  bool printClosedStage(bool automaticPrint);

  double stripLength = 0.0;  // seconds the strip view holds at 25 mm/s; 0 until created
  double stripStart = 0.0;   // start of the printed span on the printed signal's time line
  float printSpeed = 0, printIncline = 0, printWorkload = 0;
  std::string currentDescription;
  // Borrowed; null prints on the queue chosen last, else the default (told when neither is).
  QPrinter* printer = nullptr;
  // The machine's print queues; replaced by tests.
  std::shared_ptr<PrintQueues> queues;
  // Told, in the user's language, when a print did not go out or its page was cut.
  std::function<void(const std::string& text)> tell = [](const std::string&) {};

 private:
  void buildTemplate();
  void takeStageValues(const TErgoProtocolStage& stage);
  bool inLiveRings(double liveStart) const;
  void prepare();
  bool printPrepared();
  void getValue(const std::string& name, std::string& value) const;
  void enterRect(TfrView& view);
  std::string eventWorkLoad() const;
  std::string eventPasPad() const;

  TErgoManager* engine;
  TErgoStudy* study;
  std::unique_ptr<TfrReport> report;
  bool fromRecording = false;  // the strip comes from the stored recording
  bool printing = false;
  std::unique_ptr<TECGFilter> recordingFilter;
  QObject queuedJobs;  // follows the jobs given to print queues; they are let go with it
};
