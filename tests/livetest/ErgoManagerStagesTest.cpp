// The test engine's protocol: stage changes and what they write into the study, the
// machine commands, and the stage operations outside a running protocol.
#include <gtest/gtest.h>

#include "AfterTestProcessing.h"
#include "EngineFixture.h"
#include "ErgoError.h"
#include "FakeController.h"
#include "TXmlFileErgoEventList.h"

namespace {

using Calls = std::vector<std::string>;
// Unscoped enumerators convert to int, so they fit the protocol's numbers and compare directly
// with currentPhase and getPhase(). Before the start currentPhase is -1, which is none of them.
enum Phase { rest = 0, exercise = 1, recovery = 2 };
enum Type { treadmill = 0, cycleErgometer = 1, ecg = 2 };
enum Mode { byStages = 0, ramp = 1 };

// Gives the tests a running engine in one call and two views of what it leaves behind: the events
// read back from disk and the durations of the stages closed so far. Tests that need the state
// before the start call startEngine themselves.
class EngineStages : public EngineTest {
 protected:
  // Starts the protocol at once, on an engine with detection on.
  TErgoManager& run(const TErgoProtocol& protocol, TErgoController* controller = nullptr) {
    // startEngine sets up engine, so it comes first. The returned reference dies with that engine;
    // a test that resets it must take the new one.
    startEngine(protocol, controller);
    engine->startProtocol("20240102030405");
    return *engine;
  }

  // The events file as stored now.
  std::vector<std::pair<double, std::string>> storedEvents() {
    // Reads through a list of its own instead of study.eventList, so an event added but not yet
    // written would be missing here.
    TXmlFileErgoEventList stored(samples.get(), (temp / "1.events").string(), FileMode::open);
    std::vector<std::pair<double, std::string>> list;
    for (int i = 0; i < stored.getCount(); ++i)
      list.emplace_back(stored.getEvent(i)->position, stored.getEvent(i)->description);
    return list;
  }

