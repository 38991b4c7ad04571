/*
 * Builds a one-page ECG strip report once and reuses it for each print. The public entries choose
 * the span, the signal source and the stage values and leave them in members; getValue and
 * enterRect read those members while the report is being prepared. Printing is a separate step
 * that follows, on the given printer or on a queue. The strip view has to exist before a span is
 * computed, because its width decides the strip length.
 */
#include "TSessionStripReport.h"

#include <QDate>
#include <QLocale>
#include <QPrinter>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "CupsPrintQueues.h"
#include "PrintDestination.h"
#include "ReportTranslation.h"
#include "ReportViews.h"
#include "ShortDate.h"
#include "TBeat.h"
#include "TBufferedBeatList.h"
#include "TBufferedSignal.h"
#include "TECGFilter.h"
#include "TECGStreamFilter.h"
#include "TErgoDatabase.h"
#include "TErgoManager.h"
#include "TErgoProtocolStage.h"
#include "TErgoReportData.h"
#include "TErgoStudy.h"
#include "TTrend.h"
#include "TemplateBuilder.h"
#include "TfrMemoView.h"
#include "TfrPrintJob.h"
#include "TfrReport.h"
#include "TfrSignalView.h"
#include "Translation.h"

namespace {

constexpr const char* reportName = "Ondrelix ECG";
constexpr int unitTextLength = 15;
constexpr double pressureAge = 30.0;  // seconds a pressure stays on the page

std::string unitText(const char* key) {
  return ergoDatabase ? ergoDatabase->getConfigUnits(key).substr(0, unitTextLength) : std::string();
}

std::string fixed1(double value) {
  return QLocale().toString(value, 'f', 1).toStdString();
}

// For blank or empty text the forward search ends at end() and the backward one at begin(), so the
// comparison fails and the result is empty.
std::string trimmed(const std::string& text) {
  const auto first =
      std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
  const auto last =
      std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); }).base();
  return first < last ? std::string(first, last) : std::string();
}

bool equalsTrue(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text == "true";
}

}  // namespace

TSessionStripReport::TSessionStripReport(TErgoManager* engine, TErgoStudy* study)
    : queues(std::make_shared<CupsPrintQueues>()),
      engine(engine),
      study(study),
      report(std::make_unique<TfrReport>()) {
  registerReportViews();
  buildTemplate();
}

TSessionStripReport::~TSessionStripReport() = default;

// Both callbacks capture this, so the object must stay at its address; the deleted copy operations
// ensure that. Bracketed names in the memos are looked up through getValue, and N_ only marks a
// text for the catalogue, which is why translateReport runs once the memos are in place.
void TSessionStripReport::buildTemplate() {
  report->OnGetValue = [this](const std::string& name, std::string& value) { getValue(name, value); };
  report->OnEnterRect = [this](std::vector<std::string>&, TfrView& view) { enterRect(view); };
  TemplateBuilder build(report->AddPage());
  TfrBand* header = &build.band("PageHeader1", btPageHeader, 28, 40);
  TfrBand* footer = &build.band("PageFooter1", btPageFooter, 944, 48);
  build.memo(header, 76, 40, 140, 18, {"[REPORT_NAME]"}, 9, true, haLeft, "Memo124");
  build.memo(header, 220, 40, 492, 18,
             {i18n::N_("Estudio: [demo/patient/name] [demo/patient/surname]  -  [studyDateTime]")}, 9, true,
             haRight, "Memo125");
  build.hline(header, 72, 60, 644);
  build.memo(footer, 76, 948, 144, 18, {i18n::N_("25 mm/seg - 10 mm/mV")}, 9, false, haLeft, "Memo16");
  build.hline(footer, 72, 968, 644);
  build.memo(footer, 76, 972, 180, 18, {i18n::N_("Impreso: [DATE]")}, 9, true, haLeft, "Memo129");
  build.memo(footer, 612, 972, 96, 18, {i18n::N_("Hoja [PAGE#]")}, 9, false, haRight, "Memo128").Visible =
      false;
  build.memo(nullptr, 632, 72, 100, 14, {"[eventPasPad]"}, 8, false, haRight, "Memo234");
  build.memo(nullptr, 56, 76, 524, 18, {"[currentDescription]"}, 10, true, haLeft, "Memo130");
  build.memo(nullptr, 632, 85, 100, 14, {"[eventWorkLoad]"}, 8, false, haRight, "Memo233");
  build.placeholder(nullptr, 56, 100, 676, 824, "MemoCurrentStrip");
  translateReport(*report);
}

void TSessionStripReport::createStripView() {
  // Each print path comes through here. Once the view exists, stripLength stays as computed from
  // its width the first time.
  if (report->FindObject(stripViewName)) return;
  const TfrView& view = report->ReplaceByObject(0, "MemoCurrentStrip", "TfrSignalView", stripViewName);
  stripLength = TfrSignalView::secondsAcross(view.dx);
}

