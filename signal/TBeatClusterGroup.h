#pragma once
// A set of beat clusters kept in descending order of size (equal sizes in their earlier
// order). Each beat joins the first cluster that accepts it, or opens a new one. A group
// can absorb another group's clusters, merging those that are alike.
#include <memory>
#include <vector>

#include "IBeatClusterGroupObserver.h"
#include "TBeatCluster.h"

class TSignal;
class TWaveletTransform;

class TBeatClusterGroup {
 public:
  static constexpr double windowBefore = 0.1;
  static constexpr double windowAfter = 0.2;
  static constexpr double correlationThreshold = 0.8;
  static constexpr double rrTolerance = 0.1;
  static constexpr double ratioTolerance = 0.04;

  // The transform is not owned; cluster ids start at firstClusterId.
  TBeatClusterGroup(TWaveletTransform* transform, int firstClusterId);

  // The id of the cluster that took the beat.
  int classify(const TBeat& beat);
  // The first cluster, largest first, that accepts the beat, or null.
  TBeatCluster* findMatchingCluster(const TBeat& beat);
  TBeatCluster* createCluster();
  // Stable insertion sort by count, largest first.
  void sortBySize();

  int getClusterCount() const { return static_cast<int>(clusters.size()); }
  int getBeatsClassified() const { return beatsClassified; }
  TBeatCluster* firstCluster();
  TBeatCluster* nextCluster();

  // Takes over the other group's clusters and merges alike ones, telling the observers.
  void merge(TBeatClusterGroup& other);
  // -1 when B must not be merged into the earlier, larger A; otherwise a score where
  // smaller means more alike.
  double clusterDistance(const TBeatCluster& a, const TBeatCluster& b) const;
  void deleteClusters() { clusters.clear(); }

  void addObserver(IBeatClusterGroupObserver* observer) { observers.push_back(observer); }
  // Removes every entry equal to the observer.
  void removeObserver(IBeatClusterGroupObserver* observer);

 private:
  bool accepts(const TBeatCluster& cluster, const TBeat& beat) const;

  TSignal* signal;  // the transform's scale signal
  TWaveletTransform* transform;
  int beatsClassified = 0;
  int nextClusterId;
  std::vector<std::unique_ptr<TBeatCluster>> clusters;
  size_t cursor = 0;
  std::vector<IBeatClusterGroupObserver*> observers;  // not owned
};
