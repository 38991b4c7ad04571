// TErgoManager: the protocol's start, stage changes and end, and the machine commands.
#include <algorithm>
#include <cmath>

#include "ErgoError.h"
#include "MachineLink.h"
#include "StudyMaxima.h"
#include "StudyStore.h"
#include "TErgoController.h"
#include "TErgoEventList.h"
#include "TErgoManager.h"
#include "TErgoStudy.h"
#include "TValueArray.h"
#include "Translation.h"

namespace {

// The values are compared with the stages' getPhase and index the counters in addStageEvent, so
// their order must match that table.
enum Phase { rest = 0, exercise = 1, recovery = 2 };
enum ProtocolMode { byStages = 0 };
constexpr double stageEventLength = 7.0;  // s
constexpr std::size_t stampLength = 16;

const char* phaseName(int phase) {
  switch (phase) {
    case rest:
      return i18n::N_("Reposo");
    case exercise:
      return i18n::N_("Esfuerzo");
    case recovery:
      return i18n::N_("Recuperación");
    default:
      return "";
  }
}

// The stage count is 1-based and the value goes into the last slot. The resize makes the array as
// long as the stages run so far, with zeros in slots never written.
void setStageValue(TErgoResultSet& results, const std::string& name, int stageCount, double value) {
  auto& values = static_cast<TValueArray*>(results.getResult(name))->values;
  values.resize(stageCount);
  values[stageCount - 1] = value;
}

}  // namespace

void TErgoManager::startProtocol(const char* stamp) {
  if (!qrsProcessing) throw ErgoError("TErgoManager::startProtocol : QRSProcessing not enabled");
  if (protocolRunning || protocolFinished || protocol.getStageCount() == 0) return;
  study->recordingDateTime = std::string(stamp).substr(0, stampLength);
  study->protocol->setType(protocol.getType());
  study->protocol->setMode(protocol.getMode());
  study->protocol->setName(protocol.getName());
  // Times in the study count from this live sample, which is why the stage and phase starts below
  // are zero.
  recordingStart = signal->getSampleCount();

  protocolRunning = true;
  machineStarted = false;
  currentStage = 0;
  stageStartTime = 0;
  phaseStartTime = 0;
  currentPhase = -1;
  resetStageValues(true);
  tell([](IErgoManagerObserver* o) { o->onProtocolStarted(); });

  // Start is queued ahead of the first stage's settings.
  if (machine) machine->send([](TErgoController& c) { return c.Start(); });
  applyStageSettings();
  // Set as soon as the start has been asked for, without waiting for an answer; it lets a later
  // still stage send Stop once.
  machineStarted = true;
}

void TErgoManager::nextStage() {
  // The last stage is not left from here; finishProtocol closes it.
  if (!protocolRunning || currentStage >= protocol.getStageCount() - 1) return;
  changeStage(currentStage + 1);
  applyStageSettings();
  // The pointer is tested again here because observers told in changeStage may let a failure
  // through that drops the machine.
  if (machine && protocol.getStage(currentStage)->getPhase() == recovery && isStageStill() && machineStarted)
    stopMachine();
  store.saveStudy(*study);
}

void TErgoManager::goToRecovery() {
  if (!protocolRunning || currentStage >= protocol.getStageCount() - 1) return;
  // Stages jumped over leave no entry in the study, since changeStage stores only the one it
  // closes. A protocol with no recovery stage ahead is left as it is.
  int found = currentStage;
  while (found < protocol.getStageCount() && protocol.getStage(found)->getPhase() != recovery) ++found;
  if (found == protocol.getStageCount()) return;
  changeStage(found);
  applyStageSettings();
  if (machine && isStageStill() && machineStarted) stopMachine();
}

void TErgoManager::setBeltPaused(bool value) {
  if (!protocolRunning) return;
  // The pause zeroes only the treadmill's speed. The stage clock runs on, and the pause carries
  // over into later stages until it is cleared.
  beltPaused = value;
  applyStageSettings();
}

void TErgoManager::finishProtocol() {
  if (!protocolRunning) return;
  // Pending samples and beats go in first, because closing the last stage takes its end from the
  // recorded duration and its rate from the recorded beats.
  recordSamples();
  recordLastBeats();
  // An index past the last stage closes the current one without opening another, so currentStage
  // stays valid.
  changeStage(protocol.getStageCount());
  awaitedRate.reset();  // every beat is known
  protocolRunning = false;
  protocolFinished = true;
  // Comes after the last stage is closed, so that its results are already in the set.
  setStudyMaxima(*study->resultSet, *study->protocol);
  if (machine) {
    machine->send([](TErgoController& c) { return c.Stop(); });
    // The stop's failure outlives the test: whoever frees the machine tells it.
    machine->onFailure(nullptr);
  }
  tell([](IErgoManagerObserver* o) { o->onProtocolEnded(); });
  // The last stage, its events and the trends reach the disk before any processing: the test ended.
  study->status = TErgoStudy::acquiredStudy;
  store.saveStudy(*study);
}

