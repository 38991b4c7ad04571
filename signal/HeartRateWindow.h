#pragma once
// Heart rate of the beats of the last seconds, as a cardiologist counts it on paper:
// 60 times the beats in (t - span, t] divided by the time from the beat before the first
// of them to the last, so that every beat's RR counts, premature and ectopic ones
// included. With no beat before the window (the very start) the first beat opens it.
//
// A beat that comes sooner after the last counted one than 0.4 s x sqrt(RR / 1 s) is held
// until the next beat. RR is the median of the last 8 counted RRs (of the middle two the
// longer, so that a rhythm whose every beat is found twice is judged by its own RR); the
// bound is the QT that RR predicts (Bazett, QTc 400 ms), before whose end the ventricles
// seldom beat again. The held beat counts when the next one comes as soon after it (a run
// of fast beats: a salvo, a tachycardia; every beat going on with the run counts at once)
// or after a pause (the two RRs span 1.5 RRs or more: a premature beat). Otherwise it
// split one RR: noise, a pacing spike or the same QRS found again, and is left out.
//
// A beat after a gap (a stretch of noise where no beat could be found) opens a new run:
// no RR reaches back across the gap, and a held beat before it is dropped. The gaps and
// the time after the last beat are the window's unmeasured seconds; when they fill more
// than half of the window, its rate cannot be measured. Nor can it when the places where a
// beat may hide outnumber the beats kept there: the detections the detector rejected, and the
// noise as steep as a QRS that no detection marked (see SteepNoise; one within 0.25 s of a
// rejected detection is that detection's), none counted within the QT after a beat (where no
// beat can hide) nor between two beats where a lead was quiet (what was rejected there was
// seen plainly, a P or T wave): each of them may have been a beat missing from the count.
#include <deque>
#include <optional>
#include <utility>

class HeartRateWindow {
 public:
  static constexpr double defaultSpan = 10.0;  // s

  explicit HeartRateWindow(double span = defaultSpan) : span(span) {}

  // Beat times in s, in increasing order; `quietBefore`: a lead was quiet since the beat before.
  void addBeat(double time, bool afterGap = false, bool quietBefore = false);
  // A detection rejected as no beat, at `time` s, in any order.
  void addRejected(double time);
  // Noise as steep as a QRS between two beats, at `time` s, in any order.
  void addSteepNoise(double time);
  // The rate at `time` over the counted beats after `from` as well (a stage's start); a
  // window that `from` cuts counts the RRs between its own beats only, none reaching back
  // before it. 0 when fewer than two beats give it or when it cannot be measured.
  double rateAt(double time, double from) const;
  double rateAt(double time) const { return rateAt(time, time - span); }

 private:
  // The median of the last counted RRs; 0 until three are known.
  double usualRR() const;
  // The shortest RR after which a beat counts at once.
  double shortestRR() const;
  void count(double time, bool fast, bool afterGap = false);
  // Adds `time` to `places`, in order, and drops those too old to count.
  void addPlace(std::deque<double>& places, double time);

  struct Counted {
    double time;
    bool afterGap;  // opens a run: no RR from the beat before
  };

  double span;
  std::deque<Counted> times;                    // the counted beats
  std::deque<double> intervals;                 // their last RRs
  std::deque<double> rejected;                  // times of the rejected detections, in order
  std::deque<double> steep;                     // times of the steep noise, in order
  std::deque<std::pair<double, double>> quiet;  // stretches between two beats where a lead was quiet
  std::optional<double> held;                   // a beat too soon after the last counted one
  bool inRun = false;                           // the last counted beat came too soon, in a run
  // A beat left out split an interval like none of the last RRs (a bigeminy's coupling and pause
  // rather than noise within one RR): learnt, it would lengthen the QT that judges the next beats,
  // and such beats once left out would stay out.
  bool spansTwoBeats = false;
};
