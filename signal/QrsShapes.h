#pragma once
// The QRS shapes of the beats kept, and how like them a candidate is. A shape is each lead's slope
// (see LeadQuality) from 60 ms before the fiducial point to 60 ms after. The kept shapes form a few
// morphologies, each the running mean of the shapes like it (correlation 0.8 over the leads clean
// at the beat, which alone update it); a shape like none starts one, in place of the morphology
// with fewest beats. A shape seen once counts only while it is among the last 8 beats kept: an
// artefact that recurs now and then, or noise once kept, is no morphology. The likeness is the
// correlation over the given leads together, the best over the morphologies and over shifts of up
// to 40 ms: a detection's fiducial point, the median of the points its leads' detectors mark on
// the QRS, moves by up to half a QRS as leads join or drop out in noise. Noise seldom takes a
// QRS's shape; the heart's beats, ectopic ones included, repeat theirs. Means, not single beats,
// and few of them: each comparison is one more chance for noise to look like a QRS.
#include <array>
#include <vector>

class QrsShapes {
 public:
  static constexpr int maxLeads = 16;
  using Shape = std::array<std::vector<double>, maxLeads>;  // one lead's slopes each
  using Leads = std::array<bool, maxLeads>;
  // A shape at least this like a morphology is of it.
  static constexpr double sameMorphology = 0.8;
  // A QRS in noise at least this like a morphology may be of it: the noise distorts its shape.
  static constexpr double likeInNoise = 0.6;

  explicit QrsShapes(int rate);

  // Samples of a lead's shape either side of the fiducial point, the shifts included.
  int halfLength() const { return half + maxShift; }
  // The largest shift, in samples.
  int shiftReach() const { return maxShift; }
  // The best correlation of `shape` with the morphologies that count, over `leads`; 0 when none does.
  double likeness(const Shape& shape, const Leads& leads) const { return match(shape, leads).likeness; }
  // The likeness and the shift, in samples, that puts the shape's QRS on the morphology's fiducial.
  struct Match {
    double likeness = 0.0;
    int shift = 0;
  };
  Match match(const Shape& shape, const Leads& leads) const;
  // The correlation of two shapes over `leads`, the best over the shifts.
  double correlation(const Shape& shape, const Shape& other, const Leads& leads) const {
    return bestShift(shape, other, leads).likeness;
  }
  // Takes a kept beat's shape in; `leads` are those clean at the beat.
  void keep(const Shape& shape, const Leads& leads);

 private:
  Match bestShift(const Shape& shape, const Shape& other, const Leads& leads) const;

  int half;
  int maxShift;
  struct Morphology {
    Shape mean;
    std::size_t beats = 1;  // counted up to the running mean's length
    std::size_t lastKept = 0;
  };
  std::vector<Morphology> morphologies;
  std::size_t keptCount = 0;
};
