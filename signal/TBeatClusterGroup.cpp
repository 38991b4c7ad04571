/*
 * Assigns each beat to a cluster and later folds two groups into one. classify() looks for the
 * first cluster that accepts the beat, opens a new one if there is none, lets it learn the beat
 * and restores the size order. merge() pools the clusters of both groups and joins each to its
 * nearest larger neighbour, as scored by clusterDistance(). The descending order matters
 * throughout, since it decides which cluster is tried first and which one absorbs the other.
 */
#include "TBeatClusterGroup.h"

#include <algorithm>
#include <cmath>

#include "TSignal.h"
#include "TWaveletTransform.h"
#include "VectorShape.h"

namespace {

constexpr int fewLeads = 4;  // up to this many leads every present lead must correlate
// Stricter than correlationThreshold because, with many leads, a single lead reaching it is
// enough.
constexpr double bestCorrelationThreshold = 0.95;

}  // namespace

TBeatClusterGroup::TBeatClusterGroup(TWaveletTransform* transform, int firstClusterId)
    : signal(transform->getScale(TBeatCluster::scaleIndex)),
      transform(transform),
      nextClusterId(firstClusterId) {}

int TBeatClusterGroup::classify(const TBeat& beat) {
  TBeatCluster* cluster = findMatchingCluster(beat);
  if (!cluster) cluster = createCluster();
  cluster->addBeat(beat);
  // Sorting moves the owning pointers and not the clusters, so cluster is still valid for getId()
  // below.
  sortBySize();
  ++beatsClassified;
  return cluster->getId();
}

bool TBeatClusterGroup::accepts(const TBeatCluster& cluster, const TBeat& beat) const {
  const int leads = signal->getChannelCount();
  if (leads <= fewLeads && !cluster.matchesPresence(beat)) return false;
  if (!cluster.matchesPolarity(beat)) return false;
  // With an RR reference of 0.80 a beat of 0.88 is within tolerance, but a ratio of 1.05 against
  // 1.00 is not. These cheap tests come before the correlations, which must read the signal.
  if (cluster.rrDistance(beat) > rrTolerance || cluster.ratioDistance(beat) > ratioTolerance) return false;
  if (leads > fewLeads) {
    double best = 0.0;
    for (int lead = 0; lead < leads; ++lead)
      if (cluster.isLeadPresent(lead) && TBeatCluster::polarity(beat, lead) != 0)
        best = std::max(best, cluster.correlate(beat, lead));
    return best >= bestCorrelationThreshold;
  }
  // Presence was matched above, so the beat has a QRS in each lead tested here. Correlations of
  // 0.97 and 0.75 in two leads reject it.
  for (int lead = 0; lead < leads; ++lead)
    if (cluster.isLeadPresent(lead) && cluster.correlate(beat, lead) < correlationThreshold) return false;
  return true;
}

TBeatCluster* TBeatClusterGroup::findMatchingCluster(const TBeat& beat) {
  for (const auto& cluster : clusters)
    if (accepts(*cluster, beat)) return cluster.get();
  return nullptr;
}

TBeatCluster* TBeatClusterGroup::createCluster() {
  clusters.push_back(std::make_unique<TBeatCluster>(nextClusterId++, transform, windowBefore, windowAfter));
  return clusters.back().get();
}

void TBeatClusterGroup::sortBySize() {
  for (size_t i = 1; i < clusters.size(); ++i) {
    size_t j = i;
    while (j > 0 && clusters[j - 1]->getCount() < clusters[i]->getCount()) --j;
    // Moves cluster i to place j and shifts those between by one. Counts 5, 3, 3, 4 become 5, 4,
    // 3, 3; equal counts stop the search and so keep their order.
    std::rotate(clusters.begin() + static_cast<long>(j), clusters.begin() + static_cast<long>(i),
                clusters.begin() + static_cast<long>(i) + 1);
  }
}

TBeatCluster* TBeatClusterGroup::firstCluster() {
  cursor = 0;
  return nextCluster();
}

