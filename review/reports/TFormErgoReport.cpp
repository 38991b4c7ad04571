/*
 * Prepares the exercise-test report: the study's options decide which bands, pages and graphics of
 * a template stay, and callbacks feed the views as the report runs. The constructor builds one
 * template with CM5 and one without, wires both to the same datasets and callbacks, and makes one
 * active. prepare binds the study, shapes the active template, translates it and runs it. Views
 * put in place while shaping are recognised later by name, so the names in setupBands, feedTrend
 * and report1EnterRect must agree.
 */
#include "TFormErgoReport.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "ClockTime.h"
#include "ErgoError.h"
#include "ErgoReportTemplate.h"
#include "ReportFormat.h"
#include "ReportSettings.h"
#include "ReportTranslation.h"
#include "ReportUnits.h"
#include "ReportViews.h"
#include "StageLabel.h"
#include "StripTitle.h"
#include "TECGFilter.h"
#include "TErgoEvent.h"
#include "TErgoEventList.h"
#include "TErgoProtocol.h"
#include "TErgoReportData.h"
#include "TErgoResultSet.h"
#include "TErgoStudy.h"
#include "TRawFileBeatList.h"
#include "TRawFileSignal.h"
#include "TTrend.h"
#include "TValue.h"
#include "TValueArray.h"
#include "TfrFullDisclosureView.h"
#include "TfrMemoView.h"
#include "TfrMinMaxTrendView.h"
#include "TfrPictureView.h"
#include "TfrRichView.h"
#include "TfrSignalView.h"
#include "TfrSingleBeatView.h"
#include "TfrTrendView.h"
#include "Translation.h"
#include "TrendSeries.h"

using i18n::DN_;
using reportformat::decimal;

namespace {

// Longest working-unit text kept, in bytes; a shorter or empty one stays whole.
constexpr int unitTextLength = 15;
constexpr int cm5Lead = 12;
// The room the signature takes at the bottom of the conclusion box (report units).
constexpr int signatureHeight = 100;

}  // namespace

TFormErgoReport::TFormErgoReport() {
  registerReportViews();
  // Read once and kept: it picks the template here, and readOptions and setupBands later count
  // leads by it, so it must not change without the template.
  showCM5 = reportsettings::flag("show/CM5");
  buildErgoReportTemplate(report1, true);
  buildErgoReportTemplate(report2, false);
  activeReport = showCM5 ? &report1 : &report2;
  activeReport->Title = i18n::_(i18n::N_("Informe")) + " Ondrelix ECG";
  // Both reports get the same datasets and handlers, whichever is active. The handlers hold this
  // object's address, so it must outlive a run of either.
  for (TfrReport* report : {&report1, &report2}) {
    for (TfrUserDataset* dataset :
         {&dataSummary, &dataStageTable, &dataLeadTable, &dataEventStrips, &dataFullDisclosureSegments})
      report->AddDataset(*dataset);
    report->OnGetValue = [this](const std::string& name, std::string& value) {
      report1GetValue(name, value);
    };
    report->OnEnterRect = [this](std::vector<std::string>& memo, TfrView& view) {
      report1EnterRect(memo, view);
    };
  }
  // First, Next and the end check of each dataset are passed to methods of this object, so the
  // report's walk through a band is driven by the form.
  dataSummary.OnFirst = [this](TfrUserDataset&) { dataSummaryFirst(); };
  dataSummary.OnNext = [this](TfrUserDataset&) { dataSummaryNext(); };
  dataSummary.OnCheckEOF = [this](TfrUserDataset&, bool& eof) { dataSummaryCheckEOF(eof); };
  dataStageTable.OnFirst = [this](TfrUserDataset&) { dataStageTableFirst(); };
  dataStageTable.OnNext = [this](TfrUserDataset&) { dataStageTableNext(); };
  dataStageTable.OnCheckEOF = [this](TfrUserDataset&, bool& eof) { dataStageTableCheckEOF(eof); };
  dataLeadTable.OnFirst = [this](TfrUserDataset&) { dataLeadTableFirst(); };
  dataLeadTable.OnNext = [this](TfrUserDataset&) { dataLeadTableNext(); };
  dataLeadTable.OnCheckEOF = [this](TfrUserDataset&, bool& eof) { dataLeadTableCheckEOF(eof); };
  dataEventStrips.OnFirst = [this](TfrUserDataset&) { dataEventStripsFirst(); };
  dataEventStrips.OnNext = [this](TfrUserDataset&) { dataEventStripsNext(); };
  dataEventStrips.OnCheckEOF = [this](TfrUserDataset&, bool& eof) { dataEventStripsCheckEOF(eof); };
  dataFullDisclosureSegments.OnFirst = [this](TfrUserDataset&) { dataFullDisclosureSegmentsFirst(); };
  dataFullDisclosureSegments.OnNext = [this](TfrUserDataset&) { dataFullDisclosureSegmentsNext(); };
  dataFullDisclosureSegments.OnCheckEOF = [this](TfrUserDataset&, bool& eof) {
    dataFullDisclosureSegmentsCheckEOF(eof);
  };
}

