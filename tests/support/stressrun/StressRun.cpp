/*
 * Runs a stress test from recording to printed figures. runStressTest builds the source, the
 * optional machine link and the study, then lets the engine run inside a Qt event loop, where
 * Session receives the engine's callbacks, feeds it the scheduled actions and ends the loop on
 * exhausted data or a failure. Once engine, session and loop are gone, the study goes through the
 * after-test processing, and the results are read from the study that this returns. The machine
 * link outlives the live part because its command log is copied afterwards.
 */
#include "StressRun.h"

#include "ClockTime.h"
#include "EcgGain.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>

#include <QEventLoop>

#include "AfterTestProcessing.h"
#include "LoggingController.h"
#include "MachineLink.h"
#include "ReplaySource.h"
#include "StartupLabels.h"
#include "TErgoManager.h"
#include "TErgoProtocol.h"
#include "TErgoStudy.h"
#include "TValue.h"
#include "TValueArray.h"
#include "TVclErgoDatabase.h"
#include "TextFormat.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts the calling thread alone, so work done on the acquisition and machine threads does not
// appear in the difference of two readings.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// The study record and patient of the new-study action, with the data the study-data
// dialog would have taken.
TErgoStudy* createStudy(TVclErgoDatabase& db, const TSource& source, const TErgoProtocol& protocol) {
  PatientRecord patient;
  patient.name = "Prueba";
  patient.surname = "Sin ventana";
  StudyRecord record;
  record.studyDateTime = localTimeStamp();
  record.patientWeight = "70";
  record.ECGSampleFormat = "";
  record.ECGChannels = text::formatInt(source.getChannelCount());
  record.ECGSamplingRate = text::formatInt(source.getSampleRate());
  record.ECGResolution = text::formatInt(source.getBitsPerSample());
  const double gain = effectiveEcgGain(db);
  record.ECGGainMin = text::formatFixed(-gain, 2);
  record.ECGGainMax = text::formatFixed(gain, 2);
  record.protocolType = TErgoProtocol::typeText(protocol.getType());
  db.addPatient(patient);
  TErgoStudy* study = db.createStudy(record);
  study->patientId = study->id;
  return study;
}

// Plays the live test window's part: starts the protocol at the first beat with a heart
// rate above 0, acts the keys and pressures at their data times, and finishes when the
// data end.
class Session : public IErgoManagerObserver {
 public:
  Session(TErgoManager& engine, const ReplaySource& source, const StressRunOptions& options, QEventLoop& loop)
      : engine(engine), source(source), keys(options.keys), pressures(options.pressures), loop(loop) {
    // onDataUpdated looks only at the front entry, so both lists must be in time order; the stable
    // sort keeps entries with equal times in the order given.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    std::stable_sort(pressures.begin(), pressures.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
  }

  void onDataUpdated() override {
    const double time = engine.signal->getDuration();
    // One update can cover several scheduled times, hence a loop: if the duration goes from 9.9 to
    // 10.1, keys at 10.0 and 10.05 both act now. A key other than 'N' or 'R' is removed without
    // effect.
    while (!keys.empty() && keys.front().time <= time) {
      if (keys.front().key == 'N') engine.nextStage();
      if (keys.front().key == 'R') engine.goToRecovery();
      keys.erase(keys.begin());
    }
    // Pressures follow the keys, so one with the same time as an 'N' is added after the call for
    // the next stage.
    while (!pressures.empty() && pressures.front().time <= time) {
      engine.addBloodPressure(pressures.front().systolic, pressures.front().diastolic);
      pressures.erase(pressures.begin());
    }
    // Checked last, so that actions due by the final data still act before the protocol is
    // finished.
    if (source.isExhausted()) finish();
  }
  void onBeat(TBeat* beat) override {
    // The cast drops the fraction, so a rate of 0.8 counts as 0 and does not start the protocol.
    if (!engine.protocolRunning && static_cast<int>(beat->getGlobalValue(TBeat::heartRate)) > 0)
      engine.startProtocol(localTimeStamp().c_str());
  }
  void onProtocolStarted() override {}
  void onStageChanged() override {}
  void onProtocolEnded() override {}
  // A machine failure leaves the test running. Any other message ends acquisition: it
  // is the failure that ends the test, which is not finished (it may have failed in the
  // finishing itself).
  void onMessage(const char* text) override {
    messages.push_back(text);
    if (std::string(text) == TErgoManager::machineError) return;
    failure = text;
    loop.quit();
  }

