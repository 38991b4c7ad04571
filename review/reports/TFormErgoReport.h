#pragma once
// The stress-test report of one study: the options it prints with, the five datasets that
// decide how often each band prints (summary, stages, leads, event strips, full-disclosure
// pages) and the value callback that answers every bracketed name of the templates.
// Cursors live here; the value callback reads them without moving them. A form serves one
// preparation: preparing alters its template for good.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "TfrReport.h"
#include "TfrUserDataset.h"

class TErgoStudy;
class TErgoEvent;
class TErgoProtocolStage;
class TfrView;

class TFormErgoReport {
 public:
  static constexpr int maxLeads = 16;
  // Width of the event-strip view of both templates, in report units (3.6 per mm).
  static constexpr int eventStripWidth = 676;
  // Page indexes of the templates.
  enum TemplatePage {
    summaryPage = 0,
    tablesPage,
    stLevelPage,
    stSlopePage,
    averagesPage,
    eventsPage,
    fullPage
  };

  TFormErgoReport();
  TFormErgoReport(const TFormErgoReport&) = delete;
  TFormErgoReport& operator=(const TFormErgoReport&) = delete;

  // Builds the report of the study (not owned) in the language of "language/report" and
  // the text domain "ErgoReport", and restores both on every exit.
  void prepare(TErgoStudy* reported);

  // The steps of prepare: binds the study, reads the unit texts and the options; alters
  // the active template.
  void setStudy(TErgoStudy* reported);
  void readOptions();
  void setupBands();
  // Hides the placeholder and puts a graphic view of the class in its place on the page.
  void replaceMemoByView(int pageIndex, const std::string& placeholder, const std::string& className,
                         const std::string& viewName);

  // The value of a bracketed name; an unknown name leaves `value` as it was.
  void report1GetValue(const std::string& name, std::string& value);
  // Fills pictures, the conclusion and the graphic views just before they print.
  void report1EnterRect(std::vector<std::string>& memo, TfrView& view);

  TfrReport report1;  // 13 leads
  TfrReport report2;  // 12 leads
  TfrReport* activeReport = nullptr;
  // Pictures that could not be loaded during the last preparation, one message each, for
  // the caller to show once preparation is over.
  std::vector<std::string> warnings;

  TErgoStudy* study = nullptr;
  bool showCM5 = false;

  std::string speedUnits, inclineUnits, workloadUnits;  // at most 15 characters each

  bool printProtocolTable = false;
  bool printSTLevelTable = false;
  bool printSTSlopeTable = false;
  bool printProtocolGraphic = false;
  bool printSTLevelGraphic = false;
  bool printSTSlopeGraphic = false;
  bool printAveragedBeats = false;
  bool printCompleteEvent = false;
  bool printTwoColumns = false;
  bool printFullDisclosure = false;
  std::array<bool, maxLeads> printLead{};

  double fullDisclosureStart = 0.0;
  double fullDisclosureDuration = 0.0;
  int fullDisclosureRowsPerPage = 30;
  double fullDisclosureSecondsPerRow = 10.0;
  int fullDisclosureLead = 0;
  double fullDisclosureHeightFactor = 2.5;

  // Dataset cursors. The phase counters number the stage rows up to the current one.
  bool summaryPending = false;
  int stageIndex = 0;
  double stageStartTime = 0.0;
  int restCount = 0, exerciseCount = 0, recoveryCount = 0;
  int leadIndex = 0;
  int eventIndex = 0;
  double eventOffset = 0.0;
  double stripDuration = 0.0;
  double fullDisclosurePageStart = 0.0;

  TfrUserDataset dataSummary{"dataSummary"};
  TfrUserDataset dataStageTable{"dataStageTable"};
  TfrUserDataset dataLeadTable{"dataLeadTable"};
  TfrUserDataset dataEventStrips{"dataEventStrips"};
  TfrUserDataset dataFullDisclosureSegments{"dataFullDisclosureSegments"};

 private:
  // Each stage's averaged beat: this many seconds of the averaged-beat signal per stage.
  static constexpr double averagedBeatSeconds = 0.8;
  void dataSummaryFirst();
  void dataSummaryNext();
  void dataSummaryCheckEOF(bool& eof);
  void dataStageTableFirst();
  void dataStageTableNext();
  void dataStageTableCheckEOF(bool& eof);
  void dataLeadTableFirst();
  void dataLeadTableNext();
  void dataLeadTableCheckEOF(bool& eof);
  void dataEventStripsFirst();
  void dataEventStripsNext();
  void dataEventStripsCheckEOF(bool& eof);
  void dataFullDisclosureSegmentsFirst();
  void dataFullDisclosureSegmentsNext();
  void dataFullDisclosureSegmentsCheckEOF(bool& eof);

  // Counts the stage row now at stageIndex in its phase's counter.
  void countStageRow();
  // The next event from `from` on that the report shows, or the event count.
  int nextReportedEvent(int from) const;
  bool namedValue(const std::string& name, std::string& value);
  std::string stageName() const;
  int eventStageIndex(const TErgoEvent& event) const;
  // A single value as the report prints it: the text typed over it (nullopt when that is no
  // number), else the stored value. Percentages are of these.
  std::optional<double> printedNumber(const std::string& name) const;
  std::string eventWorkLoad() const;
  std::string eventPasPad() const;
  // A lead's per-stage value; "-" for a lead not printed, a stage without heart rate, no
  // point of the lead's trend within the stage, or a stage whose stored averaged beat is empty.
  std::string perStageLeadValue(const std::string& name, const char* pattern, const char* trendName) const;
  // False when the averaged-beat file holds the stage's block and it is all zeros: the stage
  // ended with too few dominant beats to be read.
  bool stageHasAveragedBeat() const;
  // The stage at stageIndex, or null.
  const TErgoProtocolStage* currentStage() const;
  int channelCount() const;
  void feedTrend(TfrView& view, const std::string& name);
};