// Callers check that there is a machine. Clearing the flag keeps later still stages from sending
// Stop again.
void TErgoManager::stopMachine() {
  machine->send([](TErgoController& c) { return c.Stop(); });
  machineStarted = false;
}

// Told by the machine's command thread when a command failed; the commands queued behind it
// are dropped with the machine. The machine is dropped before anyone hears of it: nothing
// more reaches it, even from a stage change made while the message is read.
void TErgoManager::dropMachine() {
  machine = nullptr;
  if (protocolRunning) addMachineEvent(*study, study->signal->getDuration(), machineDroppedEvent);
  tell([](IErgoManagerObserver* o) { o->onMessage(machineError); });
}

void TErgoManager::applyStageSettings() {
  if (!machine) return;
  const TErgoProtocolStage& stage = *protocol.getStage(currentStage);
  if (protocol.getType() == TErgoProtocol::treadmill) {
    const double speed = beltPaused ? 0.0 : stage.getParameter("speed", "km/h");
    const double incline = stage.getParameter("incline", "%");
    // The values are captured by copy because the command runs later on another thread, when the
    // stage or the pause may have changed.
    machine->send([speed, incline](TErgoController& c) {
      // A refused speed skips the incline, but Update is called either way; only the SetParam
      // answers decide whether the command failed.
      const bool ok = c.SetParam("speed", speed) && c.SetParam("incline", incline);
      c.Update();
      return ok;
    });
  } else if (protocol.getType() == TErgoProtocol::ergometer) {
    const double workload = stage.getParameter("workload", "watts");
    machine->send([workload](TErgoController& c) {
      const bool ok = c.SetParam("workload", workload);
      c.Update();
      return ok;
    });
  }
}

bool TErgoManager::isStageStill() {
  const TErgoProtocolStage& stage = *protocol.getStage(currentStage);
  // Rest counts as still whatever its parameters say; the other phases are judged by their load,
  // so a treadmill at zero speed but with an incline is not still.
  if (stage.getPhase() == rest) return true;
  switch (protocol.getType()) {
    case TErgoProtocol::treadmill:
      return stage.getParameter("speed", "km/h") == 0.0 && stage.getParameter("incline", "%") == 0.0;
    case TErgoProtocol::ergometer:
      return stage.getParameter("workload", "watts") == 0.0;
    default:
      return stage.getPhase() != exercise;
  }
}

// Closes the current stage into the study and makes `newIndex` current when the
// protocol has it.
void TErgoManager::changeStage(int newIndex) {
  // A stage changes on the tenth of a second before, as durations are stored, so that the
  // stored stages and the stage-end strip agree on where each stage ends; the last ends with
  // the recording.
  const double recorded = study->signal->getDuration();
  // A change at 65.27 s is stored as 65.2, and the remaining 0.07 s belongs to the next stage. The
  // small term keeps a time such as 65.3 from dropping to 65.2 when its product falls just short
  // of 653.
  const double now = newIndex < protocol.getStageCount() ? std::floor(recorded * 10 + 1e-6) / 10 : recorded;
  const TErgoProtocolStage closed = *protocol.getStage(currentStage);
  // The study receives the stage with the time it really ran. It must be inserted before
  // closeStageResults, which takes the stage's number from this count.
  TErgoProtocolStage* run = study->protocol->insertStage(study->protocol->getStageCount());
  *run = closed;
  run->setDuration(now - stageStartTime);

  closeStageResults(now);
  const bool printed = protocol.getMode() == byStages || closed.getPrintStage();
  // When the closed stage is not printed, its pressure maxima carry over into the next one; the ST
  // means start afresh in any case.
  resetStageValues(printed);
  appendAveragedBeats();
  if (printed) addStageEvent(closed, now);

  if (newIndex < protocol.getStageCount()) {
    currentStage = newIndex;
    stageStartTime = now;
  }
  tell([](IErgoManagerObserver* o) { o->onStageChanged(); });
  const int phase = protocol.getStage(currentStage)->getPhase();
  if (phase != currentPhase) {
    phaseStartTime = static_cast<int>(now);
    currentPhase = phase;
  }
}