  std::vector<std::string> messages;
  std::optional<std::string> failure;

 private:
  void finish() {
    engine.finishProtocol();
    loop.quit();
  }

  TErgoManager& engine;
  const ReplaySource& source;
  std::vector<StressRunOptions::Key> keys;
  std::vector<StressRunOptions::Pressure> pressures;
  QEventLoop& loop;
};

double value(TErgoStudy& study, const char* name) {
  // The cast is unchecked: the name must belong to a single-value result, not a per-stage array.
  return static_cast<TValue*>(study.resultSet->getResult(name))->value;
}

double stageValue(TErgoStudy& study, const char* name, int stage) {
  const auto& values = static_cast<TValueArray*>(study.resultSet->getResult(name))->values;
  // A stage past the end of the array reads as 0, so stages without a stored value still get a
  // row.
  return stage < static_cast<int>(values.size()) ? values[stage] : 0.0;
}

void readResults(TErgoStudy& study, StressRunReport& report) {
  report.studyId = study.id;
  for (int i = 0; i < study.protocol->getStageCount(); ++i) {
    const TErgoProtocolStage& stage = *study.protocol->getStage(i);
    report.stages.push_back(
        {stage.getPhase(), stage.getDuration(), stageValue(study, "BPM_PER_STAGE", i),
         stageValue(study, "METS_PER_STAGE", i), stageValue(study, "STLEVEL_PER_STAGE(10)", i),
         stageValue(study, "SYS_BP_PER_STAGE", i), stageValue(study, "DIA_BP_PER_STAGE", i)});
  }
  report.beats = study.beatList->getCount();
  report.classes = study.classification->getClassCount();
  report.maxHeartRate = value(study, "MAX_BPM");
  report.maxSystolic = value(study, "MAX_SYS_BP");
  report.maxDiastolic = value(study, "MAX_DIA_BP");
  report.maxMets = value(study, "MAX_METS");
  report.maxDoubleProduct = value(study, "MAX_DP");
  report.maxVO2 = value(study, "MAX_VO2");
  report.recordedSeconds = study.signal->getDuration();
}

}  // namespace