  // study.protocol is the protocol as run, not the plan: a stage is added when it closes, so the
  // one in progress is missing and skipped ones never appear.
  std::vector<double> runDurations() {
    std::vector<double> durations;
    for (int i = 0; i < study.protocol->getStageCount(); ++i)
      durations.push_back(study.protocol->getStage(i)->getDuration());
    return durations;
  }
};

TEST_F(EngineStages, StagesChangeOnTimeAndCloseIntoTheStudy) {
  // Each stage is given as phase, seconds, speed, incline, workload and printed flag; values at
  // the end may be left out.
  TErgoManager& e =
      run(makeProtocol(treadmill, byStages, {{rest, 8}, {exercise, 12, 4, 10}, {recovery, 10}}));
  EXPECT_EQ(study.recordingDateTime, "20240102030405");
  EXPECT_EQ(study.protocol->getName(), "Prueba");

  feed(7.9);
  EXPECT_EQ(e.currentStage, 0);
  feed(0.2);  // the hand-over that reaches 8 s changes the stage
  ASSERT_EQ(e.currentStage, 1);
  // 154 hand-overs of 13 frames reach 2002 / 250 s: the stage changes on the tenth before, as
  // its duration is stored.
  const double firstChange = 8.0;
  EXPECT_EQ(e.stageStartTime, firstChange);
  EXPECT_EQ(e.phaseStartTime, 8);
  EXPECT_EQ(e.currentPhase, exercise);
  EXPECT_EQ(db->saves, 1);
  // The end-of-stage event is on disk at once: 7 s ending at the change.
  ASSERT_EQ(storedEvents().size(), 1u);
  EXPECT_DOUBLE_EQ(storedEvents()[0].first, firstChange - 7.0);
  EXPECT_EQ(storedEvents()[0].second, "Fin de etapa 1º Reposo");
  EXPECT_EQ(study.eventList->getEvent(0)->duration, 7.0);
  EXPECT_FALSE(study.eventList->getEvent(0)->showReport);

  feed(12);  // the exercise stage ends at 8 + 12 s of recording
  EXPECT_EQ(e.currentStage, 2);
  // The tolerance is one hand-over, 13 / 250 = 0.052 s, around the planned 8 + 12 = 20 s.
  EXPECT_NEAR(e.stageStartTime, firstChange + 12, 13 / 250.0);
  const double secondChange = e.stageStartTime;
  feed(30);  // the last stage runs on
  EXPECT_EQ(e.currentStage, 2);
  // One save for each of the two changes; running past the recovery stage's planned 10 s brings no
  // third.
  EXPECT_EQ(db->saves, 2);

  e.finishProtocol();
  EXPECT_FALSE(e.protocolRunning);
  // The two changes and the finish each close a stage, which makes three stage lines.
  EXPECT_EQ(log.events, (Calls{"started", "stage", "stage", "stage", "ended"}));
  const std::vector<double> durations = runDurations();
  ASSERT_EQ(durations.size(), 3u);
  EXPECT_DOUBLE_EQ(durations[0], firstChange);
  // The stages' durations add up to the recording.
  EXPECT_NEAR(durations[1], 12.0, 13 / 250.0);
  // No change ends the last stage, so it closes with the recording: 50.1 s were fed, which leaves
  // it about 30 s instead of the planned 10.
  EXPECT_NEAR(durations[2], samples->getDuration() - secondChange, 1e-9);
  EXPECT_NEAR(durations[0] + durations[1] + durations[2], samples->getDuration(), 1e-9);
  EXPECT_EQ(study.protocol->getStage(1)->getParameter("speed", "km/h"), 4.0);
  // The number in the ST names is a lead index. 12 is the last of 13 leads, so index 13 yields no
  // values.
  for (const char* name : {"BPM_PER_STAGE", "SYS_BP_PER_STAGE", "DIA_BP_PER_STAGE", "METS_PER_STAGE",
                           "DP_PER_STAGE", "STLEVEL_PER_STAGE(12)", "STSLOPE_PER_STAGE(0)"})
    EXPECT_EQ(stageValues(name).size(), 3u) << name;
  EXPECT_EQ(stageValues("STLEVEL_PER_STAGE(13)").size(), 0u);
  // Each closed stage adds one averaged beat of 200 samples, 600 after three stages.
  EXPECT_EQ(averages->getSampleCount(), 3 * 200);
  std::vector<std::string> texts;
  for (const auto& event : storedEvents()) texts.push_back(event.second);
  EXPECT_EQ(texts,
            (Calls{"Fin de etapa 1º Reposo", "Fin de etapa 1º Esfuerzo", "Fin de etapa 1º Recuperación"}));
  // Finishing saves the test that ended, its last stage with it, before any processing.
  EXPECT_EQ(db->saves, 3);
  EXPECT_EQ(study.status, TErgoStudy::acquiredStudy);
}

// The closing events number the stages within their phase, not by their place in the protocol: the
// third stage is the second Esfuerzo because one exercise stage closed before it.
TEST_F(EngineStages, EventTextsCountEachPhaseAndStartAtZeroEarlyOn) {
  TErgoManager& e = run(
      makeProtocol(treadmill, byStages,
                   {{rest, 60}, {exercise, 60, 2}, {exercise, 60, 3}, {exercise, 60, 4}, {recovery, 60}}));
  feed(3);
  // An event reaches back 7 s from the change. After only 3 s it would begin at -4, so it begins
  // at 0 instead.
  e.nextStage();
  feed(8);
  e.nextStage();
  // No data is fed between these changes; each stage still gets its event and its number.
  e.nextStage();
  e.nextStage();
  const auto stored = storedEvents();
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[0], std::make_pair(0.0, std::string("Fin de etapa 1º Reposo")));
  EXPECT_EQ(stored[1].second, "Fin de etapa 1º Esfuerzo");
  EXPECT_EQ(stored[2].second, "Fin de etapa 2º Esfuerzo");
  EXPECT_EQ(stored[3].second, "Fin de etapa 3º Esfuerzo");
  EXPECT_DOUBLE_EQ(stored[3].first, samples->getDuration() - 7.0);
  EXPECT_EQ(e.exerciseStageCount, 3);
  EXPECT_EQ(e.restStageCount, 1);
}