// Sets only the fields that belong to the protocol's type and leaves the others as they were.
// eventWorkLoad chooses by the same type, so it does not show the untouched fields. Speed and
// workload are requested in the configured unit that is later printed beside them, which keeps
// number and label in agreement.
void TSessionStripReport::takeStageValues(const TErgoProtocolStage& stage) {
  if (study->protocol->getType() == TErgoProtocol::treadmill) {
    printSpeed = static_cast<float>(stage.getParameter("speed", unitText("workingUnits/treadmillSpeed")));
    printIncline =
        static_cast<float>(stage.getParameter("incline", unitText("workingUnits/treadmillIncline")));
  } else if (study->protocol->getType() == TErgoProtocol::ergometer) {
    printWorkload =
        static_cast<float>(stage.getParameter("workload", unitText("workingUnits/ergometerWorkload")));
  }
}

bool TSessionStripReport::printFrom(double start, const std::string& description) {
  if (printing) return false;
  prepareFrom(start, description);
  return printPrepared();
}

TfrReport& TSessionStripReport::prepareFrom(double start, const std::string& description) {
  createStripView();
  currentDescription = description;
  // The outer max has to come last: a recording shorter than the strip makes the upper limit
  // negative, and the strip then starts at 0. With a 25 s strip and 100 s recorded, a start of 90
  // moves back to 75; with 20 s recorded, the limit of -5 becomes 0.
  start = std::max(0.0, std::min(start, study->signal->getDuration() - stripLength));
  if (!engine) {
    // Looked up at the adjusted start, so the values belong to the strip as printed and not as
    // requested.
    if (const TErgoProtocolStage* stage = study->protocol->getStage(study->protocol->getStageIndexAt(start)))
      takeStageValues(*stage);
    fromRecording = true;
    stripStart = start;
  } else {
    if (const TErgoProtocolStage* stage = engine->protocol.getStage(engine->currentStage))
      takeStageValues(*stage);
    // The live signal has its own time line, on which the recording begins at sample
    // recordingStart. If that sample lies at 12 s, a start of 30 s is 42 s live. The stored
    // recording needs no shift, so stripStart must always be read together with fromRecording.
    const double liveStart = start + engine->signal->sampleToTime(engine->recordingStart);
    fromRecording = !inLiveRings(liveStart);
    stripStart = fromRecording ? start : liveStart;
  }
  prepare();
  return *report;
}

// Both signal rings still hold the span's first sample and the beat ring a beat before it
// (the stored recording serves every other span).
bool TSessionStripReport::inLiveRings(double liveStart) const {
  const TSignal* rings[] = {engine->signal.get(), engine->streamFilter->output};
  for (const TSignal* signal : rings) {
    const auto* ring = dynamic_cast<const TBufferedSignal<short>*>(signal);
    // A signal that is not a ring keeps all its samples, which makes the oldest held index 0.
    const int kept = ring ? ring->getBufferSize() : signal->getSampleCount();
    // With 100000 samples counted and a ring of 30000, the oldest held is 70000, so a strip
    // starting at sample 69999 comes from the stored recording. Before the ring has filled, the
    // difference is negative and no start from 0 on is refused.
    if (signal->timeToSample(liveStart) < signal->getSampleCount() - kept) return false;
  }
  TBeat oldest;
  // An empty beat list does not rule out the live source; a beat that cannot be read does.
  return engine->beatList->getCount() == 0 ||
         (engine->beatList->getBeat(0, oldest) && oldest.time <= liveStart);
}

bool TSessionStripReport::printClosedStage(bool automaticPrint) {
  const TErgoProtocol& run = *study->protocol;
  if (!engine || !automaticPrint || printing || run.getStageCount() == 0) return false;
  const TErgoProtocolStage& closed = *run.getStage(run.getStageCount() - 1);
  if (!closed.getPrintStage()) return false;
  createStripView();
  takeStageValues(closed);
  fromRecording = false;
  // On the live time line, so recordingStart is not added. With 300 s of signal and a 25 s strip,
  // it runs from 268 to 293.
  stripStart = engine->signal->getDuration() - stripLength - automaticLead;
  prepare();
  return printPrepared();
}

void TSessionStripReport::prepare() {
  report->Title = i18n::_("Informe") + " " + reportName;  // the print job's name
  // The page's values and strip are fetched through the callbacks, so the span, source, stage
  // values and description must be set before this call.
  report->PrepareReport();
  // enterRect makes this filter for a strip from the stored recording; it is released once the
  // page is prepared.
  recordingFilter.reset();
}

bool TSessionStripReport::printPrepared() {
  printing = true;
  // Clears the flag on every way out, exceptions included. While it is set, printFrom and
  // printClosedStage refuse to start.
  struct Done {
    bool& printing;
    ~Done() { printing = false; }
  } done{printing};
  std::unique_ptr<QPrinter> destination;
  std::shared_ptr<PrintQueue> target;
  // With a borrowed printer no queue is looked up, and target stays null.
  if (!printer) {
    // Where the user printed last, else the default; never a queue chosen by its place in a list.
    const std::string name = print_destination::queueName(*queues);
    if (name.empty()) {
      tell(
          i18n::_("El trazado no se imprimió: no hay una impresora elegida ni una predeterminada. "
                  "Elija una al imprimir el informe de un estudio."));
      return false;
    }
    destination = std::make_unique<QPrinter>(QPrinter::HighResolution);
    destination->setPrinterName(QString::fromStdString(name));
    target = queues->open(name);
  }
  TfrPrintJob job(*report, printer ? *printer : *destination, target);
  job.proposePaper();
  // Asked after the paper is proposed, since the paper decides what is cut, and before printing.
  // The cuts are told only if the print succeeds; otherwise the failure is told instead.
  const std::vector<TfrPrintJob::Cut> cuts = job.cutPages();
  const bool printed = job.print();
  if (!printed)
    tell(job.failureText());
  else if (!cuts.empty())
    tell(job.cutText(cuts));
  // True means the job was handed over; a job that fails later in its queue is still reported
  // through tell.
  if (printed) job.follow(&queuedJobs, tell);
  return printed;
}

