/*
 * Fills the resting-ECG template for one study and prepares it. Binding a study reads its options,
 * swaps placeholder memos for ECG views, measures the beats near the end of the recording and
 * translates the template. prepare then cuts the conclusion, adds its further pages and runs the
 * report. During that run the report calls back for named values and for views about to print, and
 * both callbacks read members set earlier, so a study must be bound first.
 */
#include "TFormEcgReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "EcgReportTemplate.h"
#include "EcgStripStart.h"
#include "ReportFormat.h"
#include "ReportSettings.h"
#include "ReportTranslation.h"
#include "ReportViews.h"
#include "TBeat.h"
#include "TECGFilter.h"
#include "TErgoEvent.h"
#include "TErgoEventList.h"
#include "TErgoReportData.h"
#include "TErgoResultSet.h"
#include "TErgoStudy.h"
#include "TRawFileBeatList.h"
#include "TRawFileSignal.h"
#include "TValueArray.h"
#include "TfrEcgView.h"
#include "TfrPictureView.h"
#include "TfrRichView.h"
#include "Translation.h"

using i18n::DN_;
using reportformat::decimal;

namespace {

// Millimetres per millivolt on standard paper.
constexpr double millimetresPerMillivolt = 10.0;
// A view's dx times this is its width in millimetres: 648 units give 180 mm.
constexpr double millimetresPerUnit = 1.0 / 3.6;
constexpr int cm5Lead = 12;

std::string property(const TErgoStudy& study, const std::string& key) {
  const auto found = study.properties.find(key);
  return found == study.properties.end() ? std::string() : found->second;
}

// The filter and paper-speed legends lie on the ECG views' edges: they print after them, since
// a view is drawn opaque in the PDF.
void printLegendsLast(TfrPage& page) {
  static const std::array<const char*, 4> legends = {"Memo235", "memoSignalReference", "memoRhythmReference",
                                                     "Memo22"};
  // The partition is stable, so the views keep their relative order and only the legends move to
  // the end.
  std::stable_partition(page.Objects.begin(), page.Objects.end(), [](const std::unique_ptr<TfrView>& object) {
    return std::find(legends.begin(), legends.end(), object->Name) == legends.end();
  });
}

// The pages that carry the rest of the conclusion, in the template while it is prepared.
class ConclusionPages {
 public:
  // Each part goes in behind the one before: two parts take indexes 1 and 2, and a card page moves
  // from 1 to 3 while they are there. Only the last part is given a height.
  ConclusionPages(TfrReport& report, const EcgConclusion& conclusion) : report_(report) {
    for (const std::string& part : conclusion.further) {
      const bool last = count_ + 1 == conclusion.further.size();
      insertConclusionPage(report, firstPage + count_, part,
                           last ? std::optional(conclusion.lastHeight) : std::nullopt);
      ++count_;
    }
  }
  // Takes out the pages the constructor counted, also when the preparation throws, so the next run
  // starts from the template's own pages. With no further part the range is empty.
  ~ConclusionPages() {
    const auto first = report_.Pages.begin() + firstPage;
    report_.Pages.erase(first, first + static_cast<std::ptrdiff_t>(count_));
  }
  // A copy would erase the pages a second time.
  ConclusionPages(const ConclusionPages&) = delete;
  ConclusionPages& operator=(const ConclusionPages&) = delete;

 private:
  static constexpr int firstPage = TFormEcgReport::ecgPage + 1;
  TfrReport& report_;
  std::size_t count_ = 0;
};

}  // namespace

int TFormEcgReport::channelCount() const {
  return study && study->signal ? study->signal->getChannelCount() : 0;
}

TFormEcgReport::TFormEcgReport() {
  registerReportViews();
  buildEcgReportTemplate(report);
  report.Title = i18n::_(i18n::N_("Informe")) + " Ondrelix ECG";
  // The callbacks hold this object's address, which stays valid because the class cannot be
  // copied.
  report.OnGetValue = [this](const std::string& name, std::string& value) { reportGetValue(name, value); };
  report.OnEnterRect = [this](std::vector<std::string>& memo, TfrView& view) { reportEnterRect(memo, view); };
}

