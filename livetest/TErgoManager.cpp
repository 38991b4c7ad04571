#include "TErgoManager.h"

#include <algorithm>
#include <cmath>

#include "EcgGain.h"
#include "LastBeats.h"
#include "MachineLink.h"
#include "PredictedHeartRates.h"

#include "ConfigReader.h"
#include "StandardLeads.h"
#include "StudyStore.h"
#include "TErgoStudy.h"
#include "TextCompare.h"
#include "TextFormat.h"

namespace {

constexpr int blockSize = 1024;
constexpr int ringLength = 20480;  // samples per channel
constexpr int liveBeatCapacity = 200;
constexpr int smootherLength = 3;
// Seconds of detection without a valid beat reported after which the live rate is unknown.
constexpr double liveRateTimeout = 5.0;

}  // namespace

TErgoManager::TErgoManager(TSource* source, TErgoStudy* study, const TErgoProtocol* protocol,
                           MachineLink* link, ConfigReader& settings, StudyStore& store)
    : study(study),
      protocol(*protocol),
      machine(link && !link->failed() && link->fits(protocol->getType()) ? link : nullptr),
      stLevelSmoothers(maxLeads, TAverager(smootherLength)),
      stSlopeSmoothers(maxLeads, TAverager(smootherLength)),
      store(store),
      link(link) {
  if (machine) machine->onFailure([this] { dropMachine(); });
  const double gain = effectiveEcgGain(settings);
  signal =
      std::make_unique<TBufferedSignal<short>>(blockSize, ringLength, leadCount, source->getSampleRate());
  signal->setResolution(source->getBitsPerSample());
  signal->setRange(-gain, gain);
  nameStandardLeads(*signal);

  driver = std::make_unique<TVclErgoDriver>(source, signal.get());
  driver->observers.push_back(this);
  detector = std::make_unique<TOnlineWaveletQRSDetector<short>>();
  detector->addObserver(this);
  beatList = std::make_unique<TBufferedBeatList>(driver->getSignal(), liveBeatCapacity);
  detector->beatList = beatList.get();
  streamFilter = std::make_unique<TECGStreamFilter>(signal.get());
  lowpassFilter = std::make_unique<TECGLowpassStreamFilter>(signal.get());
  averager = std::make_unique<TBeatAverager>(lowpassFilter->output, beatList.get(), averagingWindow);

  automaticST = !text::equalsIgnoringCase(settings.getConfigString("process/STCalc"), "manual");
  stAfterJ = AveragedBeatST::stAfterJ(settings);

  setPredictedHeartRates(*study);
}

// Members go in reverse order of declaration: the driver, and with it its thread,
// before the live signal it appends to.
TErgoManager::~TErgoManager() {
  driver->stop();
  if (link) link->onFailure(nullptr);
}

void TErgoManager::setQRSProcessing(bool value) {
  qrsProcessing = value;
  if (qrsProcessing) detector->setSignal(signal.get(), 0.0, 0.0);
  driver->start();
}

void TErgoManager::stop() {
  driver->stop();
  if (qrsProcessing) detector->reset();
}

void TErgoManager::setLeadCleared(int channel, std::uint8_t flag) {
  driver->setClearFlag(channel, flag);
}

std::vector<std::uint8_t> TErgoManager::getClearedLeads() const {
  std::vector<std::uint8_t> flags(signal->getChannelCount());
  for (int c = 0; c < signal->getChannelCount(); ++c) flags[c] = driver->getClearFlag(c);
  return flags;
}

// Both stream filters run before the detector, so that the averager, fed from the
// detector's beats, reads low-pass samples of this hand-over too.
void TErgoManager::onData(TErgoDriver*) {
  streamFilter->process();
  lowpassFilter->process();
  if (qrsProcessing) {
    if (signal->getDuration() >= detector->getProcessedTime() + detector->getDelay() + 0.2)
      detector->process();
    if (detector->getProcessedTime() - lastValidReport > liveRateTimeout) heartRate = 0.0;
  }
  if (protocolRunning) {
    recordSamples();
    if (protocol.getStage(currentStage)->getDuration() <= study->signal->getDuration() - stageStartTime)
      nextStage();
  }
  tell([](IErgoManagerObserver* o) { o->onDataUpdated(); });
}

