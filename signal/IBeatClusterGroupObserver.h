#pragma once
// Told by a cluster group when one of its clusters absorbs another.
class IBeatClusterGroupObserver {
 public:
  // The cluster "from" has been absorbed by the cluster "into".
  virtual void clustersMerged(int into, int from) = 0;
  // A cluster was removed; no group operation raises it.
  virtual void clusterRemoved(int id) = 0;

 protected:
  ~IBeatClusterGroupObserver() = default;
};