// In a ramp only printed stages get an event, whose text is the bare phase name, and
// exerciseStageCount stays at 0. The pressure maxima are cleared when a printed stage closes, not
// before, so a reading from an unprinted stage also counts in the stages after it, up to the
// printed one.
TEST_F(EngineStages, RampModeNamesOnlyPrintedStagesAndCarriesPressures) {
  TErgoManager& e = run(
      makeProtocol(treadmill, ramp,
                   {{exercise, 60, 2}, {exercise, 60, 3, 0, 0, true}, {exercise, 60, 4}, {recovery, 60}}));
  feed(10);
  e.addBloodPressure(150, 90);
  e.nextStage();  // not printed: no event, the maxima carry on
  EXPECT_EQ(e.stageMaxSystolic, 150);
  // The two maxima are kept apart: 140 stays below the carried 150 while 95 replaces 90, so the
  // second stage stores 150/95, a pair that was never entered together.
  e.addBloodPressure(140, 95);
  e.nextStage();  // printed
  EXPECT_EQ(e.stageMaxSystolic, 0);
  const auto stored = storedEvents();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].second, "Esfuerzo");
  EXPECT_TRUE(study.eventList->getEvent(0)->showReport);
  EXPECT_EQ(stageValues("SYS_BP_PER_STAGE"), (std::vector<double>{150, 150}));
  EXPECT_EQ(stageValues("DIA_BP_PER_STAGE"), (std::vector<double>{90, 95}));
  EXPECT_EQ(e.exerciseStageCount, 0);
}

// A ramp test killed after a pressure entered in stages its table does not show: opened for
// review, the stage it last closed is a row of the table too, which then holds the pressures
// and double product its results give.
TEST_F(EngineStages, AnInterruptedRampShowsWhatItsResultsTake) {
  // Rest, the 3.0 km/h stage and recovery are printed; those of 3.1 to 3.3 km/h are not, and the
  // loop below hides exactly those from the table.
  TErgoProtocol plan = makeProtocol(treadmill, ramp,
                                    {{rest, 60, 0, 0, 0, true},
                                     {exercise, 60, 3.0, 0, 0, true},
                                     {exercise, 60, 3.1, 0.5},
                                     {exercise, 60, 3.2, 0.9},
                                     {exercise, 60, 3.3, 1.4},
                                     {recovery, 60, 0, 0, 0, true}});
  for (int i = 0; i < plan.getStageCount(); ++i)
    plan.getStage(i)->setStageVisible(plan.getStage(i)->getPrintStage());
  TErgoManager& e = run(plan);
  // Beats 60 / 69 s apart give a heart rate of 69, and with a systolic pressure of 150 a double
  // product of 150 * 69 = 10350.
  for (double t = 0.5; t < 20; t += 60.0 / 69) beat(t, 69);
  for (int stage = 0; stage < 4; ++stage) {
    feed(5);
    // Entered in the 3.1 km/h stage, which is neither printed nor visible, so the pressure is
    // carried into the 3.2 km/h stage, the last one closed.
    if (stage == 2) e.addBloodPressure(150, 85);
    e.nextStage();
  }
  e.stop();  // killed in the stage of 3.3 km/h
  completeInterruptedTest(study);

  const TErgoProtocol& run = *study.protocol;
  const std::vector<double> systolic = stageValues("SYS_BP_PER_STAGE"),
                            diastolic = stageValues("DIA_BP_PER_STAGE"),
                            product = stageValues("DP_PER_STAGE");
  // Rest and the stages of 3.0, 3.1 and 3.2 km/h. The stage in progress at stop() was never
  // closed, so it is not in the study.
  ASSERT_EQ(run.getStageCount(), 4);
  ASSERT_EQ(systolic.size(), 4u);
  bool found = false;  // a row of the table: the first stage or a visible one
  // One row must hold all three maxima together; matches spread over several rows are not enough.
  for (int i = 0; i < run.getStageCount(); ++i)
    found |= (i == 0 || run.getStage(i)->getStageVisible()) && systolic[i] == singleValue("MAX_SYS_BP") &&
             diastolic[i] == singleValue("MAX_DIA_BP") && product[i] == singleValue("MAX_DP");
  EXPECT_EQ(singleValue("MAX_SYS_BP"), 150);
  EXPECT_EQ(singleValue("MAX_DP"), 150 * 69);
  EXPECT_TRUE(found) << "no row of the table shows the maxima";
}