// Copies the live samples not yet in the study's sample file.
void TErgoManager::recordSamples() {
  const int first = study->signal->getSampleCount() + recordingStart;
  const int n = signal->getSampleCount() - first;
  if (n <= 0) return;
  recordBuffer.resize(static_cast<std::size_t>(leadCount) * n);
  std::array<const double*, leadCount> channels;
  for (int c = 0; c < leadCount; ++c) {
    double* samples = recordBuffer.data() + static_cast<std::size_t>(c) * n;
    signal->getSamples(c, first, n, samples);
    channels[c] = samples;
  }
  study->signal->appendChannelValues(channels.data(), n);
}

void TErgoManager::beatDetected(TOnlineQRSDetector*, TBeat* beat) {
  const double t = beat->getMeasure(0, TBeat::fiducialTime);
  lastBeatTime = std::max(lastBeatTime, t);
  // The first valid beat after noise has no RR: it opens a new run of the rate.
  const bool afterGap = beat->getGlobalValue(TBeat::rrInterval) <= 0.0;
  // Noise as steep as a QRS between the valid beats: a beat may hide there, as in a rejected
  // detection where no lead was quiet.
  const SteepNoise::Between between =
      beat->valid ? steepNoise.addBeat(*signal, t, afterGap) : SteepNoise::Between{};
  // Beats before the protocol starts fall in the detector's learning: some are misplaced,
  // some are no beats. The rate counts the recorded ones only; a beat rejected as noise (it
  // has no RR; one that only split an RR has its own) leaves it unknown until valid beats
  // give it again.
  if (beat->valid) {
    averager->addBeat(*beat);
    lastValidReport = detector->getProcessedTime();
    for (double place : between.places) heartBeats.addSteepNoise(place);
    heartBeats.addBeat(t, afterGap, between.quiet);
    heartRate = protocolRunning ? heartBeats.rateAt(t, recordingOffset()) : 0.0;
  } else {
    heartBeats.addRejected(t);
    if (afterGap) heartRate = 0.0;
  }
  if (!protocolRunning) {
    if (beat->valid) tell([beat](IErgoManagerObserver* o) { o->onBeat(beat); });
    return;
  }
  const double t0 = recordingOffset();
  if (beat->time < t0) return;
  TBeat recorded = *beat;
  recorded.setId(0, study->signal);
  recorded.shiftTime(-t0);
  // A held beat the detector rejects comes before the beat that released it, which may start earlier.
  recorded.id = study->beatList->addBeatInTimeOrder(recorded);
  if (!recorded.valid) {
    recordedBeats.addRejected(t);
    return;
  }
  for (double place : between.places) recordedBeats.addSteepNoise(place);
  recordedBeats.addBeat(t, afterGap, between.quiet);
  if (awaitedRate && t - t0 > awaitedRate->end) {
    setStageRate(*awaitedRate);
    awaitedRate.reset();
  }
  updateTrends(recorded);
  tell([&recorded](IErgoManagerObserver* o) { o->onBeat(&recorded); });
}

void TErgoManager::recordLastBeats() {
  if (!qrsProcessing) return;
  detector->finish();
  const int end = recordingStart + study->signal->getSampleCount();
  for (TBeat& beat : detectLastBeats(*signal, lastBeatTime, end)) beatDetected(detector.get(), &beat);
}

double TErgoManager::recordingOffset() const {
  return signal->sampleToTime(recordingStart);
}

void TErgoManager::onStop(TErgoDriver*) {
  tell([](IErgoManagerObserver* o) { o->onMessage(sourceError); });
}

void TErgoManager::onError(TErgoDriver*, const std::string& text) {
  tell([&text](IErgoManagerObserver* o) { o->onMessage(text.c_str()); });
}

void TErgoManager::tell(const std::function<void(IErgoManagerObserver*)>& call) {
  for (auto it = observers.begin(); it != observers.end();) {
    IErgoManagerObserver* observer = *it++;
    call(observer);
  }
}