StressRunReport runStressTest(const StressRunOptions& options) {
  useStartupLabels();
  TVclErgoDatabase db(options.data, options.data / "DB.ini");

  TErgoProtocol protocol;
  if (!db.getProtocol(options.protocol, protocol))
    throw std::runtime_error("no hay un protocolo de nombre " + options.protocol);
  const double gain = effectiveEcgGain(db);
  // A finish at 60 s gives 15000 frames, of which 1153 whole blocks of 13, 14989 frames or 59.956
  // s, are handed over. Without a finish time the limit is 2^40 frames, which leaves a looping
  // recording without a practical end.
  const long frameLimit =
      options.finishAt ? static_cast<long>(*options.finishAt * ReplaySource::rate) : 1L << 40;
  ReplaySource source(options.recording, gain, frameLimit);
  LoggingController* controller = nullptr;  // the machine's, on its command thread
  std::unique_ptr<MachineLink> machine;
  if (!options.machine.empty())
    machine = std::make_unique<MachineLink>(
        [&options, &controller] {
          // The raw pointer is kept only to read the log later; the link gets the controller, and
          // the second function is what deletes it.
          return controller = new LoggingController(
                     TErgoController::createController(options.machine.c_str(), options.port.c_str()));
        },
        [](TErgoController* logged) { delete logged; });
  TErgoStudy* study = createStudy(db, source, protocol);

  StressRunReport report;
  std::optional<std::string> failure;
  {
    QEventLoop loop;
    TErgoManager engine(&source, study, &protocol, machine.get(), db, db);
    Session session(engine, source, options, loop);
    // Observing must begin before processing is switched on, as the loop relies on Session to call
    // quit.
    engine.observers.push_back(&session);
    const auto start = Clock::now();
    const double cpuStart = threadSeconds();
    engine.setQRSProcessing(true);
    loop.exec();
    engine.stop();
    if (machine) {
      machine->finish();  // every command answered; a failed stop at the finish is told too
      // The callback holds a reference to session, so it is cleared again before session goes out
      // of scope; machine lives on after this block.
      machine->onFailure([&session] { session.messages.push_back(TErgoManager::machineError); });
      machine->onFailure(nullptr);
    }
    report.liveCpuSeconds = threadSeconds() - cpuStart;
    report.liveSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    report.dataSeconds = engine.signal->getDuration();
    report.recordingStart = engine.recordingStart;
    report.messages = session.messages;
    failure = session.failure;
  }
  if (failure) {
    // The study is held by a raw pointer, so nothing here would close it once the exception leaves
    // this function.
    db.closeStudy(study);
    throw std::runtime_error(*failure);
  }
  // Copied before the reset, which ends the link that holds the controller.
  if (controller) report.commands = controller->commands;
  machine.reset();

  const auto start = Clock::now();
  TErgoStudy* reopened = processRecordedStudy(db, study, nullptr);
  report.afterTestSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!reopened) throw std::runtime_error("el estudio no se pudo abrir de nuevo");
  readResults(*reopened, report);
  db.closeStudy(reopened);
  return report;
}

void printReport(const StressRunReport& report, std::FILE* out) {
  static const char* const phases[] = {"reposo", "esfuerzo", "recuperación"};
  std::fprintf(out, "study %08d: %.2f s recorded from frame %d of %.2f s handed over\n", report.studyId,
               report.recordedSeconds, report.recordingStart, report.dataSeconds);
  std::fprintf(out, "stage  phase          duration  HR(bpm)  METS   ST V5(mm)  BP(mmHg)\n");
  for (std::size_t i = 0; i < report.stages.size(); ++i) {
    // Stages print from 1, and a phase outside 0 to 2 shows as "?" rather than reading past the
    // table.
    const StressRunReport::Stage& s = report.stages[i];
    std::fprintf(out, "%5zu  %-13s %9.2f  %7.0f  %5.2f  %9.3f  %3.0f/%.0f\n", i + 1,
                 s.phase >= 0 && s.phase < 3 ? phases[s.phase] : "?", s.duration, s.heartRate, s.mets,
                 s.stLevelV5, s.systolic, s.diastolic);
  }
  std::fprintf(out, "beats %d, classes %d\n", report.beats, report.classes);
  std::fprintf(out,
               "maxima: HR %.0f bpm, BP %.0f/%.0f mmHg, METS %.2f, double product %.0f, VO2 %.2f ml/kg/min\n",
               report.maxHeartRate, report.maxSystolic, report.maxDiastolic, report.maxMets,
               report.maxDoubleProduct, report.maxVO2);
  std::fprintf(out, "machine commands:%s\n", report.commands.empty() ? " none" : "");
  for (const std::string& command : report.commands) std::fprintf(out, "  %s\n", command.c_str());
  for (const std::string& message : report.messages) std::fprintf(out, "message: %s\n", message.c_str());
  // For example, 600 s of data in 2 s of wall time prints as 300x; a time of 0 prints 0x instead
  // of dividing by zero.
  std::fprintf(out, "live part: %.3f s wall (%.0fx real time), %.3f s main-thread CPU (%.0fx real time)\n",
               report.liveSeconds, report.liveSeconds > 0 ? report.dataSeconds / report.liveSeconds : 0.0,
               report.liveCpuSeconds,
               report.liveCpuSeconds > 0 ? report.dataSeconds / report.liveCpuSeconds : 0.0);
  std::fprintf(out, "after-test processing: %.3f s\n", report.afterTestSeconds);
}
