#include "DominantBeat.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double qrsBefore = 0.08;     // s of the QRS window before R
constexpr double qrsAfter = 0.12;      // and from R on
constexpr double largestShift = 0.06;  // s between the detector's fiducial point and R
constexpr double sameShape = 0.85;     // least correlation of a beat with its group's template
constexpr double nearDominant = 0.7;   // of a beat nearer the dominant template than any other
constexpr double quietFrom = 0.1;      // s from R, before it and after the QRS window: no QRS slopes
constexpr double maxNoiseShare = 0.75;
constexpr double sameTemplate = 0.95;  // of two templates of one morphology
constexpr double leastGain = 0.5;      // of a beat's QRS against its group's template
constexpr double mostGain = 2.0;
constexpr double premature = 0.85;  // interval before less than this times the one after
constexpr double fading = 0.98;     // of a group's weight at each beat
constexpr double leastWeight = 3.0;
constexpr double lastingWeight = 0.5 / (1.0 - fading);  // of a shape long come at every other beat
constexpr int settled = 30;              // beats of a dominant group kept while it keeps its weight
constexpr double slopeHalfSpan = 0.004;  // s: slopes over 8 ms
constexpr int groupLimit = 6;
constexpr int learningBeats = 16;  // the template follows its last beats with this weight

}  // namespace

DominantBeat::DominantBeat(int rate)
    : rate(rate),
      before(static_cast<int>(qrsBefore * rate)),
      after(static_cast<int>(qrsAfter * rate)),
      maxShift(static_cast<int>(largestShift * rate)),
      slopeSpan(std::max(1, static_cast<int>(slopeHalfSpan * rate + 0.5))) {}

void DominantBeat::reset() {
  groups.clear();
  dominant = -1;
  merged.clear();
  lastGroup = -1;
  lastRR = 0.0;
}

DominantBeat::Fit DominantBeat::fit(const Group& group, const Qrs& qrs) const {
  const int width = before + after;
  const int leads = static_cast<int>(std::min(qrs.size(), group.shape.size()));
  double templateEnergy = 0.0;
  for (int c = 0; c < leads; ++c)
    for (double v : group.shape[c]) templateEnergy += v * v;
  Fit best;
  if (templateEnergy <= 0.0) return best;
  // Of the template's energy, its QRS without the noise it still holds.
  best.clean = 1.0 - std::min(maxNoiseShare, group.noise / templateEnergy);
  for (int shift = -maxShift; shift <= maxShift; ++shift) {
    const int first = margin() + shift - before;
    double product = 0.0, energy = 0.0;
    for (int c = 0; c < leads; ++c) {
      const double* x = qrs[c].data() + first;
      const std::vector<double>& t = group.shape[c];
      double sum = 0.0, squares = 0.0, dot = 0.0;
      for (int i = 0; i < width; ++i) {
        sum += x[i];
        squares += x[i] * x[i];
        dot += x[i] * t[i];
      }
      product += dot;  // the template is mean-free
      energy += squares - sum * sum / width;
    }
    if (energy <= 0.0) continue;
    const double correlation = product / std::sqrt(energy * templateEnergy);
    const double gain = product / (templateEnergy * best.clean);
    if (correlation > best.correlation && gain >= leastGain && gain <= mostGain) {
      best.shift = shift;
      best.correlation = correlation;
    }
  }
  return best;
}

DominantBeat::Fit DominantBeat::fit(const Group& group, const Group& other) const {
  const int width = before + after;
  Fit best;
  for (int shift = -maxShift; shift <= maxShift; ++shift) {
    double product = 0.0, energy = 0.0, otherEnergy = 0.0;
    for (std::size_t c = 0; c < group.shape.size() && c < other.shape.size(); ++c)
      for (int i = std::max(0, -shift); i < width && i + shift < width; ++i) {
        const double a = group.shape[c][i], b = other.shape[c][i + shift];
        product += a * b;
        energy += a * a;
        otherEnergy += b * b;
      }
    if (energy > 0.0 && otherEnergy > 0.0)
      if (const double r = product / std::sqrt(energy * otherEnergy); r > best.correlation) {
        best.shift = shift;
        best.correlation = r;
        best.clean = (1.0 - std::min(maxNoiseShare, group.noise / energy)) *
                     (1.0 - std::min(maxNoiseShare, other.noise / otherEnergy));
      }
  }
  return best;
}

void DominantBeat::merge(int index) {
  const Fit f = fit(groups[dominant], groups[index]);
  if (f.correlation < sameTemplate * std::sqrt(f.clean)) return;
  merged.emplace_back(groups[index].id, f.shift);
  groups[dominant].members += groups[index].members;
  groups[dominant].weight += groups[index].weight;
  groups.erase(groups.begin() + index);
  if (dominant > index) --dominant;
  lastGroup = dominant;
}

std::optional<int> DominantBeat::dominantShift(const Match& match) const {
  if (dominant < 0) return std::nullopt;
  if (match.group == groups[dominant].id) return match.shift;
  for (const auto& [id, shift] : merged)
    if (id == match.group) return match.shift + shift;
  return std::nullopt;
}

DominantBeat::Group DominantBeat::newGroup(const Qrs& qrs, const Qrs& slopes, double noise, int& shift) {
  const int first = margin() - maxShift - before, last = margin() + maxShift + after;
  std::vector<double> means(qrs.size(), 0.0);
  for (std::size_t c = 0; c < qrs.size(); ++c) {
    for (int i = first; i < last; ++i) means[c] += qrs[c][i];
    means[c] /= last - first;
  }
  shift = 0;
  double largest = -1.0;
  for (int i = -maxShift; i <= maxShift; ++i) {
    double size = 0.0;
    for (std::size_t c = 0; c < qrs.size(); ++c) {
      const double v = qrs[c][margin() + i] - means[c];
      size += v * v;
    }
    if (size > largest) {
      largest = size;
      shift = i;
    }
  }
  Group group;
  group.id = nextId++;
  group.shape.assign(qrs.size(), std::vector<double>(before + after, 0.0));
  learn(group, slopes, shift, noise);
  return group;
}