void TFormErgoReport::setStudy(TErgoStudy* reported) {
  study = reported;
  speedUnits = reportsettings::units("workingUnits/treadmillSpeed").substr(0, unitTextLength);
  inclineUnits = reportsettings::units("workingUnits/treadmillIncline").substr(0, unitTextLength);
  workloadUnits = reportsettings::units("workingUnits/ergometerWorkload").substr(0, unitTextLength);
  readOptions();
}

int TFormErgoReport::channelCount() const {
  return study && study->signal ? study->signal->getChannelCount() : 0;
}

void TFormErgoReport::readOptions() {
  const TErgoReportData& options = *study->reportData;
  auto flag = [&options](const char* key) { return reportformat::isTrue(options.getOption(key)); };
  printProtocolTable = flag("printProtocolTable");
  printSTLevelTable = flag("printSTLevelTable");
  printSTSlopeTable = flag("printSTSlopeTable");
  printProtocolGraphic = flag("printProtocolGraphic");
  printSTLevelGraphic = flag("printSTLevelGraphic");
  printSTSlopeGraphic = flag("printSTSlopeGraphic");
  printAveragedBeats = flag("printAveragedBeats");
  printCompleteEvent = flag("printCompleteEvent");
  printTwoColumns = flag("printTwoColumns");
  printFullDisclosure = flag("printFullDisclosure");
  printLead.fill(false);
  const int channels = std::min(channelCount(), maxLeads);
  // CM5 prints only while "Habilitar CM5" is set.
  for (int i = 0; i < channels; ++i)
    printLead[i] = flag(("printLead(" + std::to_string(i) + ")").c_str()) && (i != cm5Lead || showCM5);

  // Five minutes fill a page by default: 30 rows of 10 s make 300 s. The option value 10 gives 40
  // rows of 15 s, which make 600 s; another value, or none, keeps the five minutes.
  fullDisclosureStart = 0.0;
  fullDisclosureDuration = study->signal ? study->signal->getDuration() : 0.0;
  fullDisclosureRowsPerPage = 30;
  fullDisclosureSecondsPerRow = 10.0;
  if (reportformat::leadingInt(options.getOption("fullDisclosureMinutesPerPage")) == 10) {
    fullDisclosureRowsPerPage = 40;
    fullDisclosureSecondsPerRow = 15.0;
  }
  // A lead the recording does not hold (CM5 of a 12-lead study) prints the first lead.
  const long long lead = reportformat::leadingInt(options.getOption("fullDisclosurePrintChannelIndex"));
  fullDisclosureLead = lead > 0 && lead < channelCount() ? static_cast<int>(lead) : 0;
  const double factor = reportformat::leadingDouble(options.getOption("fullDisclosureHeightFactor"));
  // Zero, a negative number and text without a number fall back to 2.5.
  fullDisclosureHeightFactor = factor > 0 ? factor : 2.5;
}

// Preparation.

void TFormErgoReport::prepare(TErgoStudy* reported) {
  // The order matters: setupBands needs the options that setStudy reads, and the translation
  // follows the replacements and deletions, so it works on the template as it will print. The
  // language switch stays in force through PrepareReport, so texts the callbacks translate come
  // out in the report's language too.
  setStudy(reported);
  setupBands();
  warnings.clear();
  const i18n::LanguageSwitch reportLanguage(reportsettings::text("language/report"), "ErgoReport");
  translateReport(*activeReport);
  activeReport->PrepareReport();
}

void TFormErgoReport::replaceMemoByView(int pageIndex, const std::string& placeholder,
                                        const std::string& className, const std::string& viewName) {
  activeReport->ReplaceByObject(pageIndex, placeholder, className, viewName);
}

