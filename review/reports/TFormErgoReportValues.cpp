// The stress-test report's values: the text printed for each name its memos ask for (the
// study's results, the current stage's and event's rows, per-stage lead values), "-" where a
// value was not measured.
#include <optional>
#include <string>

#include "ReportFormat.h"
#include "ReportSettings.h"
#include "ReportTranslation.h"
#include "StageLabel.h"
#include "StripTitle.h"
#include "TErgoEvent.h"
#include "TErgoEventList.h"
#include "TErgoProtocol.h"
#include "TErgoReportData.h"
#include "TErgoResultSet.h"
#include "TErgoStudy.h"
#include "TFormErgoReport.h"
#include "TRawFileSignal.h"
#include "TTrend.h"
#include "TValue.h"
#include "TValueArray.h"
#include "Translation.h"

using i18n::DN_;
using reportformat::decimal;

namespace {

// A result that is absent or of another kind fails the cast and reads as 0, which positiveOrDash
// then prints as a dash.
double singleValue(const TErgoStudy& study, const std::string& name) {
  const auto* value = dynamic_cast<const TValue*>(study.resultSet->getResult(name));
  return value ? value->value : 0.0;
}

// Null when the result is absent or is no array. entryAt accepts that null, so most callers pass
// it straight on.
const TValueArray* valueArray(const TErgoStudy& study, const std::string& name) {
  return dynamic_cast<const TValueArray*>(study.resultSet->getResult(name));
}

// The array's entry at the index; 0 beyond its end, before its start or without the array.
double entryAt(const TValueArray* array, int index) {
  if (!array || index < 0 || index >= static_cast<int>(array->values.size())) return 0.0;
  return array->values[index];
}

// Zero stands for "not measured" throughout the results, so neither it nor a negative number may
// reach the page as a figure.
std::string positiveOrDash(double value, int decimals) {
  return value > 0 ? decimal(value, decimals) : "-";
}

// Whether the trend holds a point at a time in [from, to).
bool hasPointWithin(const TTrend* trend, double from, double to) {
  if (!trend) return false;
  for (int i = 0; i < trend->getCount(); ++i)
    if (trend->getTime(i) >= from && trend->getTime(i) < to) return true;
  return false;
}

}  // namespace

// At the end of the stage table stageIndex equals the stage count, so null is a normal answer and
// each caller has to test for it.
const TErgoProtocolStage* TFormErgoReport::currentStage() const {
  const TErgoProtocol& protocol = *study->protocol;
  return stageIndex >= 0 && stageIndex < protocol.getStageCount() ? protocol.getStage(stageIndex) : nullptr;
}

std::string TFormErgoReport::stageName() const {
  const TErgoProtocolStage* stage = currentStage();
  if (!stage) return {};
  // The static array is filled once, so it holds the source texts; the translation is looked up at
  // each call, in the language current at that moment.
  static const std::array<const char*, 3> names = {DN_("ErgoReport", "Reposo"), DN_("ErgoReport", "Esfuerzo"),
                                                   DN_("ErgoReport", "Recuperación")};
  // Same order as the names above and as the phase numbers in countStageRow; the three must change
  // together.
  const std::array<int, 3> counters = {restCount, exerciseCount, recoveryCount};
  const int phase = stage->getPhase();
  if (phase < 0 || phase > 2) return {};
  const std::string name = i18n::_(names[phase]);
  // Only mode 0 numbers its stages; in the other modes the bare phase name prints.
  if (study->protocol->getMode() != 0) return name;
  return stageLabel(counters[phase], name);
}

// The stage whose values an event's strip prints: the one its span ends in, so that the strip
// closing a stage shorter than the strip prints that stage and not the one before. Stored
// durations keep a tenth of a second each, so a stage's stored start lies within half a tenth
// per stage before it of where it began: a strip ending that close after it ends the stage before.
int TFormErgoReport::eventStageIndex(const TErgoEvent& event) const {
  // The extra millionth absorbs floating-point error in the sums, so an end exactly on the
  // tolerance does not slip into the next stage.
  constexpr double storedRounding = 0.05 + 1e-6;  // s per stored duration
  const TErgoProtocol& protocol = *study->protocol;
  const double end = event.position + event.duration;
  // A negative index skips the loop and is returned as it is; eventWorkLoad raises it to 0, while
  // eventPasPad lets entryAt turn it into 0 and prints nothing.
  int index = protocol.getStageIndexAt(event.position);
  // Stage index + 1 has index + 1 stored durations before it, hence the factor. With stages of 180
  // s, an event at 175 s lasting 10 s ends at 185 s, beyond 180.05, and takes stage 1; one ending
  // at 180.04 s stays with stage 0. The loop can pass several short stages.
  while (index >= 0 && index + 1 < protocol.getStageCount() &&
         protocol.getStageStartTime(index + 1) + storedRounding * (index + 1) < end)
    ++index;
  return index;
}