TBeatCluster* TBeatClusterGroup::nextCluster() {
  // The cursor is shared by the whole group, so walks cannot be nested, and reordering the
  // clusters during one would upset it.
  return cursor < clusters.size() ? clusters[cursor++].get() : nullptr;
}

void TBeatClusterGroup::merge(TBeatClusterGroup& other) {
  for (auto& cluster : other.clusters) clusters.push_back(std::move(cluster));
  other.clusters.clear();
  // Afterwards a lower index means at least as many beats, so the larger cluster absorbs the
  // smaller.
  sortBySize();
  std::vector<bool> absorbed(clusters.size(), false);
  for (size_t j = 1; j < clusters.size(); ++j) {
    double bestDistance = 999999.9;
    TBeatCluster* best = nullptr;
    for (size_t i = 0; i < j; ++i) {
      if (absorbed[i]) continue;
      const double d = clusterDistance(*clusters[i], *clusters[j]);
      // A negative distance forbids the merge. The strict comparison gives a tie to the earlier
      // cluster.
      if (d >= 0 && d < bestDistance) {
        bestDistance = d;
        best = clusters[i].get();
      }
    }
    if (!best) continue;
    best->merge(*clusters[j]);
    for (IBeatClusterGroupObserver* observer : observers)
      observer->clustersMerged(best->getId(), clusters[j]->getId());
    // The absorbed cluster stays in its slot until the loop ends, which keeps the indexes steady
    // and its id readable for the observers.
    absorbed[j] = true;
  }
  size_t kept = 0;
  // When nothing has been dropped yet a pointer is moved onto itself, which unique_ptr survives by
  // releasing before it resets.
  for (size_t i = 0; i < clusters.size(); ++i)
    if (!absorbed[i]) clusters[kept++] = std::move(clusters[i]);
  clusters.resize(kept);
  // Absorbing clusters have grown since the first sort, so the order must be restored.
  sortBySize();
}

double TBeatClusterGroup::clusterDistance(const TBeatCluster& a, const TBeatCluster& b) const {
  const int leads = signal->getChannelCount();
  for (int lead = 0; lead < leads; ++lead)
    if (a.getLeadPolarity(lead) != b.getLeadPolarity(lead)) return -1;
  const double rrA = a.getRRReference();
  const double rrB = b.getRRReference();
  if ((rrB < 1.5 && rrA > 2.0) || (rrB > 2.0 && rrA < 1.5)) return -1;
  const double d = std::fabs(rrA - rrB);
  if (d > rrTolerance) return -1;
  const double rrTerm = d >= rrTolerance ? 1.0 : d / rrTolerance;
  const double ratioA = a.getRatioReference();
  const double ratioB = b.getRatioReference();
  if ((ratioB < 0.8 && ratioA > 0.95) || (ratioB > 0.95 && ratioA < 0.8)) return -1;
  const double r = std::fabs(ratioA - ratioB);
  if (r > ratioTolerance) return -1;
  const double ratioTerm = r >= ratioTolerance ? 1.0 : r / ratioTolerance;
  double leadSum = 0.0;
  for (int lead = 0; lead < leads; ++lead) {
    // Equal polarities imply equal presence, so testing a alone is enough.
    if (!a.isLeadPresent(lead)) continue;
    const double c =
        vectorMaximum(vectorConvolve(a.getLeadTemplate(lead), vectorReverse(b.getLeadTemplate(lead))));
    if (c < correlationThreshold) return -1;
    const double term = c > correlationThreshold ? (1 - c) / (1 - correlationThreshold) : 1.0;
    leadSum += term * term;
  }
  // RR 0.80 against 0.85 gives 0.25, ratios 1.00 and 1.01 give 0.0625, and a correlation of 0.9 in
  // both of two leads gives 0.25, in all 0.5625. Squares cannot be negative, so -1 stays free as
  // the refusal.
  return rrTerm * rrTerm + ratioTerm * ratioTerm + leadSum / leads;
}

void TBeatClusterGroup::removeObserver(IBeatClusterGroupObserver* observer) {
  std::erase(observers, observer);
}
