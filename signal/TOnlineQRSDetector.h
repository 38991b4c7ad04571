#pragma once
// On-line QRS detector over a growing multichannel signal. Each process() asks the per-lead
// operation for every lead's complexes up to `delay` samples before the signal's end and fuses the
// per-lead records into candidates, one per QRS (median fiducial of the leads within 75 ms of the
// earliest), once no lead may still record a beat among them (a lead's record waits for its next
// beat; a lead is waited for up to 3 s). Each candidate is judged on the signal itself (see
// LeadQuality and QrsShapes): which leads are clean (their QRS slope stands clear of the slopes
// between beats, alone or summed over the leads; else their R waves summed), how steep it is
// against the clean leads' usual QRS, and how like the QRS
// morphologies of the beats kept it is. Of two candidates within 0.25 s the steeper and likelier is
// the QRS, whichever came first (a tall P or T wave, noise); should it be in doubt, the other, if
// shaped like the beats kept and more so, waits in doubt beside it. A candidate where no lead is
// clean is noise: emitted rejected (invalid, class -1), and the next beat carries no RR. One that
// several clean leads show far weaker than their QRS and unlike its morphologies (a P or T wave, a
// step) is dropped. A candidate that few leads show, or that is both weaker and less like the last beats
// than a QRS, is in doubt: the beats in doubt are decided at the next sure beat, as many kept as
// the interval holds usual RRs (each no shorter than the RR of the last 32 beats less a tenth, as
// noise kept shortens the usual one; none within a premature beat's pause but one shaped like the
// beats kept or steep in quiet leads, and one such of a morphology kept at the rhythm's RRs from
// both ends of an interval the usual RR gives no room), those their ranks and the rhythm make
// likeliest (see BeatsInDoubt), none within the QT the rhythm predicts of another beat and none
// far weaker than a QRS and shaped like none kept (for a while), the others emitted rejected; a
// sure detection within the QT of the one in doubt where the rhythm puts the next beat waits
// beside it, and one of the two is kept; a regular run of three or more of one shape (a salvo, a
// tachycardia) is kept whole. Where the interval before a sure beat holds room for beats, the
// clean leads are searched where the rhythm puts them for a QRS shaped like a morphology kept
// (0.6 alike or more: noise distorts it), which then waits in doubt with the others. A sure
// candidate at an RR the rhythm has not had waits in doubt too: beside candidates in doubt of which
// one lies at an RR the rhythm has had, or beside a QRS found where the rhythm puts the next beat
// (after a beat at the rhythm's time) more alike than it; or alone, within the QT of the last beat
// kept or of the next candidate where that one lies at the rhythm's time and ranks at least as
// high. A beat is emitted once the candidate after it is known, with its wave points, RR, mean RR
// and heart rate.
//
// A one-channel signal runs the same lead checks as any other: its beats come from
// that lead alone, and a noisy or flat lead yields none.
//
// Its accuracy is measured with the wavelet leads: see TOnlineWaveletQRSDetector.h.
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "IOnlineQRSDetectorObserver.h"
#include "LeadAmplitude.h"
#include "LeadQuality.h"
#include "QrsShapes.h"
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
  // The fiducial of a beat the lead has found but not yet recorded (its record waits for
  // the next beat); no record will come from before it. Absent when none waits.
  virtual int pendingBeat(int /*channel*/) const { return absent; }
  // Starts afresh on `signal`, accepting beats from `start` to `end` s (end 0: open).
  virtual void setSignal(TSignal* signal, double start, double end);
  // Drops the queued records and the RR averager; setSignal is needed again.
  virtual void reset();

  // Analyses every sample at least `delay` old.
  void process();
  // At the recording's end: decides the candidate waiting for its successor. What follows the
  // last beat emitted is left to a look at the recording's end.
  void finish();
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

  // A fused group of lead records waiting for the groups that may be the same QRS.
  struct Candidate {
    Records records;
    Flags takingPart{};
    Flags live{};                                                        // neither flat nor saturated
    Flags clean{};                                                       // leads that can show beats here
    std::array<std::array<double, LeadQuality::views>, maxLeads> qrs{};  // each lead's QRS level here
    int fiducial = 0;
    QrsShapes::Shape shape;
    double strength = 0.0;    // QRS against the usual, over the clean leads and all combined
    double likeness = 0.0;    // to the QRS morphologies kept, over the clean leads
    double leastNoise = 1.0;  // of the clean leads alone, their slopes between beats against their QRS
    int liveLeads = 0;        // neither flat nor saturated
    int cleanLeads = 0;
    double share = 0.0;  // of the clean leads whose detectors show it; set when held in doubt
  };

  // Fuses the records of the leads' scan up to sample `scanned`.
  void fuseLeads(const std::vector<std::vector<BeatData>>& buffers, const std::vector<int>& counts,
                 int scanned);
  // Judges a fused group and keeps the likelier QRS of it and the waiting candidate.
  void offer(Candidate candidate);
  void judge(Candidate& candidate);
  // Reads the live leads' `view` combined, each weighted by its usual QRS over its noise
  // squared; returns the QRS the combination expects (0 while no lead's is known).
  double readCombined(const Candidate& candidate, LeadQuality::View view, LeadQuality::Level& level);

  // Builds the waiting candidate, with the rival it outranked if within 0.25 s of it and the
  // candidate after it (none at the recording's end).
  void decideWaiting(const Candidate* next);
  // Checks, measures and times the fused beat, then emits it, holds it (with its `rival`, a
  // detection it outranked) or drops it.
  void buildBeat(const Candidate& candidate, const Candidate* rival, const Candidate* next);
  // A beat at `t` s of the leads' records, its RR from the last beat (0 after noise).
  TBeat newBeat(const Records& records, const Flags& takingPart, double t) const;
  // Holds the beat in doubt, in time order.
  void holdInDoubt(const TBeat& beat, const Candidate& candidate, double share);
  // Fiducials (samples) this close are one QRS.
  bool isSameQrs(int a, int b) const;
  // Fiducials (samples) within the likeness's shift: one place of one QRS, as a detection and
  // the search find it.
  bool isSamePlace(int a, int b) const;
  // Inside the accepted span.
  bool isInSpan(double t) const;
  // Share of the clean leads that show a QRS; clears the others' records.
  double qrsLeadShare(Records& records, const Flags& clean) const;
  void setLeadMeasures(TBeat& beat, const Records& records, const Flags& takingPart, double t) const;
  // Median over the leads of the RR to the last beat; 0 when none.
  double medianLeadRR(const Records& records, double t) const;
  // Beat start and duration from the wave positions averaged over the leads.
  void setExtent(TBeat& beat, const Records& records) const;
  static double rank(const Candidate& candidate);
  // At least half as steep as the usual QRS in leads quiet between beats.
  static bool isSteepInQuietLeads(const Candidate& candidate);
  // While the rhythm is learnt, a candidate at `t` s, shown by the `share` of the clean leads, that
  // is an ectopic beat plainly (see learningFloor).
  bool isPlainEctopic(const Candidate& candidate, double share, double t) const;
  // The candidate's peak-to-peak over its clean leads together against the complex's at the sample
  // `reference`.
  double relativeHeight(const Candidate& candidate, int reference) const;
  // Where the interval from the last beat to `next` s has room for beats, searches the clean leads
  // about each place for a QRS shaped like a morphology kept, at least half as steep as usual, and
  // holds it in doubt beside the candidates, for the rhythm to choose: a QRS in noise that no
  // lead's detector marked, or marked off its QRS, or whose marker a steeper noise detection
  // replaced.
  void searchMissedQrs(double next);
  // A candidate in doubt within the likeness's shift of `found` stands for that QRS already.
  bool standsInDoubt(const Candidate& found) const;
  // A QRS shaped like a morphology kept within two kernel widths of `expected` s, at least half as
  // steep as usual, placed on its QRS; none if not found.
  std::optional<Candidate> findQrsNear(double expected);
  // Holds a QRS found so in doubt; no lead's detector delineated it.
  void holdFound(const Candidate& found);
  // Keeps or rejects the beats in doubt once the next beat, at `next` s, is known; true when
  // one was kept. A QRS found at that beat's place is that beat, and of a detection and the QRS
  // found at its place one is stored: each QRS is one beat of the beat file.
  bool resolveDoubts(double next);
  // Of the beats in doubt, those of the longest run at a regular interval and of one shape,
  // the last beat kept possibly its first (see runLeast).
  std::vector<bool> regularRun() const;
  // Takes the beat's slopes, shape and RR in, emits it and makes it the last beat.
  void keepBeat(TBeat& beat, const Candidate& candidate);
  // The last 8 kept RRs, in order.
  std::vector<double> recentRRs() const;
  // The median of the last kept RRs; 0 until three are known.
  double usualRR() const;
  // The same over the last 32: the rhythm noise kept for a few beats does not move.
  double lastingRR() const;
  // The RR an interval's room for beats is counted by: the usual RR, but no shorter than the
  // lasting one less a kernel's width. Noise kept as beats shortens the usual RR and so would
  // make room for more.
  double roomRR() const;
  // Their mean; 0 while none is known.
  double meanRecentRR() const;
  // An interval of `span` s may be a premature beat's pause: under 1.25 times the upper
  // quartile of the last kept RRs.
  bool isPrematurePause(double span) const;
  // The last beat kept came at the rhythm's time: not premature (a pause would follow it), at an RR
  // the rhythm had before it.
  bool lastOnRhythm() const;
  // A sure candidate at `t` s, at an RR the rhythm has not had after the last beat nor after any
  // beat in doubt, is to wait in doubt beside a QRS at the rhythm's time: a beat in doubt at an RR
  // the rhythm has had; or else, after a beat at the rhythm's time, a QRS more like a morphology
  // kept than the candidate where the rhythm puts the next beat, which it holds in doubt.
  bool holdsRhythmQrsBeside(const Candidate& candidate, double t);
  // Of two sure candidates within the QT the rhythm predicts, one is no heartbeat: the candidate at
  // `t` s, at an RR the rhythm has not had, yields to the last beat kept or to the `next`
  // candidate where that one lies at the rhythm's time, within the QT, and ranks at least as high.
  bool yieldsToRhythmQrs(const Candidate& candidate, double t, const Candidate* next) const;
  // The one detection in doubt lies where the rhythm puts the next beat, and `t` s within its QT.
  bool followsExpectedDoubt(double t) const;
  // Sets the beat's mean RR and, once known and `withRate`, its heart rate; a beat not `kept`
  // is held in doubt.
  void setRate(TBeat& beat, bool kept, bool withRate);
  // The mean RR after this beat, its RR taken in when it is kept and fits.
  double averageRR(double rr, bool kept);
  // Saturation and amplitude checks of lead c around time t.
  bool passesLeadChecks(int c, double t);
  // Emits a detection where no lead can show beats as rejected.
  void rejectAsNoise(const Records& records, const Flags& takingPart, double t);
  // Numbers the beat, lists it and tells the observers.
  void emitBeat(TBeat& beat);

  int nextSample = 0;
  int beatCount = 0;  // emitted
  int keptCount = 0;  // kept as valid
  double start = 0.0;
  double end = 0.0;
  std::array<std::deque<BeatData>, maxLeads> leadQueues;
  TBeat lastBeat;  // its `valid` tells whether there is one
  std::unique_ptr<TAverager> rrAverager;
  int lastAveraged = 0;
  std::vector<IOnlineQRSDetectorObserver*> observers;
  std::vector<std::vector<BeatData>> buffers;  // per-lead records of one process()
  std::vector<LeadQuality> quality;            // per lead
  std::vector<LeadAmplitude> amplitudes;       // per lead, of the flat-lead check
  std::vector<double> combined;                // the leads' series, weighted and summed
  std::deque<int> recentBeats;                 // fiducials of the last candidates kept
  std::optional<Candidate> waiting;
  // The likeliest detection shaped like the beats kept that `waiting` outranked.
  std::optional<Candidate> rival;
  std::optional<int> decided;  // fiducial of the last candidate built
  std::optional<QrsShapes> shapes;
  std::vector<std::pair<TBeat, Candidate>> inDoubt;  // held until the next beat not in doubt
  static constexpr std::size_t recentRRCount = 8, lastingRRCount = 32;
  std::deque<double> keptRRs;  // of the last 32 kept beats
  int sureHeld = 0;            // sure beats held beside one in doubt
  double lastRank = 0.0;       // of the last beat kept
  bool afterNoise = false;     // beats were rejected as noise since the last valid beat
  // The first weak, unlike candidate dropped or kept out of an interval since the last beat kept, s.
  std::optional<double> droppingSince;
};