void TErgoManager::resetStageValues(bool pressures) {
  stageBeatCount = 0;
  if (pressures) {
    stageMaxSystolic = 0.0;
    stageMaxDiastolic = 0.0;
  }
  stageSTLevel.fill({});
  stageSTSlope.fill({});
}

// The per-stage results of the stage just appended to the study's protocol.
void TErgoManager::closeStageResults(double end) {
  TErgoResultSet& results = *study->resultSet;
  const int n = study->protocol->getStageCount();
  // The cast drops decimals, so 132.5 is stored as 132.
  setStageValue(results, "SYS_BP_PER_STAGE", n, static_cast<int>(stageMaxSystolic));
  setStageValue(results, "DIA_BP_PER_STAGE", n, static_cast<int>(stageMaxDiastolic));
  setStageValue(results, "METS_PER_STAGE", n, getStageMETS(currentStage));
  // Zeros make the slots that setStageRate then writes by index; the systolic value it multiplies
  // is already stored above.
  setStageValue(results, "BPM_PER_STAGE", n, 0);
  setStageValue(results, "DP_PER_STAGE", n, 0);
  // The previous stage, if still waiting, is computed again with the beats that have arrived
  // since. The stage just closed then takes its place with a first value from the beats known now.
  if (awaitedRate) setStageRate(*awaitedRate);
  awaitedRate = AwaitedRate{n, stageStartTime, end};
  setStageRate(*awaitedRate);
  for (int lead = 0; lead < study->signal->getChannelCount(); ++lead) {
    setStageValue(results, leadResult("STLEVEL_PER_STAGE", lead), n,
                  stageSTLevel[lead].value(averagingWindow));
    setStageValue(results, leadResult("STSLOPE_PER_STAGE", lead), n,
                  stageSTSlope[lead].value(averagingWindow));
  }
}

void TErgoManager::setStageRate(const AwaitedRate& stage) {
  TErgoResultSet& results = *study->resultSet;
  const auto value = [&results, &stage](const char* name) -> double& {
    return static_cast<TValueArray*>(results.getResult(name))->values[stage.stage - 1];
  };
  // Stages are timed in recording seconds and beats in live-signal seconds. If recording began 12
  // s into the signal, a stage from 60 to 120 s is looked up from 72 to 132 s.
  const double t0 = recordingOffset();
  const int rate = static_cast<int>(std::lround(recordedBeats.rateAt(stage.end + t0, stage.start + t0)));
  value("BPM_PER_STAGE") = rate;
  value("DP_PER_STAGE") = rate * value("SYS_BP_PER_STAGE");
}

// One block of the averaged-beat file: every lead's averaged beat, side by side.
void TErgoManager::appendAveragedBeats() {
  const int leads = study->signal->getChannelCount();
  std::vector<Vector> beats;
  std::vector<const double*> channels;
  for (int lead = 0; lead < leads; ++lead) beats.push_back(averager->getAverage(lead));
  // The pointers are taken only once the vector is complete, since its growth could relocate the
  // beats they point into.
  for (const Vector& beat : beats) channels.push_back(beat.getData());
  study->averages->appendChannelValues(channels.data(), averager->getLength());
}

void TErgoManager::addMachineEvent(TErgoStudy& study, double end, const char* text) {
  TErgoEvent* event = study.eventList->addEvent();
  // An end at 65 s places the event at 58 s; one before 7 s is held at the start of the recording.
  event->position = std::max(0.0, end - stageEventLength);
  event->duration = stageEventLength;
  event->setDescription(i18n::_(text));
  event->showReport = true;
  study.eventList->save();
}

void TErgoManager::addStageEvent(const TErgoProtocolStage& closed, double now) {
  std::string description = i18n::_(phaseName(closed.getPhase()));
  if (protocol.getMode() == byStages) {
    int* counters[] = {&restStageCount, &exerciseStageCount, &recoveryStageCount};
    const int phase = closed.getPhase();
    // Each phase has its own count of stages run: rest, exercise, exercise are numbered 1, 1, 2. A
    // phase outside the table gets 0 and touches no counter.
    const int number = phase >= rest && phase <= recovery ? ++*counters[phase] : 0;
    description = i18n::substitute(i18n::_("Fin de etapa %iº "), {std::to_string(number)}) + description;
  }
  TErgoEvent* event = study->eventList->addEvent();
  event->position = std::max(0.0, now - stageEventLength);
  event->duration = stageEventLength;
  event->setDescription(description);
  // The event is stored either way; the stage's print setting only decides whether it shows in the
  // report.
  event->showReport = closed.getPrintStage();
  study->eventList->save();
}