void TFormErgoReport::setupBands() {
  TfrReport& report = *activeReport;
  // A band name the template does not hold stops the preparation with an error, whereas the
  // objects looked up below are skipped when absent.
  auto band = [&report](const char* name) -> TfrBand& {
    TfrBand* found = report.FindBand(name);
    if (!found) throw ErgoError(std::string("TFormErgoReport::setupBands : ") + name);
    return *found;
  };
  auto show = [&band](const char* name, bool visible) { band(name).Visible = visible; };

  // Hides the header and detail bands of all three kinds first; the switch then shows one pair. A
  // protocol type it does not list leaves `kind` null and all six bands hidden.
  for (const char* kind : {"Generic", "Treadmill", "Ergometer"}) {
    show(("bandStageTable" + std::string(kind) + "Header").c_str(), false);
    show(("bandStageTable" + std::string(kind) + "Detail").c_str(), false);
  }
  if (printProtocolTable) {
    const char* kind = nullptr;
    switch (study->protocol->getType()) {
      case TErgoProtocol::treadmill:
        kind = "Treadmill";
        break;
      case TErgoProtocol::ergometer:
        kind = "Ergometer";
        break;
      case TErgoProtocol::generic:
        kind = "Generic";
        break;
      default:
        break;
    }
    if (kind) {
      show(("bandStageTable" + std::string(kind) + "Header").c_str(), true);
      show(("bandStageTable" + std::string(kind) + "Detail").c_str(), true);
    }
  }
  if (!printSTLevelTable) {
    show("bandSTTableHeader", false);
    show("bandSTTableDetail", false);
  }
  if (!printSTSlopeTable) {
    show("bandSTSlopeTableHeader", false);
    show("bandSTSlopeTableDetail", false);
  }
  if (printProtocolGraphic) {
    // The class named here must be the one feedTrend casts to; of these four, only BPTrendGraphic
    // is a min-max view.
    replaceMemoByView(tablesPage, "memoBPMTrend", "TfrTrendView", "BPMTrendGraphic");
    replaceMemoByView(tablesPage, "memoBPTrend", "TfrMinMaxTrendView", "BPTrendGraphic");
    replaceMemoByView(tablesPage, "memoMETSTrend", "TfrTrendView", "METSTrendGraphic");
    replaceMemoByView(tablesPage, "memoDPTrend", "TfrTrendView", "DPTrendGraphic");
  } else {
    show("bandGraphics", false);
  }
  // Index 12 is CM5, so a thirteenth chart is handled only when that lead is enabled. feedTrend
  // reads the index at the end of the view name back to find the lead.
  const int trendLeads = showCM5 ? 13 : 12;
  for (int i = 0; i < trendLeads; ++i) {
    const std::string lead = std::to_string(i);
    if (printSTLevelGraphic)
      replaceMemoByView(stLevelPage, "MemoSTTrend" + lead, "TfrTrendView", "STTrendGraphic" + lead);
    if (printSTSlopeGraphic)
      replaceMemoByView(stSlopePage, "MemoSTSlopeTrend" + lead, "TfrTrendView", "STSlopeTrendGraphic" + lead);
  }
  if (printAveragedBeats)
    replaceMemoByView(averagesPage, "memoBeatAverage", "TfrSingleBeatView", "BeatAverageGraphic");

  // The conclusion box reaches the page footer whatever the bands above it hold; a printed
  // signature takes the bottom of the box.
  if (reportsettings::text("institution/printSign").rfind('1', 0) == 0)
    if (TfrView* conclusion = report.FindObject("RichTextConclusion")) conclusion->dy -= signatureHeight;

  // Event strips: a share of the page by the leads printed (at least a third); with no
  // lead chosen a whole page, whose strip has no trace.
  const int channels = channelCount();
  int chosen = 0;
  for (int i = 0; i < std::min(channels, maxLeads); ++i)
    if (printLead[i]) ++chosen;
  // The inner division is in whole numbers: of 12 channels, 12 or 7 chosen leads give 100, 6 or 5
  // give 50, and 3 give 25, which the floor below raises to 33.33. Testing `chosen` first avoids a
  // division by zero. Two columns halve the share before the floor applies.
  double share = chosen > 0 && channels / chosen > 0 ? 100.0 / (channels / chosen) : 100.0;
  if (printTwoColumns) share /= 2;
  if (share < 33.33) share = 33.33;
  // Measured while the page is still there; it is deleted below when full disclosure is not
  // printed.
  const TfrPage& lastPage = *report.Pages.at(fullPage);
  // The sheet's height between the margins, less 25 mm, times the share as a fraction. At the
  // smallest share three bands fit into that height.
  const int height =
      static_cast<int>((report_units::tenthsMmToUnits(lastPage.SheetHeight()) - lastPage.TopMargin -
                        lastPage.BottomMargin - report_units::tenthsMmToUnits(250)) *
                       share * 0.01);
  band("DatosMaestros5").dy = height;
  // Sized under its placeholder name, before the signal view takes its place; 40 units of the band
  // stay free.
  if (TfrView* strip = report.FindObject("MemoEventStrip")) strip->dy = height - 40;
  replaceMemoByView(eventsPage, "MemoEventStrip", "TfrSignalView", "EventStripGraphic");

  if (printFullDisclosure)
    replaceMemoByView(fullPage, "MemoFullDisclosure", "TfrFullDisclosureView", "FullDisclosureGraphic");

  // Deleting a page shifts those behind it, so this waits until the replacements above have used
  // their page indexes. It starts with the last page and works towards the front, which keeps the
  // indexes still to be used valid.
  if (!printFullDisclosure) report.DeletePage(fullPage);
  if (!printAveragedBeats) report.DeletePage(averagesPage);
  if (!printSTSlopeGraphic) report.DeletePage(stSlopePage);
  if (!printSTLevelGraphic) report.DeletePage(stLevelPage);
  // This page carries four parts and goes only when none of them is chosen.
  if (!printProtocolTable && !printSTLevelTable && !printSTSlopeTable && !printProtocolGraphic)
    report.DeletePage(tablesPage);
}

