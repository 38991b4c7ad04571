#pragma once
// The on-line chain of a live test: the live ring signal (10-bit counts over +-2 mV),
// the wavelet QRS detector with its ring beat list, the display filter, the 35 Hz
// low-pass feeding the 20 s beat averager, and the ST points found on the leads'
// averaged beats after each valid beat. Each hand-over appends frames and runs the
// chain in the test engine's order.
#include <functional>
#include <memory>

#include "AveragedBeatST.h"
#include "IOnlineQRSDetectorObserver.h"
#include "TBeatAverager.h"
#include "TBufferedBeatList.h"
#include "TBufferedSignal.h"
#include "TECGLowpassStreamFilter.h"
#include "TECGStreamFilter.h"
#include "TOnlineWaveletQRSDetector.h"

// The live ring: block size 1024, 81.92 s at 250 Hz, 10 bits over +-2 mV.
class LiveSignal : public TBufferedSignal<short> {
 public:
  explicit LiveSignal(int channels, int rate);
};

class LiveChain : public IOnlineQRSDetectorObserver {
 public:
  static constexpr int rate = 250;
  static constexpr int handOverFrames = 10;  // 40 ms

  explicit LiveChain(int channels);
  ~LiveChain() override;

  // Appends `frames` interleaved frames of counts, then runs the detector (when at
  // least 0.2 s beyond its look-ahead has arrived), the two stream filters, and, for
  // each beat the detector emits meanwhile, the averager and the ST points.
  void handOver(const short* counts, int frames);

  // At the recording's end: the beats of its last seconds, found as the test engine finds
  // them when a recording stops, go through the chain as the detector's own.
  void finish();

  // Told of every emitted beat after the averager has taken it.
  std::function<void(const TBeat&)> onBeat;

  TBufferedSignal<short>& liveSignal() { return signal; }

  void beatDetected(TOnlineQRSDetector* sender, TBeat* beat) override;

 private:
  LiveSignal signal;
  TBufferedBeatList beatList;
  TOnlineWaveletQRSDetector<short> detector;
  TECGStreamFilter streamFilter;
  TECGLowpassStreamFilter lowpassFilter;
  TBeatAverager averager;
  double lastBeatTime = 0.0;
};