void DominantBeat::learn(Group& group, const Qrs& qrs, int shift, double noise) {
  const int width = before + after;
  const int first = margin() + shift - before;
  const double weight = 1.0 / std::min(++group.members, learningBeats);
  // The beats' noise is independent: the running mean holds less of it than each beat.
  group.noise = (1.0 - weight) * (1.0 - weight) * group.noise + weight * weight * noise;
  for (std::size_t c = 0; c < group.shape.size() && c < qrs.size(); ++c) {
    double mean = 0.0;
    for (int i = 0; i < width; ++i) mean += qrs[c][first + i];
    mean /= width;
    for (int i = 0; i < width; ++i)
      group.shape[c][i] += weight * (qrs[c][first + i] - mean - group.shape[c][i]);
  }
}

void DominantBeat::weigh(double rrAfter) {
  for (Group& group : groups) group.weight *= fading;
  if (lastGroup < 0) return;
  if (!(lastRR > 0.0 && rrAfter > 0.0 && lastRR < premature * rrAfter)) groups[lastGroup].weight += 1.0;
}

// The share of the QRS window's slope energy that noise makes, from the slopes away from the
// QRS (its PR and ST segments, whose own slopes are small), at most maxNoiseShare, and that
// energy.
DominantBeat::Noise DominantBeat::noiseOf(const Qrs& slopes) const {
  const int centre = margin(), length = 2 * margin() + 1;
  const int quietBefore = centre - static_cast<int>(quietFrom * rate);
  const int quietAfter = centre + static_cast<int>(quietFrom * rate) + after - before;
  double noise = 0.0, energy = 0.0;
  int count = 0;
  for (const std::vector<double>& lead : slopes) {
    for (int i = slopeSpan; i < quietBefore; ++i, ++count) noise += lead[i] * lead[i];
    for (int i = quietAfter; i < length - slopeSpan; ++i, ++count) noise += lead[i] * lead[i];
    double sum = 0.0, squares = 0.0;
    for (int i = centre - before; i < centre + after; ++i) {
      sum += lead[i];
      squares += lead[i] * lead[i];
    }
    energy += squares - sum * sum / (before + after);
  }
  if (count == 0 || energy <= 0.0) return {};
  const double share =
      std::min(maxNoiseShare, noise / count * (before + after) * static_cast<double>(slopes.size()) / energy);
  return {share, share * energy};
}

DominantBeat::Match DominantBeat::classify(const Qrs& qrs, double rrBefore) {
  weigh(rrBefore);
  const std::size_t span = slopeSpan;
  Qrs slopes(qrs.size());
  for (std::size_t c = 0; c < qrs.size(); ++c) {
    slopes[c].assign(qrs[c].size(), 0.0);
    for (std::size_t i = span; i + span < qrs[c].size(); ++i)
      slopes[c][i] = qrs[c][i + span] - qrs[c][i - span];
  }
  int index = -1;
  Fit best;
  for (int g = 0; g < static_cast<int>(groups.size()); ++g)
    if (const Fit f = fit(groups[g], slopes); f.correlation > best.correlation) {
      best = f;
      index = g;
    }
  const Noise noise = noiseOf(slopes);
  if (index >= 0 && best.correlation >= sameShape * std::sqrt((1.0 - noise.share) * best.clean)) {
    learn(groups[index], slopes, best.shift, noise.energy);
  } else if (index >= 0 && index == dominant && best.correlation >= nearDominant) {
    // a dominant beat in noise: taken, not learnt from
  } else {
    Group group = newGroup(qrs, slopes, noise.energy, best.shift);
    if (static_cast<int>(groups.size()) < groupLimit) {
      groups.push_back(std::move(group));
      index = static_cast<int>(groups.size()) - 1;
    } else {
      // The lightest group gives way, one that was never dominant first.
      index = -1;
      const auto keeps = [&](int g) { return std::pair(groups[g].wasDominant, groups[g].weight); };
      for (int g = 0; g < static_cast<int>(groups.size()); ++g)
        if (g != dominant && (index < 0 || keeps(g) < keeps(index))) index = g;
      groups[index] = std::move(group);
    }
  }
  lastGroup = index;
  lastRR = rrBefore;
  const Match match{groups[index].id, best.shift};

  // Until it settles the dominant group is the heaviest. Then a group that was dominant before
  // takes its place back as soon as it outweighs it, and once it has lost its weight (its shape
  // has not come at the rhythm's own time for a hundred beats or more) a lasting one does.
  const bool unsettled = dominant < 0 || groups[dominant].members < settled;
  const bool lost = !unsettled && groups[dominant].weight < leastWeight;
  const auto canTake = [&](const Group& group) {
    if (unsettled || group.wasDominant) return group.weight >= leastWeight;
    return lost && group.weight >= lastingWeight;
  };
  int heaviest = -1;
  for (int g = 0; g < static_cast<int>(groups.size()); ++g)
    if (canTake(groups[g]) && (heaviest < 0 || groups[g].weight > groups[heaviest].weight)) heaviest = g;
  if (heaviest >= 0 && heaviest != dominant) {
    dominant = heaviest;
    merged.clear();
  }
  if (dominant >= 0 && groups[dominant].members >= settled) groups[dominant].wasDominant = true;
  if (dominant >= 0 && index != dominant) merge(index);
  return match;
}