// The pointer must be set before readOptions and accumulateMeasures, which read it. The language
// switch covers only the translation of the template and ends with the call.
void TFormEcgReport::setStudy(TErgoStudy* reported) {
  study = reported;
  readOptions();
  createViews();
  accumulateMeasures();
  const i18n::LanguageSwitch reportLanguage(reportsettings::text("language/report"), "ErgoReport");
  translateReport(report);
}

void TFormEcgReport::prepare() {
  warnings.clear();
  const i18n::LanguageSwitch reportLanguage(reportsettings::text("language/report"), "ErgoReport");
  // The language switch must already be in force here, since the line about the continuation is
  // translated at once. reportEnterRect later takes the texts it prints from this member. The
  // template must hold "RichTextConclusion", as the result is dereferenced.
  conclusion = EcgConclusion(property(*study, "conclusion"), *report.FindObject("RichTextConclusion"),
                             report.FindObject("CardTextConclusion"),
                             i18n::_(DN_("ErgoReport", "La conclusión continúa en el informe.")));
  // A named object, so that the added pages stay until PrepareReport has returned.
  const ConclusionPages further(report, conclusion);
  report.PrepareReport();
}

void TFormEcgReport::replaceMemoByView(int pageIndex, const std::string& memo, const std::string& className,
                                       const std::string& viewName) {
  report.ReplaceByObject(pageIndex, memo, className, viewName);
}

void TFormEcgReport::createViews() {
  replaceMemoByView(ecgPage, "memoEcgStrip", "TfrEcgView", "EcgStripGraphic");
  replaceMemoByView(ecgPage, "memoEcgReference", "TfrEcgView", "EcgReferenceGraphic");
  // Runs after both replacements, so that the legends end up behind the new views too.
  printLegendsLast(*report.Pages.at(ecgPage));
  if (report.Pages.size() > cardPage) {
    replaceMemoByView(cardPage, "memoEcgCard", "TfrEcgView", "EcgCardGraphic");
    printLegendsLast(*report.Pages.at(cardPage));
  }
}

void TFormEcgReport::readOptions() {
  const TErgoReportData& options = *study->reportData;
  // Clears the choices of a study bound earlier; leads beyond the recording's channels stay off.
  printLead.fill(false);
  const int channels = std::min(channelCount(), maxLeads);
  for (int i = 0; i < channels; ++i)
    printLead[i] = reportformat::isTrue(options.getOption("printLead(" + std::to_string(i) + ")"));
  // A lead the recording does not hold is refused like a negative one: the first lead.
  const long long rhythm = reportformat::leadingInt(options.getOption("rhythmIndex"));
  // In a recording of 12 channels 11 is kept and 12 becomes 0, so feedEcgView can use the result
  // as an index without a test.
  rhythmIndex = rhythm > 0 && rhythm < channels ? static_cast<int>(rhythm) : 0;
  hideMeasurements = reportformat::isTrue(options.getOption("HideECGMeasurement"));
}

void TFormEcgReport::accumulateMeasures() {
  // Reset before the early return, so a study without signal or beats does not show the values of
  // the one before.
  intervals = TRestingIntervals::Intervals{};
  stSlope = Accumulator{};
  if (!study->signal || !study->beatList) return;
  const double duration = study->signal->getDuration();
  // A 300 s recording is measured from 280 s on, one of 12 s from 0.
  const double length = std::min(measuredLength, duration);
  const double start = duration - length;
  // Signal units per second to millimetres per second at 10 mm/mV.
  const double slopeScale = study->signal->getLSB() * millimetresPerMillivolt;

  TBeatList& beats = *study->beatList;
  std::vector<double> measured;  // fiducial times
  TBeat beat;
  bool found = beats.findBeatAt(start, beat) || beats.findFirstBeatAfter(start, beat);
  while (found && start + length > beat.time) {
    // An invalid beat adds nothing but still leads to the next, since getNext goes by its id.
    if (beat.valid) {
      // With an LSB of 0.005 the scale is 0.05, so 40 units per second count as 2 mm/s. A beat
      // without a slope is left out of the mean only; its fiducial time still goes into the
      // intervals.
      if (beat.hasMeasure(0, TBeat::stSlope)) stSlope.add(beat.getMeasure(0, TBeat::stSlope) * slopeScale);
      const double fiducial =
          beat.hasMeasure(0, TBeat::fiducialTime) ? beat.getMeasure(0, TBeat::fiducialTime) : beat.time;
      measured.push_back(fiducial);
    }
    found = beats.getNext(beat.id, beat);
  }
  intervals = TRestingIntervals::measure(*study->signal, measured);
}