// The recovery key closes the current stage and goes to recovery, leaving the exercise stages in
// between out of the study. Pressed in stage 4, it closes the part run so far and starts that
// stage again. On the last stage it does nothing.
TEST_F(EngineStages, RecoveryKeySkipsExerciseAndRestartsARecoveryStage) {
  TErgoManager& e = run(makeProtocol(treadmill, byStages,
                                     {{rest, 60},
                                      {exercise, 60, 2},
                                      {exercise, 60, 3},
                                      {exercise, 60, 4},
                                      {recovery, 60, 1.5},
                                      {recovery, 60}}));
  feed(2);
  e.nextStage();
  feed(3);
  e.goToRecovery();
  EXPECT_EQ(e.currentStage, 4);
  EXPECT_EQ(study.protocol->getStageCount(), 2);
  EXPECT_EQ(study.protocol->getStage(1)->getPhase(), exercise);
  EXPECT_EQ(db->saves, 1);  // only the next-stage key saves
  feed(2.5);
  e.goToRecovery();
  EXPECT_EQ(e.currentStage, 4);
  // 2 + 3 + 2.5 s were fed before the restart. The part of stage 4 just closed is the study's
  // third stage, so stage 4 appears there twice once it closes again.
  EXPECT_EQ(e.stageStartTime, 7.5);
  EXPECT_EQ(study.protocol->getStageCount(), 3);

  e.nextStage();  // the last stage: no recovery key acts any more
  const int closed = study.protocol->getStageCount();
  e.goToRecovery();
  e.nextStage();
  EXPECT_EQ(study.protocol->getStageCount(), closed);
  EXPECT_EQ(db->saves, 2);
  // Four presses closed a stage, the restart included, and each made a line; the two on the last
  // stage added none.
  EXPECT_EQ(log.events, (Calls{"started", "stage", "stage", "stage", "stage"}));
}

// With nowhere to go, the key leaves the current stage open, so nothing enters the study.
TEST_F(EngineStages, RecoveryKeyWithoutRecoveryStageDoesNothing) {
  TErgoManager& e = run(makeProtocol(ecg, byStages, {{rest, 60}, {exercise, 60}}));
  e.goToRecovery();
  EXPECT_EQ(e.currentStage, 0);
  EXPECT_EQ(study.protocol->getStageCount(), 0);
}