// Graphic feed.

void TFormErgoReport::feedTrend(TfrView& view, const std::string& name) {
  // A row with a second result feeds a min-max view, the others a plain trend view. Only plain
  // views receive longestJoin, which is infinite unless the row gives one.
  struct Feed {
    const char* view;
    const char* first;
    const char* second;
    double minimum, maximum, valueInterval;
    const char* format;
    double longestJoin = std::numeric_limits<double>::infinity();
  };
  static const std::array<Feed, 4> feeds = {
      {{"BPMTrendGraphic", "BPM_TREND", nullptr, 0, 200, 10, "0", heartRateLongestJoin},
       {"BPTrendGraphic", "DIA_BP_TREND", "SYS_BP_TREND", 0, 300, 50, "0"},
       {"METSTrendGraphic", "METS_TREND", nullptr, 0, 20, 5, "0.0"},
       {"DPTrendGraphic", "DP_TREND", nullptr, 0, 30000, 500, "0"}}};
  // Chart times are in days: a 600 s recording ends at about 0.00694.
  const double end = daysFromSeconds(study->signal->getDuration());
  // A result that is absent or not a trend gives null, which goes to setData as it is.
  auto trend = [this](const std::string& result) {
    return dynamic_cast<const TTrend*>(study->resultSet->getResult(result));
  };
  for (const Feed& feed : feeds) {
    if (name != feed.view) continue;
    if (feed.second) {
      auto& chart = static_cast<TfrMinMaxTrendView&>(view);
      chart.setTimeLimits(0, end);
      chart.setValueLimits(feed.minimum, feed.maximum);
      chart.setScaleInterval(daysFromSeconds(60), feed.valueInterval);
      chart.setNumberFormat(feed.format);
      chart.setData(0, trend(feed.first), trend(feed.second));
    } else {
      auto& chart = static_cast<TfrTrendView&>(view);
      chart.setTimeLimits(0, end);
      chart.setValueLimits(feed.minimum, feed.maximum);
      chart.setScaleInterval(daysFromSeconds(60), feed.valueInterval);
      chart.setNumberFormat(feed.format);
      chart.setData(0, trend(feed.first));
      chart.longestJoin = feed.longestJoin;
    }
    return;
  }
  // rfind from position 0 can match only at the start, so this tests the prefix. "STTrendGraphic7"
  // gives lead 7 and the result name "STLEVEL_TREND(7)".
  const bool level = name.rfind("STTrendGraphic", 0) == 0;
  const std::string prefix = level ? "STTrendGraphic" : "STSlopeTrendGraphic";
  const int lead = static_cast<int>(reportformat::leadingInt(name.substr(prefix.size())));
  // The range test comes first because it guards the array index. A lead not chosen returns before
  // its chart gets limits or data.
  if (lead < 0 || lead >= maxLeads || !printLead[lead]) return;
  auto& chart = static_cast<TfrTrendView&>(view);
  chart.setTimeLimits(0, end);
  chart.setValueLimits(level ? -4 : -100, level ? 4 : 100);
  chart.setScaleInterval(daysFromSeconds(30 * 60), level ? 0.5 : 10);
  chart.setData(0, trend((level ? "STLEVEL_TREND(" : "STSLOPE_TREND(") + std::to_string(lead) + ")"));
}