// Hidden measurements give empty text; then a typed value wins over the measured one, and without
// either the text in `none` prints. A measured 0.164 s goes into the pattern as 164.
std::string TFormEcgReport::measureText(const std::string& name, const char* pattern,
                                        std::optional<double> seconds, const char* none) const {
  if (hideMeasurements) return {};
  if (study->reportData->hasUserData(name))
    return i18n::substitute(i18n::_(pattern), {study->reportData->getUserData(name)});
  if (!seconds) return i18n::_(none);
  return i18n::substitute(i18n::_(pattern), {decimal(*seconds * 1000.0, 0)});
}

// A typed text and a measured pressure print alike, through the pattern.
std::string TFormEcgReport::pressureText(const std::string& name, const char* pattern,
                                         const char* missing) const {
  if (hideMeasurements) return {};
  std::string shown;
  if (study->reportData->hasUserData(name)) {
    shown = study->reportData->getUserData(name);
  } else {
    // The cast gives null for a result that is absent or of another type. That, an empty array and
    // a value of zero or less all end in the missing text, as does an empty typed text.
    const auto* values = dynamic_cast<const TValueArray*>(study->resultSet->getResult(name));
    const double value = values && !values->values.empty() ? values->values.front() : 0.0;
    if (value > 0) shown = decimal(value, 0);
  }
  return shown.empty() ? i18n::_(missing) : i18n::substitute(i18n::_(pattern), {shown});
}

void TFormEcgReport::reportGetValue(const std::string& name, std::string& value) {
  const TErgoStudy& s = *study;
  if (name == "REPORT_NAME") {
    value = "Ondrelix ECG";
  } else if (name.find("demo/") != std::string::npos) {
    const std::string key = name.substr(5);
    value = reportformat::studyText(key, property(s, key));
  } else if (name == "studyDateTime") {
    value = reportformat::stampDate(s.studyDateTime);
  } else if (name == "recordingDateTime") {
    value = reportformat::stampDateTime(s.recordingDateTime);
  } else if (name == "institution/name" || name == "institution/department") {
    value = reportsettings::text(name);
  } else if (name == "institution/data") {
    value = reportsettings::text("institution/data[0]") + '\n' + reportsettings::text("institution/data[1]");
  } else if (name == "ecgDescription") {
    const TErgoEvent* first = s.eventList ? s.eventList->getEvent(0) : nullptr;
    value = first ? i18n::_(first->description) : std::string();
  } else if (name == "patientImc") {
    value = reportformat::bodyMassIndex(property(s, "patient/height"), property(s, "patient/weight"));
  } else if (name == "PR_INTERVAL") {
    value = measureText(name, DN_("ErgoReport", "Int.PR: %s mSeg"), intervals.pr,
                        DN_("ErgoReport", "Int.PR: ---"));
  } else if (name == "QRS_INTERVAL") {
    value = measureText(name, DN_("ErgoReport", "Int.QRS: %s mSeg"), intervals.qrs,
                        DN_("ErgoReport", "Int.QRS: ---"));
  } else if (name == "QT_INTERVAL") {
    if (hideMeasurements) {
      value.clear();
    } else if (s.reportData->hasUserData(name)) {
      // A typed text stands for QT and QTc together, so its pattern has one place where the
      // measured pair needs two.
      value = i18n::substitute(i18n::_(DN_("ErgoReport", "Int.QT/QTc: %s mSeg")),
                               {s.reportData->getUserData(name)});
    } else if (!intervals.qt) {
      value = i18n::_(DN_("ErgoReport", "Int.QT/QTc: ---"));
    } else {
      // QTc can be missing while QT is known: 0.4 s and 0.42 s print as "400 / 420", without QTc
      // as "400 / ---".
      const std::string qtc = intervals.qtc ? decimal(*intervals.qtc * 1000.0, 0) : "---";
      value = i18n::substitute(i18n::_(DN_("ErgoReport", "Int.QT/QTc: %s / %s mSeg")),
                               {decimal(*intervals.qt * 1000.0, 0), qtc});
    }
  } else if (name == "ST_SLOPE") {
    if (hideMeasurements) {
      value.clear();
    } else if (s.reportData->hasUserData(name)) {
      value =
          i18n::substitute(i18n::_(DN_("ErgoReport", "Pend.ST: %s mm/s")), {s.reportData->getUserData(name)});
    } else if (stSlope.count < 1) {
      // With no slope counted, mean would divide by zero.
      value = i18n::_(DN_("ErgoReport", "Pend. ST: ---"));
    } else {
      value = i18n::substitute(i18n::_(DN_("ErgoReport", "Pend.ST: %s mm/s")), {decimal(stSlope.mean(), 1)});
    }
  } else if (name == "SYS_BP_PER_STAGE") {
    value = pressureText(name, DN_("ErgoReport", "PA: %s"), DN_("ErgoReport", "PA: -"));
  } else if (name == "DIA_BP_PER_STAGE") {
    value = pressureText(name, DN_("ErgoReport", " / %s"), DN_("ErgoReport", " / -"));
  } else if (name == "filter") {
    value = reportsettings::filterText();
  }
}

