// TOnlineQRSDetector: each candidate judged on the signal itself, which leads are clean, how steep
// and how alike it is, and the saturated and flat leads that have no say.
#include <algorithm>
#include <cmath>
#include <vector>

#include "TOnlineQRSDetector.h"
#include "TSignal.h"

namespace {

// A lead whose slopes between beats reach half its usual QRS slope a tenth of the time cannot
// tell its QRS from noise. A candidate's slope counts up to twice the usual.
constexpr double noisyFrom = 0.5;
constexpr double strengthCap = 2.0;
constexpr double cleanestNoise = 0.05;
// The filters settle over the recording's first half second, s.
constexpr double settleTime = 0.5;
// A complex's height is its peak-to-peak within this of its fiducial, s: a wide QRS's whole.
constexpr double heightHalfWidth = 0.08;

}  // namespace

double TOnlineQRSDetector::readCombined(const Candidate& candidate, LeadQuality::View view,
                                        LeadQuality::Level& level) {
  const int leads = std::min(signal->getChannelCount(), maxLeads);
  combined.clear();
  double expected = 0.0;
  for (int c = 0; c < leads; ++c) {
    const double usual = quality[c].usual(view);
    if (!candidate.live[c] || usual <= 0) continue;
    // A lead's noise counts down to a twentieth of its QRS: cleaner is as good as clean.
    const double noise = std::max(quality[c].noise(view), cleanestNoise * usual);
    const double weight = usual / (noise * noise);
    const std::vector<double>& series = quality[c].series(view);
    combined.resize(series.size());
    for (std::size_t i = 0; i < series.size(); ++i) combined[i] += weight * series[i];
    expected += weight * usual;
  }
  if (expected > 0)
    level = LeadQuality::measure(combined, quality[0].seriesStart(), candidate.fiducial, recentBeats,
                                 signal->getSampleRate());
  return expected;
}

void TOnlineQRSDetector::judge(Candidate& candidate) {
  const int leads = std::min(signal->getChannelCount(), maxLeads);
  const double t = signal->sampleToTime(candidate.fiducial);
  double sum = 0.0;
  const int settled = static_cast<int>(settleTime * signal->getSampleRate());
  candidate.cleanLeads = candidate.liveLeads = 0;
  for (int c = 0; c < leads; ++c) {
    LeadQuality::Reading reading =
        quality[c].read(*signal, c, candidate.fiducial, recentBeats, shapes->halfLength());
    candidate.shape[c] = std::move(reading.shape);
    candidate.qrs[c] = reading.qrs;
    const double usual = quality[c].usual(LeadQuality::slope);
    // Until a lead's QRS is known, its steepest slope from 1.4 s before the candidate to the
    // detector's look-ahead after it stands for it: the QRS is the steepest part of the ECG.
    const double reference =
        usual > 0 ? usual
                  : quality[c].steepest(*signal, c, std::max(settled, quality[c].seriesStart()),
                                        candidate.fiducial + delay);
    if (!passesLeadChecks(c, t)) continue;
    candidate.live[c] = true;
    ++candidate.liveLeads;
    const double noise = quality[c].noise(LeadQuality::slope);
    candidate.clean[c] = reference > 0 && noise < noisyFrom * reference;
    if (!candidate.clean[c]) continue;
    candidate.leastNoise = std::min(candidate.leastNoise, noise / reference);
    sum += std::min(reading.qrs[LeadQuality::slope] / reference, strengthCap);
    ++candidate.cleanLeads;
  }
  candidate.strength = candidate.cleanLeads ? sum / candidate.cleanLeads : 0.0;
  // The leads combined, each weighted by its QRS over its noise squared: where noise is spread
  // over many leads, the QRS, in all of them at once, stands out of their sum. Their slopes
  // first; where those do not show it, their R waves, which broadband noise hides less.
  for (const LeadQuality::View view : {LeadQuality::slope, LeadQuality::rWave}) {
    LeadQuality::Level level;
    const double expected = readCombined(candidate, view, level);
    if (expected <= 0) break;
    const double together = std::min(level.qrs / expected, strengthCap);
    if (candidate.cleanLeads > 0) {
      // As steep as both the clean leads and all leads together show it.
      candidate.strength = std::min(candidate.strength, together);
      break;
    }
    if (level.noise < noisyFrom * expected) {
      // No lead alone shows the QRS, the leads together do.
      for (int c = 0; c < leads; ++c)
        if (candidate.live[c] && quality[c].usual(view) > 0) {
          candidate.clean[c] = true;
          ++candidate.cleanLeads;
        }
      candidate.strength = together;
      break;
    }
  }
  candidate.likeness = shapes->likeness(candidate.shape, candidate.clean);
}

double TOnlineQRSDetector::relativeHeight(const Candidate& candidate, int reference) const {
  const int half = static_cast<int>(heightHalfWidth * signal->getSampleRate());
  std::vector<double> x(2 * half + 1);
  const auto height = [&](int c, int at) {
    signal->getSamples(c, at - half, static_cast<int>(x.size()), x.data());
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    return *hi - *lo;
  };
  double heights = 0.0, references = 0.0;
  for (int c = 0; c < std::min(signal->getChannelCount(), maxLeads); ++c)
    if (candidate.clean[c]) {
      heights += height(c, candidate.fiducial);
      references += height(c, reference);
    }
  return references > 0 ? heights / references : 0.0;
}

bool TOnlineQRSDetector::isLeadNoisy(const Vector& samples, int rate, int resolution) {
  const double* begin = samples.getData();
  const double* end = begin + samples.getSize();
  const double lo = *std::min_element(begin, end) + 2;
  const double hi = *std::max_element(begin, end) - 2;
  const double half = std::ldexp(1.0, resolution - 2);
  if (hi < half && lo > -half) return false;

  int lowRuns = 0, highRuns = 0, lowLength = 0, highLength = 0;
  int lowRun = 0, highRun = 0;
  auto closeRun = [](int& run, int& runs, int& length) {
    if (run >= 2) {
      ++runs;
      length += run;
    }
    run = 0;
  };
  for (const double* x = begin; x != end; ++x) {
    if (*x <= lo)
      ++lowRun;
    else
      closeRun(lowRun, lowRuns, lowLength);
    if (*x >= hi)
      ++highRun;
    else
      closeRun(highRun, highRuns, highLength);
  }
  closeRun(lowRun, lowRuns, lowLength);
  closeRun(highRun, highRuns, highLength);
  const int limit = 35 * rate / 100;
  return lowRuns >= 4 || highRuns >= 4 || lowLength > limit || highLength > limit;
}

bool TOnlineQRSDetector::passesLeadChecks(int c, double t) {
  const int rate = signal->getSampleRate();
  Vector second(rate);
  signal->getSamples(c, static_cast<int>((t - 0.5) * rate), rate, second.getData());
  if (isLeadNoisy(second, rate, signal->getResolution())) return false;

  const double amplitude = amplitudes[c].peakToPeak(*signal, c, static_cast<int>((t - 2.0) * rate), 3 * rate);
  return amplitude >= (1 << signal->getResolution()) / 32;
}