void TFormErgoReport::report1EnterRect(std::vector<std::string>&, TfrView& view) {
  const std::string& name = view.Name;
  if (name == "PictureLogo") {
    reportsettings::loadLogo(view, warnings);
  } else if (name == "PictureSign") {
    reportsettings::loadSignature(view, warnings);
  } else if (name == "RichTextConclusion") {
    auto& rich = static_cast<TfrRichView&>(view);
    rich.ExpandVariables = false;
    const auto conclusion = study->properties.find("conclusion");
    if (conclusion != study->properties.end() && !conclusion->second.empty()) {
      rich.RichText = conclusion->second;
    } else {
      // Without a stored conclusion two blank lines take its place; the one added after the branch
      // makes three.
      rich.AddLine(" ");
      rich.AddLine(" ");
    }
    rich.AddLine(" ");
  } else if (name == "BPMTrendGraphic" || name == "BPTrendGraphic" || name == "METSTrendGraphic" ||
             name == "DPTrendGraphic" || name.rfind("STTrendGraphic", 0) == 0 ||
             name.rfind("STSlopeTrendGraphic", 0) == 0) {
    feedTrend(view, name);
  } else if (name == "BeatAverageGraphic") {
    auto& beat = static_cast<TfrSingleBeatView&>(view);
    TSignal* averages = study->averages;
    const TSignal& recording = *study->signal;
    // The averaged beats lie one after another by stage, each averagedBeatSeconds long, with a
    // channel per lead. Positions are computed with the recording's rate, so both signals must
    // share it. At 500 Hz and one second per stage, stage 2 would take samples 1000 to 1499.
    const int first = recording.timeToSample(stageIndex * averagedBeatSeconds);
    const int count = recording.timeToSample(averagedBeatSeconds);
    // A stage whose averaged beats the file lacks shows nothing.
    if (averages && leadIndex < maxLeads && printLead[leadIndex] && leadIndex < averages->getChannelCount() &&
        first + count <= averages->getSampleCount()) {
      std::vector<double> samples(count);
      averages->getSamples(leadIndex, first, count, samples.data());
      beat.setBeat(samples.data(), count, recording.getSampleRate(), averages->getResolution(),
                   recording.getMinimum(), recording.getMaximum(), 1.0);
    } else {
      // The same view is fed again as stage and lead change, so an empty beat has to replace the
      // one before.
      beat.setBeat(nullptr, 0, 0, 0, 0, 0, 0);
    }
  } else if (name == "EventStripGraphic") {
    auto& strip = static_cast<TfrSignalView&>(view);
    const TErgoEvent* event = study->eventList->getEvent(eventIndex);
    strip.setDateTime(0);
    strip.setStripLength(stripDuration);
    // Without an event the position counts as 0. An event at 125 s with an offset of 10 s starts
    // the strip at 135 s.
    strip.setStripStart((event ? event->position : 0.0) + eventOffset);
    strip.twoColumns = printTwoColumns;
    strip.heartRateUnit = i18n::_(DN_("ErgoReport", "lpm"));
    // Event strips print the filtered signal, while the full-disclosure page below is given the
    // recording itself.
    const TECGFilter filter(study->signal);
    strip.setSignal(filter.output, study->beatList, std::vector<bool>(printLead.begin(), printLead.end()));
  } else if (name == "FullDisclosureGraphic") {
    auto& page = static_cast<TfrFullDisclosureView&>(view);
    page.setDateTime(0);
    // A page covers row count times row length from this start; readOptions sets those two as a
    // pair.
    page.setStartTime(fullDisclosurePageStart);
    page.setRowCount(fullDisclosureRowsPerPage);
    page.setRowLength(fullDisclosureSecondsPerRow);
    page.setGain(fullDisclosureHeightFactor);
    page.setSignal(study->signal, fullDisclosureLead);
  }
}