void TFormEcgReport::feedEcgView(TfrView& view) {
  auto& ecg = static_cast<TfrEcgView&>(view);
  const double shownStart = stripStart ? stripStart->getStripStartTime() : 0.0;
  const double length = view.dx * millimetresPerUnit;
  std::vector<bool> leads(maxLeads, false);
  if (view.Name == "EcgStripGraphic") {
    // Kept for the rhythm strip, which centres on this length, so this view has to be fed before
    // that one.
    mainStripLength = length / 50.0;
    ecg.setStripLength(mainStripLength);
    ecg.setStripStart(shownStart);
    leads.assign(printLead.begin(), printLead.end());
    ecg.showTimeScale = 0;
  } else if (view.Name == "EcgReferenceGraphic") {
    const double rhythmLength = length / 12.5;
    ecg.setStripLength(rhythmLength);
    // With both views 180 mm wide the lengths are 3.6 s and 14.4 s; a strip starting at 100 s puts
    // this start at 94.6 s, which leaves 5.4 s on either side.
    const double centred = shownStart - (rhythmLength - mainStripLength) * 0.5;
    // The limit at the recording's end applies first and zero last, so a recording shorter than
    // the rhythm strip starts at 0.
    ecg.setStripStart(std::max(0.0, std::min(centred, study->signal->getDuration() - rhythmLength)));
    leads[rhythmIndex] = true;
    ecg.oneColumn = 1;
    ecg.showTimeScale = ecg.showGrid = ecg.showCalibration = 0;
  } else {
    ecg.setStripLength(length / 30.0);
    ecg.setStripStart(shownStart);
    // The card asks for all leads but CM5, whatever leads were chosen for the main strip.
    leads.assign(maxLeads, true);
    leads[cm5Lead] = false;
    ecg.oneColumn = ecg.showTimeScale = ecg.showGrid = ecg.showCalibration = 0;
  }
  ecg.setDateTime(0);
  ecg.heartRateUnit = i18n::_(DN_("ErgoReport", "lpm"));
  const TECGFilter filter(study->signal);
  ecg.setSignal(filter.output, study->beatList, leads);
}

void TFormEcgReport::reportEnterRect(std::vector<std::string>&, TfrView& view) {
  const std::string& name = view.Name;
  if (name == "PictureLogo" || name == "CardLogo") {
    reportsettings::loadLogo(view, warnings);
  } else if (name == "PictureSign" || name == "ContinuedSign") {
    // A continued conclusion is signed once, under its last line.
    if (name == "PictureSign" && conclusion.continues())
      view.Visible = false;
    else
      reportsettings::loadSignature(view, warnings);
  } else if (name == "Memo24") {
    // Shown under the same condition as the signature on this page.
    view.Visible = !conclusion.continues();
  } else if (name == "RichTextConclusion" || name == "CardTextConclusion") {
    auto& rich = static_cast<TfrRichView&>(view);
    rich.ExpandVariables = false;
    rich.RichText = name == "RichTextConclusion" ? conclusion.first : conclusion.card;
  } else if (name == "EcgStripGraphic" || name == "EcgReferenceGraphic" || name == "EcgCardGraphic") {
    feedEcgView(view);
  }
}
