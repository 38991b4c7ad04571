#pragma once
// On-line QRS detector over a growing multichannel signal. Each process() asks the
// per-lead operation for every lead's complexes up to `delay` samples before the
// signal's end, fuses the per-lead records into one beat per QRS (median fiducial
// of the leads within 75 ms of the earliest), rejects noisy and flat leads, groups
// with too few leads showing a QRS, refractory and premature beats, fills the wave
// points, RR, mean RR and heart rate, appends the beat to the beat list and tells
// the observers. A beat is emitted once the next beat of its leads has been found.
//
// A one-channel signal runs the same lead checks as any other: its beats come from
// that lead alone, and a noisy or flat lead yields none.
//
// Its accuracy is measured with the wavelet leads: see TOnlineWaveletQRSDetector.h.
#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "IOnlineQRSDetectorObserver.h"
#include "TBeat.h"
#include "Vector.h"

class TBeatList;
class TSignal;

class TOnlineQRSDetector {
 public:
  // An absent position; a position is present when it is greater.
  static constexpr int absent = -999999999;
  static constexpr int maxLeads = 16;

  // One lead's record of one detected beat: absolute sample indices.
  struct BeatData {
    int fiducial = absent;
    int pPeak = absent;
    int q = absent;
    int r = absent;
    int s = absent;
    int tPeak = absent;
    int qrsOnset = absent;
    int qrsEnd = absent;
    int pOnset = absent;
    int pEnd = absent;
    int tOnset = absent;
    int tEnd = absent;
    short pPolarity = 0;
    short qrsPolarity = 0;
    short tPolarity = 0;
  };

  // Ring of the last 8 RR intervals. add() returns the mean of the positive entries
  // as they were before the value was stored (0 when none) and keeps it as lastMean.
  class TAverager {
   public:
    explicit TAverager(int size = 8) : entries(size, 0.0) {}
    double add(double value);
    void reset();
    int positiveCount() const;
    double lastMean() const { return mean; }

   private:
    std::vector<double> entries;
    int position = 0;
    double mean = 0.0;
  };

  TOnlineQRSDetector();
  virtual ~TOnlineQRSDetector();
  TOnlineQRSDetector(const TOnlineQRSDetector&) = delete;
  TOnlineQRSDetector& operator=(const TOnlineQRSDetector&) = delete;

  // Detects in one lead over samples from..to-1 and writes that lead's records;
  // returns their number.
  virtual int processChannel(int channel, int from, int to, BeatData* out) = 0;
  // Starts afresh on `signal`, accepting beats from `start` to `end` s (end 0: open).
  virtual void setSignal(TSignal* signal, double start, double end);
  // Drops the queued records and the RR averager; setSignal is needed again.
  virtual void reset();

  // Analyses every sample at least `delay` old.
  void process();
  double getProcessedTime() const;
  double getDelay() const;

  void addObserver(IOnlineQRSDetectorObserver* observer) { observers.push_back(observer); }
  void removeObserver(IOnlineQRSDetectorObserver* observer);

  // Lead check of 1 s of samples: saturation-like runs at the extremes of a lead
  // that leaves the middle half of the converter's range.
  static bool isLeadNoisy(const Vector& samples, int rate, int resolution);

  // Where beats go; assigned by the owner before the first process(). Null: no beats.
  TBeatList* beatList = nullptr;

 protected:
  TSignal* signal = nullptr;
  int delay = 0;

 private:
  using Records = std::array<BeatData, maxLeads>;
  using Flags = std::array<bool, maxLeads>;

  void fuseLeads(const std::vector<std::vector<BeatData>>& buffers, const std::vector<int>& counts);
  // How a beat in doubt is treated: emitted, held until the next beat, or dropped.
  enum class Timing { onTime, hold, drop };

  // Checks, measures and times the fused beat, then emits it, holds it or drops it.
  void buildBeat(Records records, const Flags& takingPart);
  // Inside the accepted span and not the last beat's QRS again.
  bool isNewQrs(double t) const;
  void forgetHeldBeatNear(double t);
  // Share of the leads passing their checks that show a QRS; clears the others' records.
  double qrsLeadShare(Records& records, double t);
  void setLeadMeasures(TBeat& beat, const Records& records, const Flags& takingPart, double t) const;
  // Median over the leads of the RR to the last beat; 0 when none.
  double medianLeadRR(const Records& records, double t) const;
  // Beat start and duration from the wave positions averaged over the leads.
  void setExtent(TBeat& beat, const Records& records) const;
  static Timing earlyBeatTiming(double share, double rr, double lastMean);
  // Emits the held beat, as valid or as noise, once the beat after it is known.
  void releaseHeldBeat(TBeat& beat, double rr, double lastMean);
  // The mean RR after this beat, its RR taken in when it fits.
  double averageRR(double rr, bool onTime);
  // Noise and amplitude checks of lead c around time t; false clears its record.
  bool passesLeadChecks(int c, double t);
  // Numbers the beat, lists it and tells the observers.
  void emitBeat(TBeat& beat);

  int nextSample = 0;
  int beatCount = 0;
  int waitCount = 0;
  double start = 0.0;
  double end = 0.0;
  std::array<std::deque<BeatData>, maxLeads> leadQueues;
  TBeat lastBeat;     // its `valid` tells whether there is one
  TBeat pendingBeat;  // a premature beat held back, likewise
  std::unique_ptr<TAverager> rrAverager;
  int lastAveraged = 0;
  std::vector<IOnlineQRSDetectorObserver*> observers;
  std::vector<std::vector<BeatData>> buffers;  // per-lead records of one process()
};
