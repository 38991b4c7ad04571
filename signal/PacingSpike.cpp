#include "PacingSpike.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Median.h"
#include "TRestingDelineator.h"

namespace {

constexpr auto samples = TRestingDelineator::samples;

// A pacing spike: in at least half the leads at once, a jump in and straight back out, each of
// one sample or one of them of two (as the spike falls between samples), or of two each (an
// acquisition of narrower band spreads the spike), each at least `spikeJump` times the slope of
// the two samples before its leading ringing and the lead's median slope over the beat, ending
// within half the jump of where it started (an impulse, not a QRS's step), or one sample later
// where the jump out overshoots that level (the pacemaker's recharge of the other sign). The
// acquisition's filters ring `spikeRing` around it, the first `spikeLeadingRing` samples of
// that before it as steeply as a small spike, but swinging either way: no step of them runs
// into the jump as steeply, nor does the step after it run on from it. A spike comes before the
// waves it paces: where another lead runs one way through the jump's samples as steeply for its
// median slope (or one quantum) as the jump rises out of the slope before it (median over the
// leads), a wave is under way there and the jump is a notch of it.
constexpr double spikeReach = 0.15;  // s around the fiducial
constexpr double spikeJump = 4.0;
constexpr int spikeRing = 4;         // samples
constexpr int spikeLeadingRing = 2;  // samples

}  // namespace

PacingSpike removePacingSpike(std::vector<std::vector<double>>& beats, int fiducial, double quantum) {
  const int first = fiducial - samples(spikeReach), last = fiducial + samples(spikeReach);
  std::vector<double> slope;  // each lead's median over the beat
  for (const auto& m : beats) {
    std::vector<double> steps;
    for (std::size_t j = 1; j < m.size(); ++j) steps.push_back(std::abs(m[j] - m[j - 1]));
    slope.push_back(median(steps));
  }
  const int size = static_cast<int>(beats[0].size());
  // The rise and the fall: one sample each, or one of them over two (the sampling's phase),
  // or two each where the acquisition's narrower band spreads the spike.
  constexpr std::pair<int, int> widths[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
  const std::size_t leadsNeeded = beats.size() / 2;
  PacingSpike spike;
  double farthest = 0.0;
  int narrowest = 0;              // the spike's rise and fall, 3 at least
  std::vector<double> steepness;  // each spiking lead's jump over its slope before
  for (int j = std::max(first, spikeRing + spikeLeadingRing + 4); j <= last && j + spikeRing + 2 < size; ++j)
    for (const auto& [rise, fall] : widths) {
      double jumps = 0.0;
      steepness.clear();
      double underWay = 0.0;  // the steepest lead running one way through the jump
      for (std::size_t lead = 0; lead < beats.size(); ++lead) {
        const auto& m = beats[lead];
        const int from = j - rise, to = j + fall, calm = from - spikeLeadingRing;
        const double in = m[j] - m[from], out = m[to] - m[j];
        const double before =
            std::max({std::abs(m[calm] - m[calm - 1]), std::abs(m[calm - 1] - m[calm - 2]), slope[lead]});
        const double jump = std::min(std::abs(in), std::abs(out));
        // An impulse, not a step; a recharge overshooting the level comes back a sample later.
        const auto near = [&](int k) { return std::abs(m[k] - m[from]) <= jump / 2; };
        const bool back = near(to) || ((m[to] - m[from]) * out > 0 && near(to + 1));
        // A step just before the rise or just after the fall that runs on in its direction as
        // steeply as the jump: the stroke of a wave (a sharp QRS's) whose turn this is. A
        // spike's ringing swings either way.
        const auto stroke = [&](double step, double way) { return step * way > 0 && std::abs(step) >= jump; };
        const bool alone = !stroke(m[from] - m[from - 1], in) && !stroke(m[from - 1] - m[calm], in) &&
                           !stroke(m[to + 1] - m[to], out);
        if (in * out < 0 && jump >= spikeJump * before && back && alone) {
          jumps += jump;
          steepness.push_back(jump / std::max(before, quantum));
        } else if (in * out > 0) {
          underWay = std::max(underWay, jump / std::max(slope[lead], quantum));
        }
      }
      // The narrowest place is the spike (one and two are one and one at another phase): over
      // two samples each way, the spike with its ringing, or a wave after it, jumps farther.
      const int spread = std::max(rise + fall, 3);
      if (steepness.size() >= leadsNeeded && underWay < median(steepness) &&
          (spike.from < 0 || spread < narrowest || (spread == narrowest && jumps > farthest))) {
        farthest = jumps;
        narrowest = spread;
        spike = {j - rise - spikeRing, j + fall + spikeRing};
      }
    }
  if (spike.from >= 0)
    for (auto& m : beats)
      for (int k = spike.from + 1; k < spike.to; ++k)
        m[k] = m[spike.from] + (m[spike.to] - m[spike.from]) * (k - spike.from) / (spike.to - spike.from);
  return spike;
}
