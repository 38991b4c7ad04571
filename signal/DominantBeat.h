#pragma once
// The patient's dominant QRS: the morphology of the conducted beats, learnt from the first
// beats and followed as it slowly changes with rate and exercise. Beats are grouped by the
// shape of their QRS over all leads together (the correlation of the slopes over 8 ms of the
// 200 ms around R, free of the baseline and of most electrode motion, each lead less its mean,
// leads side by side, so the leads with the largest QRS weigh most), at the shift that best
// matches each group's template; two templates that come to correlate at 0.95 are one group.
// Noise lowers the correlation of two copies of one shape to the square root of the product
// of their clean shares (the share of their slope energy that is QRS): a beat's noise is read
// from the slopes beside its QRS, a template holds less of it the more beats it averages, and
// both thresholds are scaled by that root, the size of a beat against the template's QRS (a
// half to twice) read without the template's noise. A beat in noise nearer the dominant
// template than any other, at 0.7 or more, counts as dominant without changing the template.
// The dominant group is the one with most beats that are not premature: a beat is premature
// when the interval before it is shorter than 0.85 times the one after it, as an ectopic
// beat's coupling interval is shorter than its pause, so ectopic beats do not become dominant
// where they outnumber the conducted ones. Until it has 30 beats the heaviest group is the
// dominant one; from then on it stays dominant however many beats of another shape come
// between its own, until its weight falls under the least a dominant group needs while another
// group weighs as much as a shape come at every other beat for long: the conducted beats have
// lastingly taken another shape (a rate-dependent bundle-branch block, an electrode put back
// elsewhere), not noise. A group that was dominant before is again as soon as it outweighs the
// one in its place: the conducted beats are back to a shape known as theirs (reset learns it
// again).
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

class DominantBeat {
 public:
  // A beat's QRS as read around the detector's fiducial point: for each lead, the samples from
  // `margin()` samples before the fiducial point to `margin()` after it.
  using Qrs = std::vector<std::vector<double>>;

  explicit DominantBeat(int rate);

  // Samples read on each side of the fiducial point.
  int margin() const { return maxShift + std::max(before, after) + slopeSpan; }

  // Forgets every group.
  void reset();

  // A beat's group (an id no other group has had) and the shift in samples from its fiducial
  // point to its R, as the group's template places it.
  struct Match {
    int group;
    int shift;
  };
  // Groups a beat whose interval from the beat before is `rrBefore` s (0 when unknown), and
  // learns from it.
  Match classify(const Qrs& qrs, double rrBefore);
  // For a beat of the dominant morphology, the shift in samples from its fiducial point to
  // its R as the dominant template places it; empty for any other beat.
  std::optional<int> dominantShift(const Match& match) const;

 private:
  struct Group {
    int id = 0;
    std::vector<std::vector<double>> shape;  // per lead, `before + after` samples, R at `before`
    int members = 0;
    double weight = 0.0;       // decaying count of its beats that were not premature
    double noise = 0.0;        // slope energy of the noise its template still holds
    bool wasDominant = false;  // settled as the dominant group once
  };
  struct Fit {
    int shift = 0;
    double correlation = -1.0;
    // The share of the template's energy that is its QRS, not noise (of two templates, the
    // product of theirs): noisy copies of one shape correlate at most at its square root.
    double clean = 1.0;
  };

  struct Noise {
    double share = 0.0;
    double energy = 0.0;
  };

  Fit fit(const Group& group, const Qrs& qrs) const;
  Noise noiseOf(const Qrs& slopes) const;
  // The correlation of two templates and the shift that best puts the second on the first.
  Fit fit(const Group& group, const Group& other) const;
  // A group that has come to the dominant's shape joins it.
  void merge(int index);
  // A group whose template is this beat, R at its largest deflection over the leads.
  Group newGroup(const Qrs& qrs, const Qrs& slopes, double noise, int& shift);
  void learn(Group& group, const Qrs& qrs, int shift, double noise);
  void weigh(double rrAfter);

  int rate;
  int before;     // samples of the QRS window before R
  int after;      // and from R on
  int maxShift;   // largest shift between the fiducial point and R
  int slopeSpan;  // samples on each side of a slope
  std::vector<Group> groups;
  int dominant = -1;
  std::vector<std::pair<int, int>> merged;  // groups joined to the dominant: id, shift of their R
  int lastGroup = -1;  // the group of the last beat, weighed when the next one tells its timing
  double lastRR = 0.0;
  int nextId = 0;
};
