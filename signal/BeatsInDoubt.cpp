#include "BeatsInDoubt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double narrowest = 0.04;  // s, of the Gaussian about a short RR
// A share of the density spread evenly over RRs up to 2 s: a new rhythm is unlikely, never impossible.
constexpr double changeShare = 0.02;
constexpr double changeDensity = 0.5;  // 1 / 2 s
// Log-likelihood per unit of a candidate's rank: the ranks decide, the rhythm between nearly equal ones.
constexpr double rankWeight = 32.0;

// Width of the Gaussian about a recent RR of `rr` s.
double width(double rr) {
  return std::max(BeatsInDoubt::relativeWidth * rr, narrowest);
}

}  // namespace

namespace BeatsInDoubt {

bool isUsual(double rr, const std::vector<double>& recent) {
  return std::any_of(recent.begin(), recent.end(), [&](double r) { return std::abs(rr - r) <= width(r); });
}

double rrLikelihood(double rr, const std::vector<double>& recent) {
  if (recent.empty()) return changeDensity;
  double sum = 0.0;
  for (double r : recent) {
    const double w = width(r);
    const double z = (rr - r) / w;
    sum += std::exp(-0.5 * z * z) / (w * std::sqrt(2.0 * std::numbers::pi));
  }
  return (1.0 - changeShare) * sum / static_cast<double>(recent.size()) + changeShare * changeDensity;
}

std::vector<bool> choose(double last, double next, const std::vector<double>& times,
                         const std::vector<double>& ranks, const std::vector<double>& recent,
                         std::size_t count, double apart) {
  // Point 0 is the last beat, 1..n the candidates, n + 1 the next beat. score[j][k]: the best
  // chain from the last beat to point j through k candidates, j taken; from[j][k] its point before j.
  const std::size_t n = times.size();
  count = std::min(count, n);
  const auto at = [&](std::size_t j) { return j == 0 ? last : j > n ? next : times[j - 1]; };
  constexpr double none = -std::numeric_limits<double>::infinity();
  std::vector<std::vector<double>> score(n + 2, std::vector<double>(count + 1, none));
  std::vector<std::vector<std::size_t>> from(n + 2, std::vector<std::size_t>(count + 1, 0));
  score[0][0] = 0.0;
  for (std::size_t j = 1; j <= n + 1; ++j) {
    const bool candidate = j <= n;
    const double gain = candidate ? rankWeight * ranks[j - 1] : 0.0;
    for (std::size_t i = 0; i < j; ++i) {
      if (at(j) - at(i) < apart) continue;
      const double link = std::log(rrLikelihood(at(j) - at(i), recent)) + gain;
      for (std::size_t k = 0; k + (candidate ? 1 : 0) <= count; ++k) {
        if (score[i][k] == none) continue;
        const std::size_t taken = k + (candidate ? 1 : 0);
        if (score[i][k] + link > score[j][taken]) {
          score[j][taken] = score[i][k] + link;
          from[j][taken] = i;
        }
      }
    }
  }
  while (count > 0 && score[n + 1][count] == none) --count;
  std::vector<bool> chosen(n, false);
  for (std::size_t j = from[n + 1][count], k = count; j > 0; j = from[j][k--]) chosen[j - 1] = true;
  return chosen;
}

}  // namespace BeatsInDoubt