std::string TFormErgoReport::eventWorkLoad() const {
  const TErgoEvent* event = study->eventList->getEvent(eventIndex);
  const TErgoProtocol& protocol = *study->protocol;
  // A protocol without stages must leave here, because the index below is raised to 0 and stage 0
  // is then dereferenced.
  if (!event || protocol.getStageCount() == 0) return {};
  const int index = std::max(eventStageIndex(*event), 0);
  const TErgoProtocolStage& stage = *protocol.getStage(index);
  if (protocol.getType() == TErgoProtocol::treadmill)
    return decimal(stage.getParameter("speed", speedUnits), 1) + " " + speedUnits + " - " +
           decimal(stage.getParameter("incline", inclineUnits), 1) + "%";
  if (protocol.getType() == TErgoProtocol::ergometer)
    return decimal(stage.getParameter("workload", workloadUnits), 1) + " " + workloadUnits;
  return {};
}

// Prints the pair only when both pressures exist for the event's stage; one alone gives an empty
// text, not a dash, since this is a line of the strip and not a table cell.
std::string TFormErgoReport::eventPasPad() const {
  const TValueArray* systolic = valueArray(*study, "SYS_BP_PER_STAGE");
  const TValueArray* diastolic = valueArray(*study, "DIA_BP_PER_STAGE");
  const TErgoEvent* event = study->eventList->getEvent(eventIndex);
  if (!event || !systolic || !diastolic || systolic->values.empty() || diastolic->values.empty()) return {};
  const int index = eventStageIndex(*event);
  // Fractions are cut off before the test below, so 120.7 prints as 120 and 0.5 counts as no
  // measurement.
  const int high = static_cast<int>(entryAt(systolic, index));
  const int low = static_cast<int>(entryAt(diastolic, index));
  if (high <= 0 || low <= 0) return {};
  return std::to_string(high) + "/" + std::to_string(low) + " mmHg";
}

// The name serves twice: the pattern takes the lead number out of it, and the whole name is the
// key of the stored array. "STLEVEL_PER_STAGE(3)" gives lead 3, whose trend is looked up as
// "STLEVEL_TREND(3)".
std::string TFormErgoReport::perStageLeadValue(const std::string& name, const char* pattern,
                                               const char* trendName) const {
  int lead = -1;
  // The range test has to come before printLead is indexed, since the number comes from the
  // template's text.
  if (std::sscanf(name.c_str(), pattern, &lead) != 1 || lead < 0 || lead >= maxLeads || !printLead[lead])
    return "-";
  // A stage without heart rate measured no beat, and one whose trend has no point gave the
  // lead no value: their stored 0 is no measurement.
  const auto* trend = dynamic_cast<const TTrend*>(
      study->resultSet->getResult(std::string(trendName) + "(" + std::to_string(lead) + ")"));
  const TErgoProtocolStage* stage = currentStage();
  // Relies on stageIndex and stageStartTime belonging to the same row, which the stage dataset
  // keeps so by moving them together. The averaged beat is tested last because it reads samples,
  // and the cheaper tests often settle the matter.
  if (!stage || entryAt(valueArray(*study, "BPM_PER_STAGE"), stageIndex) <= 0 ||
      !hasPointWithin(trend, stageStartTime, stageStartTime + stage->getDuration()) ||
      !stageHasAveragedBeat())
    return "-";
  // The stored value itself may be zero or negative and still prints, unlike the values that go
  // through positiveOrDash; only the tests above decide whether it was measured.
  const TValueArray* values = valueArray(*study, name);
  return values ? decimal(entryAt(values, stageIndex), 1) : "-";
}

bool TFormErgoReport::stageHasAveragedBeat() const {
  TSignal* averages = study->averages;
  const int count = study->signal->timeToSample(averagedBeatSeconds);
  // The blocks follow each other in stage order, hidden stages included, because stageIndex counts
  // them too. At 500 samples per second a block is 400 samples, and stage 3 starts at sample 1200.
  const int first = study->signal->timeToSample(stageIndex * averagedBeatSeconds);
  // Without averages, or with a block that runs past their end, nothing shows that the stage
  // failed, so its values still print.
  if (!averages || first + count > averages->getSampleCount()) return true;
  std::vector<double> samples(count);
  for (int lead = 0; lead < averages->getChannelCount(); ++lead) {
    averages->getSamples(lead, first, count, samples.data());
    // One non-zero sample in any lead is enough; the stage is rejected only after all leads have
    // been read as zeros.
    if (std::any_of(samples.begin(), samples.end(), [](double v) { return v != 0.0; })) return true;
  }
  return false;
}

