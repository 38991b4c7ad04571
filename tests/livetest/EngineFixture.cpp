/*
 * Builds a study on files in a temporary folder and drives a TErgoManager over it by hand. A test
 * calls startEngine first, since feed and beat use the engine unchecked; feed sends samples down
 * the signal path, while beat hands over a finished beat directly. ObserverLog notes the
 * notifications in order, and the reading helpers take the outcome from the study's result set.
 */
#include "EngineFixture.h"

#include "TTrend.h"
#include "TValue.h"
#include "TValueArray.h"
#include "TXmlFileErgoEventList.h"
#include "WfdbCountSource.h"

void ObserverLog::onDataUpdated() {
  if (logData) events.push_back("data");
  if (onDataCall) onDataCall();
}

void ObserverLog::onBeat(TBeat* beat) {
  events.push_back("beat");
  beats.push_back(*beat);
  // The cast drops fractions, so a rate below 1 does not count as known and the protocol waits for
  // a later beat.
  if (startAtFirstBeat && engine && !engine->protocolRunning &&
      static_cast<int>(beat->getGlobalValue(TBeat::heartRate)) > 0)
    engine->startProtocol("20240102030405");
}

TErgoProtocol makeProtocol(int type, int mode, const std::vector<StageSpec>& stages) {
  TErgoProtocol protocol;
  protocol.setType(type);
  protocol.setMode(mode);
  protocol.setName("Prueba");
  for (const StageSpec& wanted : stages) {
    // Inserting at the current count appends, so the stages keep the order of the list.
    TErgoProtocolStage* stage = protocol.insertStage(protocol.getStageCount());
    stage->setPhase(wanted.phase);
    stage->setDuration(wanted.duration);
    stage->setParameter("speed", wanted.speed, "km/h");
    stage->setParameter("incline", wanted.incline, "%");
    stage->setParameter("workload", wanted.workload, "watts");
    stage->setPrintStage(wanted.print);
  }
  return protocol;
}

EngineTest::EngineTest() {
  db = std::make_unique<SavingDatabase>(temp / "data", temp / "config" / "DB.ini");
  ergoDatabase = db.get();
  samples =
      std::make_unique<TRawFileSignal<short>>((temp / "1.ecg").string(), 13, rate, 4096, FileMode::create);
  samples->setResolution(10);
  samples->setRange(-2.0, 2.0);
  beats = std::make_unique<TRawFileBeatList>(samples.get(), (temp / "1.beats").string(), FileMode::create);
  averages = std::make_unique<TRawFileSignal<short>>((temp / "1.averages").string(), 13, rate, 4096,
                                                     FileMode::create);
  events =
      std::make_unique<TXmlFileErgoEventList>(samples.get(), (temp / "1.events").string(), FileMode::create);
  // The study gets plain pointers; the fixture keeps ownership.
  study.signal = samples.get();
  study.beatList = beats.get();
  study.averages = averages.get();
  study.eventList = events.get();
}

EngineTest::~EngineTest() {
  // The engine goes first, while the study, source and link it was given still exist; then the
  // global pointer is cleared so that it does not outlive the database.
  if (engine) engine->stop();
  engine.reset();
  ergoDatabase = nullptr;
}

TErgoManager& EngineTest::startEngine(const TErgoProtocol& protocol, TErgoController* controller,
                                      bool qrsProcessing) {
  // The old engine holds a pointer to the old link, so it must be destroyed before it.
  engine.reset();
  machineLink.reset();
  if (controller)
    machineLink = std::make_unique<MachineLink>([controller] { return controller; }, [](TErgoController*) {});
  engine = std::make_unique<TErgoManager>(&source, &study, &protocol, machineLink.get(), *db, *db);
  log.engine = engine.get();
  engine->observers.push_back(&log);
  engine->setQRSProcessing(qrsProcessing);
  return *engine;
}

void EngineTest::answered() {
  if (machineLink) machineLink->finish();
}

void EngineTest::feed(double seconds, const SyntheticEcg* ecg) {
  // Rounded to the nearest frame. The count of frames fed runs on across calls, so time continues
  // and a hand-over cut short by one call is completed by the next: after 20 frames (13 + 7), the
  // next one takes 6.
  const long end = fed + static_cast<long>(seconds * rate + 0.5);
  std::vector<short> frames(handOverFrames * 13);
  while (fed < end) {
    // Hand-overs keep to one grid of 13 frames from the first frame on.
    const int n = static_cast<int>(std::min<long>(handOverFrames - fed % handOverFrames, end - fed));
    // Without an ECG the frames are zeros, a flat line.
    for (int f = 0; f < n; ++f)
      for (int c = 0; c < 13; ++c)
        frames[f * 13 + c] = ecg ? WfdbCountSource::toCounts(ecg->millivolts(c, double(fed + f) / rate)) : 0;
    engine->signal->appendData(frames.data(), static_cast<unsigned>(n * 13 * sizeof(short)));
    fed += n;
    // Called by hand in the driver's place, once the samples are in the signal.
    engine->onData(engine->driver.get());
  }
}

void EngineTest::beat(double t, double heartRate, bool valid) {
  TBeat b(0, engine->signal.get());
  b.time = t;
  b.duration = 0.6;
  b.valid = valid;
  b.setMeasure(0, TBeat::fiducialTime, t);
  // A rate of 120 gives 0.5 s; zero or less gives 0 instead of a division by zero.
  const double rr = heartRate > 0 ? 60.0 / heartRate : 0.0;
  b.setGlobalValue(TBeat::rrInterval, rr);
  b.setGlobalValue(TBeat::meanRR, rr);
  b.setGlobalValue(TBeat::heartRate, heartRate);
  engine->beatDetected(engine->detector.get(), &b);
}

std::vector<double> EngineTest::trendValues(const std::string& name) const {
  // The cast is unchecked: the name must be that of a trend.
  const auto* trend = static_cast<TTrend*>(study.resultSet->getResult(name));
  std::vector<double> values;
  for (int i = 0; i < trend->getCount(); ++i) values.push_back(trend->getValue(i));
  return values;
}

std::vector<double> EngineTest::trendTimes(const std::string& name) const {
  const auto* trend = static_cast<TTrend*>(study.resultSet->getResult(name));
  std::vector<double> times;
  for (int i = 0; i < trend->getCount(); ++i) times.push_back(trend->getTime(i));
  return times;
}

std::vector<double> EngineTest::stageValues(const std::string& name) const {
  // Here the name must belong to a TValueArray, and in singleValue to a TValue.
  return static_cast<TValueArray*>(study.resultSet->getResult(name))->values;
}

double EngineTest::singleValue(const std::string& name) const {
  return static_cast<TValue*>(study.resultSet->getResult(name))->value;
}
