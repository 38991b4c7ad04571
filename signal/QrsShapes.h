#pragma once
// The QRS shapes of the last beats kept, and how like them a candidate is. A shape is each
// lead's slope (see LeadQuality) from 60 ms before the fiducial point to 60 ms after; the
// likeness is the correlation over the given leads together, the best over the kept beats
// and over shifts of up to 40 ms: a detection's fiducial point, the median of the points its
// leads' detectors mark on the QRS, moves by up to half a QRS as leads join or drop out in noise.
// Noise seldom takes a QRS's shape; the heart's beats, ectopic ones included, repeat theirs.
#include <array>
#include <deque>
#include <optional>
#include <vector>

class QrsShapes {
 public:
  static constexpr int maxLeads = 16;
  using Shape = std::array<std::vector<double>, maxLeads>;  // one lead's slopes each
  using Leads = std::array<bool, maxLeads>;

  explicit QrsShapes(int rate);

  // Samples of a lead's shape either side of the fiducial point, the shifts included.
  int halfLength() const { return half + maxShift; }
  // The best correlation of `shape` with a kept one over `leads`; 0 when none is kept.
  double likeness(const Shape& shape, const Leads& leads) const;
  void keep(const Shape& shape);
  void reset() {
    kept.clear();
    usual.reset();
  }

 private:
  double correlation(const Shape& shape, const Shape& other, const Leads& leads) const;

  int half;
  int maxShift;
  std::deque<Shape> kept;
  std::optional<Shape> usual;  // the average of the kept shapes like it
  std::size_t unlikeInRow = 0;
};