// Typed text that is no number does not fall back to the stored value: a percentage computed from
// a figure the reader cannot see on the page would contradict it.
std::optional<double> TFormErgoReport::printedNumber(const std::string& name) const {
  const TErgoReportData& texts = *study->reportData;
  if (texts.hasUserData(name)) return reportformat::workstationNumber(texts.getUserData(name));
  return singleValue(*study, name);
}

// Answers the names that match exactly. On false, value is untouched and report1GetValue goes on
// to the names with a lead number and the event, lead and patient ones.
bool TFormErgoReport::namedValue(const std::string& name, std::string& value) {
  const TErgoStudy& s = *study;
  const TErgoProtocol& protocol = *s.protocol;
  const TErgoProtocolStage* stage = currentStage();
  // Reads the array at the current stage row; past the last row or without the array it gives 0,
  // printed as a dash.
  auto perStage = [&s, this](const char* result) { return entryAt(valueArray(s, result), stageIndex); };

  if (name == "studyDateTime") {
    value = reportformat::stampDate(s.studyDateTime);
  } else if (name == "recordingDateTime") {
    value = reportformat::stampDateTime(s.recordingDateTime);
  } else if (name == "speedUnits") {
    value = speedUnits;
  } else if (name == "inclineUnits") {
    value = inclineUnits;
  } else if (name == "workloadUnits") {
    value = workloadUnits;
  } else if (name == "institution/name" || name == "institution/department") {
    value = reportsettings::text(name);
  } else if (name == "institution/data") {
    value = reportsettings::text("institution/data[0]") + '\n' + reportsettings::text("institution/data[1]");
  } else if (name == "protocolName") {
    value = protocol.getName();
  } else if (name == "PREDICTED_MAX_BPM" || name == "PREDICTED_SUBMAX_BPM") {
    value = positiveOrDash(singleValue(s, name), 0);  // none without an age
  } else if (name == "MAX_BPM") {
    value = positiveOrDash(singleValue(s, name), 0);  // none without a measured stage
  } else if (name == "PREDICTED_MAX_BPM_PERCENT" || name == "PREDICTED_SUBMAX_BPM_PERCENT") {
    const auto predicted =
        printedNumber(name == "PREDICTED_MAX_BPM_PERCENT" ? "PREDICTED_MAX_BPM" : "PREDICTED_SUBMAX_BPM");
    const auto reached = printedNumber("MAX_BPM");
    // Both numbers must be positive, which also rules out a division by zero. A predicted 180 and
    // a reached 153 print 85.
    value = predicted && reached && *predicted > 0 && *reached > 0 ? decimal(100.0 * *reached / *predicted, 0)
                                                                   : "-";
  } else if (name == "MAX_SYS_BP" || name == "MAX_DIA_BP" || name == "MAX_DP") {
    value = positiveOrDash(singleValue(s, name), 0);
  } else if (name == "MAX_METS" || name == "MAX_VO2") {
    value = positiveOrDash(singleValue(s, name), 1);
  } else if (name == "stageName") {
    value = stageName();
  } else if (name == "stageStartTime") {
    value = reportformat::minutesSeconds(stageStartTime);
  } else if (name == "stageDuration") {
    // Only mode 0 prints a duration; the other modes show a dash even when the stage has one.
    if (protocol.getMode() != 0 || !stage) {
      value = "-";
    } else {
      // The fraction is dropped, not rounded, before formatting: 179.9 s prints as 179 s.
      const long long seconds = static_cast<long long>(stage->getDuration());
      value = reportformat::minutesSeconds(static_cast<double>(seconds));
    }
  } else if (name == "stageSpeed") {
    // Speed and incline belong to the treadmill and workload to the ergometer, so the columns of
    // the other type print dashes.
    value = protocol.getType() == TErgoProtocol::treadmill && stage
                ? decimal(stage->getParameter("speed", speedUnits), 1)
                : "-";
  } else if (name == "stageIncline") {
    value = protocol.getType() == TErgoProtocol::treadmill && stage
                ? decimal(stage->getParameter("incline", inclineUnits), 1)
                : "-";
  } else if (name == "stageWorkload") {
    value = protocol.getType() == TErgoProtocol::ergometer && stage
                ? decimal(stage->getParameter("workload", workloadUnits), 1)
                : "-";
  } else if (name == "METS_PER_STAGE") {
    value = positiveOrDash(perStage("METS_PER_STAGE"), 1);
  } else if (name == "DP_PER_STAGE" || name == "SYS_BP_PER_STAGE" || name == "DIA_BP_PER_STAGE") {
    value = positiveOrDash(perStage(name.c_str()), 0);
  } else if (name == "BPM_PER_STAGE") {
    value = positiveOrDash(perStage("BPM_PER_STAGE"), 0);
  } else if (name == "stageComment") {
    value = stage ? stageComment(stage->getComment()) : std::string();
  } else {
    return false;
  }
  return true;
}

