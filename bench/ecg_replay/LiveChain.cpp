/*
 * Runs each hand-over of samples through detection, filtering and averaging. The samples enter the
 * shared ring signal first, because the detector and both filters read from it. Beats come back
 * through beatDetected, which finish also calls for the beats of the last seconds, so both kinds
 * take the same path.
 */
#include "LiveChain.h"

#include <algorithm>

#include "LastBeats.h"

LiveSignal::LiveSignal(int channels, int rate) : TBufferedSignal<short>(1024, 20480, channels, rate) {
  setResolution(10);
  setRange(-2.0, 2.0);
}

LiveChain::LiveChain(int channels)
    : signal(channels, rate),
      beatList(&signal, 200),
      streamFilter(&signal),
      lowpassFilter(&signal),
      averager(lowpassFilter.output, &beatList, 20.0) {
  detector.addObserver(this);
  detector.beatList = &beatList;
  detector.setSignal(&signal, 0.0, 0.0);
}

LiveChain::~LiveChain() {
  detector.reset();
}

void LiveChain::handOver(const short* counts, int frames) {
  signal.appendData(counts, static_cast<unsigned>(frames * signal.getChannelCount() * sizeof(short)));
  // The 0.2 s margin is 50 frames at 250 Hz, so the detector runs about once in five hand-overs of
  // 10 frames.
  if (signal.getDuration() >= detector.getProcessedTime() + detector.getDelay() + 0.2) detector.process();
  streamFilter.process();
  lowpassFilter.process();
}

void LiveChain::finish() {
  detector.finish();
  for (TBeat& beat : detectLastBeats(signal, lastBeatTime, signal.getSampleCount()))
    beatDetected(&detector, &beat);
}

void LiveChain::beatDetected(TOnlineQRSDetector*, TBeat* beat) {
  // The maximum keeps this time from moving backwards; finish starts its search for the remaining
  // beats there.
  lastBeatTime = std::max(lastBeatTime, beat->getMeasure(0, TBeat::fiducialTime));
  averager.addBeat(*beat);
  if (beat->valid) {
    // The RR interval in samples: 0.8 s at 250 Hz gives 200.
    const int rr = signal.timeToSample(beat->getGlobalValue(TBeat::rrInterval));
    std::vector<std::vector<double>> averages;
    for (int c = 0; c < signal.getChannelCount(); ++c) {
      const Vector average = averager.getAverage(c);
      averages.emplace_back(average.getData(), average.getData() + average.getSize());
    }
    AveragedBeatST::find(averages, rate, averager.getFiducialOffset(), rr, 0.08);
  }
  if (onBeat) onBeat(*beat);
}
