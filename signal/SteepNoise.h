#pragma once
// Noise as steep as a QRS between the beats: where it comes, a QRS could hide in it, found by
// no detector or taken for noise. Each lead's slope (as LeadQuality reads it) is held against
// its usual QRS slope, the median of the steepest slopes within 50 ms of its last 8 valid beats;
// between two beats, away from both, every stretch where it reaches `steep` of that is a place,
// places within 0.25 s of one another one place. The lead that shows fewest, the one that
// shows the beats best, gives them: one clean lead is enough to count the beats. Where a lead
// is quiet between the two beats (see LeadQuality::quietBelow), what a detector rejected there
// was a wave it saw plainly, a P or T wave, and no beat hid in noise.
#include <deque>
#include <optional>
#include <vector>

class TSignal;

class SteepNoise {
 public:
  static constexpr double steep = 0.7;   // of the usual QRS slope: as steep as a QRS
  static constexpr double apart = 0.25;  // s: places closer are one QRS's
  static constexpr double away = 0.15;   // s about each beat: its own QRS
  static constexpr double reach = 20.0;  // s before a beat at most (the live signal keeps 80 s)

  struct Between {
    std::vector<double> places;  // s
    bool quiet = false;          // a lead was quiet there
  };
  // Takes the valid beat at `time` s of `signal` (beats in increasing time) and returns what
  // lies between it and the beat before. Nothing after a gap (a stretch judged noise: its
  // seconds are unmeasured already), nor before a lead knows its QRS from three beats.
  Between addBeat(TSignal& signal, double time, bool afterGap);

 private:
  std::vector<std::deque<double>> qrsSlopes;  // per lead, at the last beats
  std::optional<double> last;
  std::vector<double> samples;  // scratch
  std::vector<double> slopes;   // scratch
};