void TFormErgoReport::report1GetValue(const std::string& name, std::string& value) {
  // Answered ahead of the typed texts, so nothing typed can replace it.
  if (name == "REPORT_NAME") {
    value = "Ondrelix ECG";
    return;
  }
  // Typed text wins over every value computed below, so this test must stay ahead of them. The
  // percentages follow it through printedNumber: typing a new MAX_BPM changes them as well, unless
  // they have typed text of their own.
  if (study->reportData->hasUserData(name)) {
    value = study->reportData->getUserData(name);
    return;
  }
  if (name.find("demo/") != std::string::npos) {
    // Drops the five characters of "demo/": "demo/patient/height" looks up the property
    // "patient/height". A property the study lacks is formatted as empty text.
    const std::string key = name.substr(5);
    const auto attribute = study->properties.find(key);
    value = reportformat::studyText(key, attribute == study->properties.end() ? "" : attribute->second);
    return;
  }
  if (namedValue(name, value)) return;
  // Only the beginning is compared, because the lead number in brackets follows it;
  // perStageLeadValue reads that number.
  if (name.rfind("STLEVEL_PER_STAGE", 0) == 0) {
    value = perStageLeadValue(name, "STLEVEL_PER_STAGE(%d)", "STLEVEL_TREND");
  } else if (name.rfind("STSLOPE_PER_STAGE", 0) == 0) {
    value = perStageLeadValue(name, "STSLOPE_PER_STAGE(%d)", "STSLOPE_TREND");
  } else if (name == "eventDescription") {
    const TErgoEvent* event = study->eventList->getEvent(eventIndex);
    value = event ? stripTitle(event->description) : std::string();
    // The offset is non-zero only from the second strip of an event printed whole, so the first
    // strip carries the plain title.
    if (eventOffset != 0.0) value += i18n::_(DN_("ErgoReport", " (continuado)"));
  } else if (name == "eventWorkLoad") {
    value = eventWorkLoad();
  } else if (name == "eventPasPad") {
    value = eventPasPad();
  } else if (name == "fullDisclosurePageStartTime") {
    value = reportformat::hoursMinutes(fullDisclosurePageStart);
  } else if (name == "fullDisclosureLead") {
    value =
        fullDisclosureLead < channelCount() ? study->signal->getChannel(fullDisclosureLead)->getName() : "";
  } else if (name == "leadName") {
    value = leadIndex < channelCount() ? study->signal->getChannel(leadIndex)->getName() : "";
  } else if (name == "patientImc") {
    const auto height = study->properties.find("patient/height");
    const auto weight = study->properties.find("patient/weight");
    // A missing height or weight is passed on as empty text.
    value = reportformat::bodyMassIndex(height == study->properties.end() ? "" : height->second,
                                        weight == study->properties.end() ? "" : weight->second);
  } else if (name == "riskFactorName" || name == "riskFactorState" || name == "riskFactorComment") {
    // The three names fill three columns side by side. Each walks the same factors in the same
    // order and skips the same ones, so line n of every column is about the same factor; a change
    // to the skipping must apply to all three.
    std::string lines;
    bool first = true;
    for (const RiskFactorData& factor : study->riskFactors) {
      if (factor.state < 0) continue;
      // A flag and not a test for empty text, because the first factor's comment may be empty:
      // comments "" and "x" must give an empty line and then x, or x would move up beside the
      // wrong factor.
      if (!first) lines += '\n';
      first = false;
      if (name == "riskFactorName")
        lines += i18n::_(factor.name);
      else if (name == "riskFactorState")
        lines += i18n::_(factor.state == 0 ? DN_("ErgoReport", "Si") : DN_("ErgoReport", "No"));
      else
        lines += factor.comment;
    }
    value = lines;
  } else if (name == "filter") {
    value = reportsettings::filterText();
  }
}