// The order of the tests sets the precedence: user data in the report data overrides every name
// below it, but not REPORT_NAME. A name that matches no branch leaves value unchanged.
void TSessionStripReport::getValue(const std::string& name, std::string& value) const {
  if (name == "REPORT_NAME") {
    value = reportName;
  } else if (study->reportData && study->reportData->hasUserData(name)) {
    value = study->reportData->getUserData(name);
  } else if (name.find("demo/") != std::string::npos) {
    // Drops the five characters of "demo/", so "demo/patient/name" looks up "patient/name". A
    // missing or blank property prints as "---".
    const auto found = study->properties.find(name.size() > 5 ? name.substr(5) : std::string());
    value = found == study->properties.end() ? std::string() : trimmed(found->second);
    if (value.empty()) value = "---";
  } else if (name == "studyDateTime") {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const bool read = std::sscanf(study->studyDateTime.c_str(), "%4d%2d%2d%2d%2d%2d", &year, &month, &day,
                                  &hour, &minute, &second) >= 3;
    const QDate date(year, month, day);
    value = read && date.isValid() ? shortdate::dateText(date).toStdString() : "???";
  } else if (name == "currentDescription") {
    value = currentDescription;
  } else if (name == "eventWorkLoad") {
    value = eventWorkLoad();
  } else if (name == "eventPasPad") {
    value = eventPasPad();
  }
}

std::string TSessionStripReport::eventWorkLoad() const {
  switch (study->protocol->getType()) {
    case TErgoProtocol::treadmill:
      return fixed1(printSpeed) + " " + unitText("workingUnits/treadmillSpeed") + " - " +
             fixed1(printIncline) + "%";
    case TErgoProtocol::ergometer:
      return fixed1(printWorkload) + " " + unitText("workingUnits/ergometerWorkload");
    default:
      return {};
  }
}

std::string TSessionStripReport::eventPasPad() const {
  // The cast gives null both for a missing result and for one that is not a trend, so either case
  // leaves the memo empty.
  const auto* systolic = dynamic_cast<const TTrend*>(study->resultSet->getResult("SYS_BP_TREND"));
  const auto* diastolic = dynamic_cast<const TTrend*>(study->resultSet->getResult("DIA_BP_TREND"));
  if (!systolic || !diastolic || systolic->getCount() == 0 || diastolic->getCount() == 0) return {};
  const int last = systolic->getCount() - 1;
  // Age counts back from the end of the stored recording and uses the systolic time alone. At 600
  // s, a pressure from 565 s is left out and one from 570 s still prints.
  if (study->signal->getDuration() - systolic->getTime(last) > pressureAge) return {};
  // The casts drop the fraction: 119.8 prints as 119.
  return std::to_string(static_cast<int>(systolic->getValue(last))) + "/" +
         std::to_string(static_cast<int>(diastolic->getValue(diastolic->getCount() - 1))) + " mmHg";
}

// Views other than the strip pass through untouched. The static cast relies on createStripView
// giving this name to a TfrSignalView, so no other kind of view may carry it.
void TSessionStripReport::enterRect(TfrView& view) {
  if (view.Name != stripViewName) return;
  auto& strip = static_cast<TfrSignalView&>(view);
  strip.setStripLength(stripLength);
  strip.setStripStart(stripStart);
  strip.setDateTime(0);
  // CM5, the last lead, prints only while "Habilitar CM5" is set.
  const bool showCM5 = ergoDatabase && ergoDatabase->getConfigBool("show/CM5");
  std::vector<bool> leads(TErgoManager::leadCount);
  for (int i = 0; i < TErgoManager::leadCount; ++i) {
    const std::string key = "printLead(" + std::to_string(i) + ")";
    // Without report data every lead counts as chosen. Keys count from 0, and "TRUE" is accepted
    // as well as "true".
    leads[i] = equalsTrue(study->reportData ? study->reportData->getOption(key) : std::string("true")) &&
               (i != TErgoManager::leadCount - 1 || showCM5);
  }
  if (fromRecording) {
    // Held in a member because the strip uses the filter's output after this method returns.
    recordingFilter = std::make_unique<TECGFilter>(study->signal);
    strip.setSignal(recordingFilter->output, study->beatList, leads);
  } else {
    strip.setSignal(engine->streamFilter->output, engine->beatList.get(), leads);
  }
}