// Each stage sends its parameters and then Update: speed and incline for a treadmill, workload for
// a cycle ergometer, nothing for a resting ECG. Entering a recovery stage without speed also sends
// Stop, and the finish sends it again, so those runs end in two. A recovery at 1.5 km/h keeps the
// belt moving and gets only the final Stop.
TEST_F(EngineStages, MachineCommandsFollowTheStages) {
  struct Case {
    const char* name;
    TErgoProtocol protocol;
    Calls expected;
  };
  const Case cases[] = {
      {"treadmill to a still recovery",
       makeProtocol(treadmill, byStages,
                    {{rest, 60}, {exercise, 60, 2.7, 10}, {exercise, 60, 4, 12}, {recovery, 60}}),
       {"Start", "speed 0", "incline 0", "Update", "speed 2.7", "incline 10", "Update", "speed 4",
        "incline 12", "Update", "speed 0", "incline 0", "Update", "Stop", "Stop"}},
      {"treadmill to a moving recovery",
       makeProtocol(treadmill, byStages,
                    {{rest, 60}, {exercise, 60, 2.7, 10}, {exercise, 60, 4, 12}, {recovery, 60, 1.5}}),
       {"Start", "speed 0", "incline 0", "Update", "speed 2.7", "incline 10", "Update", "speed 4",
        "incline 12", "Update", "speed 1.5", "incline 0", "Update", "Stop"}},
      {"cycle ergometer",
       makeProtocol(cycleErgometer, byStages,
                    {{rest, 60}, {exercise, 60, 0, 0, 50}, {exercise, 60, 0, 0, 100}, {recovery, 60}}),
       {"Start", "workload 0", "Update", "workload 50", "Update", "workload 100", "Update", "workload 0",
        "Update", "Stop", "Stop"}},
      {"resting ECG",
       makeProtocol(ecg, byStages, {{rest, 60}, {exercise, 60}, {exercise, 60}, {recovery, 60}}),
       {"Start", "Stop", "Stop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeController machine;
    machine.kind = c.protocol.getType() == cycleErgometer ? 1 : 0;  // a machine of the protocol's kind
    TErgoManager& e = run(c.protocol, &machine);
    EXPECT_TRUE(e.machineStarted);
    // Three changes lead from rest through both exercise stages into recovery, so the finish acts
    // on the last stage.
    e.nextStage();
    e.nextStage();
    e.nextStage();
    e.finishProtocol();
    // Commands may still be on their way when finishProtocol returns, so answered() comes before
    // the calls are compared.
    answered();
    EXPECT_EQ(machine.calls, c.expected);
    // The engine points to this iteration's machine, so it goes first. The study outlives both,
    // and its stages are cleared so that the next case does not add to them.
    e.stop();
    engine.reset();
    study.protocol->clearStages();
  }
}

// Pausing sends the current stage again with speed 0 and its incline unchanged. A stage change
// during the pause sends the new incline of 12 but still speed 0; releasing the pause sends the 4
// km/h held back until then.
TEST_F(EngineStages, BeltPauseHoldsTheSpeedAtZero) {
  FakeController machine;
  TErgoManager& e =
      run(makeProtocol(treadmill, byStages, {{exercise, 60, 2.7, 10}, {exercise, 60, 4, 12}, {recovery, 60}}),
          &machine);
  // The start's own commands must have arrived before the list is cleared, or they would show up
  // among those of the pause.
  answered();
  machine.calls.clear();
  e.setBeltPaused(true);
  e.nextStage();
  e.setBeltPaused(false);
  answered();
  EXPECT_EQ(machine.calls, (Calls{"speed 0", "incline 10", "Update", "speed 0", "incline 12", "Update",
                                  "speed 4", "incline 12", "Update"}));
}

// A refused command drops the machine while the protocol goes on without it: the later stage
// change and the finish send nothing, and the message comes once.
TEST_F(EngineStages, AFailingMachineIsDroppedWithAMessage) {
  struct Case {
    const char* failing;
    Calls expected;
  };
  // A refused parameter skips those after it, but Update still follows: with speed refused,
  // incline 5 is never sent.
  const Case cases[] = {
      {"Start", {"Start"}},
      {"speed", {"Start", "speed 2", "Update"}},
      {"incline", {"Start", "speed 2", "incline 5", "Update"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    FakeController machine;
    machine.failing = c.failing;
    log.events.clear();
    TErgoManager& e =
        run(makeProtocol(treadmill, byStages, {{exercise, 60, 2, 5}, {recovery, 60}}), &machine);
    e.nextStage();
    answered();
    e.finishProtocol();
    answered();
    EXPECT_EQ(machine.calls, c.expected);
    EXPECT_EQ(e.machine, nullptr);
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(),
                         std::string("message: ") + TErgoManager::machineError),
              1);
    e.stop();
    engine.reset();
  }
}

// Whoever hears of the failure may run the next stage changes before it returns (the live
// window once read the message in a loop of its own): the machine is gone by then.
TEST_F(EngineStages, AFailedMachineIsDroppedBeforeItIsToldAndHearsNothingMore) {
  // Changes the stage twice from inside the message, when a machine still attached would be sent
  // more commands. callsWhenTold keeps the number of calls at that moment, to compare with the
  // total at the end.
  struct Reader : ObserverLog {
    void onMessage(const char* text) override {
      ObserverLog::onMessage(text);
      callsWhenTold = machine->calls.size();
      engine->nextStage();
      engine->nextStage();
    }
    FakeController* machine = nullptr;
    std::size_t callsWhenTold = 0;
  } reader;
  FakeController machine;
  machine.failing = "speed";
  reader.machine = &machine;
  startEngine(makeProtocol(treadmill, byStages,
                           {{rest, 60}, {exercise, 60, 2, 5}, {exercise, 60, 3, 6}, {exercise, 60, 4, 7}}),
              &machine);
  // onMessage works through this pointer, so it is set before the observer is added.
  reader.engine = engine.get();
  engine->observers.push_back(&reader);
  // The start and the rest stage must succeed, so that the refusal falls on the change to the
  // first exercise stage.
  machine.failing.clear();
  engine->startProtocol("20240102030405");
  answered();
  machine.failing = "speed";
  engine->nextStage();
  answered();
  EXPECT_EQ(machine.calls, (Calls{"Start", "speed 0", "incline 0", "Update", "speed 2", "Update"}));
  EXPECT_EQ(reader.callsWhenTold, machine.calls.size());
  // One change made by the test and two from inside the message lead from stage 0 to 3.
  EXPECT_EQ(engine->currentStage, 3);
  EXPECT_EQ(std::count(reader.events.begin(), reader.events.end(),
                       std::string("message: ") + TErgoManager::machineError),
            1);
}

// Entering the still recovery stage sends Stop. Its refusal drops the machine like any other, yet
// machineStarted is cleared all the same.
TEST_F(EngineStages, AFailedStopStillCountsTheMachineAsStopped) {
  FakeController machine;
  machine.failing = "Stop";
  TErgoManager& e = run(makeProtocol(treadmill, byStages, {{exercise, 60, 2}, {recovery, 60}}), &machine);
  e.nextStage();
  answered();
  EXPECT_FALSE(e.machineStarted);
  EXPECT_EQ(e.machine, nullptr);
  EXPECT_EQ(log.events.back(), std::string("message: ") + TErgoManager::machineError);
}

// A stage closed within a second of its start (N just after the protocol's own stage change)
// stays in the study but counts in no maximum: the steep stage run for 0.2 s gives no MET.
TEST_F(EngineStages, AStageShorterThanASecondCountsInNoMaximum) {
  // The third stage, 9.6 km/h at 22 %, is the hardest and gets the highest pressure, so it would
  // set both maxima if it counted.
  TErgoManager& e = run(makeProtocol(
      treadmill, byStages, {{rest, 60}, {exercise, 60, 2.7, 10}, {exercise, 60, 9.6, 22}, {recovery, 60}}));
  feed(10);
  e.nextStage();
  e.addBloodPressure(150, 80);
  feed(10);
  e.nextStage();
  e.addBloodPressure(190, 95);
  feed(0.2);
  e.nextStage();
  feed(5);
  e.finishProtocol();
  ASSERT_EQ(study.protocol->getStageCount(), 4);
  EXPECT_LT(study.protocol->getStage(2)->getDuration(), 1.0);
  EXPECT_DOUBLE_EQ(singleValue("MAX_METS"), e.getStageMETS(1));
  // The short stage's MET is the higher one, so the check above would fail if that stage were
  // counted.
  EXPECT_LT(singleValue("MAX_METS"), e.getStageMETS(2));
  EXPECT_EQ(singleValue("MAX_SYS_BP"), 150);
}

// Until startProtocol the engine takes data without recording it, and stage keys, pause, pressures
// and finish leave no trace in study, machine, database or log.
TEST_F(EngineStages, StageOperationsActOnlyWhileTheProtocolRuns) {
  FakeController machine;
  TErgoManager& e = startEngine(
      makeProtocol(treadmill, byStages, {{rest, 1}, {exercise, 60, 3}, {recovery, 60}}), &machine);
  EXPECT_FALSE(e.protocolRunning);
  EXPECT_EQ(e.currentStage, 0);
  EXPECT_EQ(e.currentPhase, -1);
  EXPECT_FALSE(e.machineStarted);
  EXPECT_FALSE(e.beltPaused);
  EXPECT_EQ(e.heartRate, 0.0);
  // 2 s exceed the rest stage's 1 s, yet no stage changes, because the plan's durations do not run
  // before the start.
  feed(2);
  e.nextStage();
  e.goToRecovery();
  e.setBeltPaused(true);
  e.finishProtocol();
  e.addBloodPressure(120, 80);
  answered();
  EXPECT_TRUE(machine.calls.empty());
  EXPECT_EQ(study.protocol->getStageCount(), 0);
  EXPECT_EQ(study.eventList->getCount(), 0);
  EXPECT_EQ(samples->getSampleCount(), 0);
  EXPECT_EQ(db->saves, 0);
  EXPECT_TRUE(log.events.empty());
  EXPECT_FALSE(e.beltPaused);
}

// After a finish a second start is ignored: date and recording start keep their values, and the
// log gets no second started line.
TEST_F(EngineStages, AProtocolRunsOnce) {
  TErgoManager& e = run(makeProtocol(treadmill, byStages, {{rest, 60}, {recovery, 60}}));
  feed(1);
  e.finishProtocol();
  const int recordingStart = e.recordingStart;
  feed(1);
  e.startProtocol("20250101000000");
  EXPECT_FALSE(e.protocolRunning);
  EXPECT_EQ(e.recordingStart, recordingStart);
  EXPECT_EQ(study.recordingDateTime, "20240102030405");
  EXPECT_EQ(log.events, (Calls{"started", "stage", "ended"}));
  feed(1);
  // Only the second fed while the protocol ran is recorded, 250 frames; the two fed after the
  // finish add nothing.
  EXPECT_EQ(samples->getSampleCount(), 250);
}

// The last argument leaves detection off. startProtocol throws before it sets the study's date or
// tells an observer.
TEST_F(EngineStages, StartingNeedsDetection) {
  TErgoManager& e = startEngine(makeProtocol(treadmill, byStages, {{rest, 60}}), nullptr, false);
  try {
    e.startProtocol("20240102030405");
    FAIL() << "started without detection";
  } catch (const ErgoError& error) {
    EXPECT_STREQ(error.what(), "TErgoManager::startProtocol : QRSProcessing not enabled");
  }
  EXPECT_FALSE(e.protocolRunning);
  EXPECT_EQ(study.recordingDateTime, "00000000000000");
  EXPECT_TRUE(log.events.empty());
}

}  // namespace
