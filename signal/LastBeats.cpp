#include "LastBeats.h"

#include <algorithm>

#include "IOnlineQRSDetectorObserver.h"
#include "TBufferedBeatList.h"
#include "TBufferedSignal.h"
#include "TOnlineWaveletQRSDetector.h"

namespace {

constexpr double lookBack = 20.0;  // s of signal the fresh detector learns on, mirrored beyond the end
constexpr double sameQrsWithin = 0.2;
constexpr int blockSize = 1024;
constexpr int handOver = 50;  // frames per process() step

class Collector : public IOnlineQRSDetectorObserver {
 public:
  void beatDetected(TOnlineQRSDetector*, TBeat* beat) override { beats.push_back(*beat); }
  std::vector<TBeat> beats;
};

}  // namespace

std::vector<TBeat> detectLastBeats(TSignal& signal, double after, int end) {
  const int rate = signal.getSampleRate();
  end = std::min(end, signal.getSampleCount());
  const int first = std::max(0, end - static_cast<int>(lookBack * rate));
  const int length = end - first;
  const int tail = length;
  if (length <= 0 || signal.sampleToTime(end) <= after + sameQrsWithin) return {};

  const int channels = signal.getChannelCount();
  const int total = length + tail;
  const int ringLength = (total / blockSize + 2) * blockSize;
  TBufferedSignal<short> copy(blockSize, ringLength, channels, rate);
  copy.setResolution(signal.getResolution());
  copy.setRange(signal.getMinimum(), signal.getMaximum());
  std::vector<std::vector<double>> samples(channels, std::vector<double>(total));
  for (int c = 0; c < channels; ++c) {
    signal.getSamples(c, first, length, samples[c].data());
    std::reverse_copy(samples[c].begin() + (length - tail), samples[c].begin() + length,
                      samples[c].begin() + length);
  }

  TBufferedBeatList beatList(&copy, 200);
  TOnlineWaveletQRSDetector<short> detector;
  Collector found;
  detector.addObserver(&found);
  detector.beatList = &beatList;
  const double offset = signal.sampleToTime(first);
  // Beats are taken in the mirror as well: the last beat is emitted only once its successor,
  // its own image, is found.
  detector.setSignal(&copy, 0.0, 0.0);
  std::vector<const double*> frames(channels);
  for (int done = 0; done < total;) {
    const int n = std::min(handOver, total - done);
    for (int c = 0; c < channels; ++c) frames[c] = samples[c].data() + done;
    copy.appendChannelValues(frames.data(), n);
    done += n;
    if (copy.getDuration() >= detector.getProcessedTime() + detector.getDelay() + 0.2) detector.process();
  }
  detector.process();

  std::vector<TBeat> beats;
  const double last = signal.sampleToTime(length);
  for (TBeat& beat : found.beats) {
    // A detection whose mirror image lies within its own QRS is the junction's symmetric shape
    // (any slope the recording ends on), or a QRS the recording cut: no beat to measure.
    if (beat.getMeasure(0, TBeat::fiducialTime) > last - sameQrsWithin / 2) continue;
    beat.shiftTime(offset);
    beat.signal = &signal;
    if (beat.getMeasure(0, TBeat::fiducialTime) > after + sameQrsWithin) beats.push_back(beat);
  }
  return beats;
}
