#pragma once
// The beat classifier by morphology clustering: every beat with an RR above 0 joins a
// cluster of one cluster group over the recording's wavelet transform; the other beats
// stay unclassified. Off-line the clusters become classes (one class per cluster, with
// the cluster's id) at end(); on-line each beat reaches its class at once.
// Measured off-line on the beats of our on-line detector (MIT-BIH Arrhythmia Database,
// 150 ms matching): ventricular beats found with Se 97.75 % / +P 100 % on record 119 and
// 76.9 % / 90.5 % on record 208; none of the 41 of record 105 (V classes like an earlier
// normal class, or narrower than 0.1 s).
#include <memory>
#include <vector>

#include "IBeatClusterGroupObserver.h"
#include "TBeatClassificator.h"
#include "TBeatClusterGroup.h"

class TWaveletTransform;

class TBeatClusterizer : public TBeatClassificator, public IBeatClusterGroupObserver {
 public:
  // The transform (not owned) is that of the recording's sample signal.
  TBeatClusterizer(TWaveletTransform* transform, bool onlineMode);

  void classifyBeat(TBeat& beat) override;
  void begin(TBeatList* beatList, TSignal* signal, TOnlineQRSDetector* detector) override;
  void end() override;
  // On-line the class store follows the group's merges; off-line nothing happens.
  void clustersMerged(int into, int from) override;
  void clusterRemoved(int id) override;

 private:
  void addGroup();
  // Merges the groups pairwise until one is left.
  void mergeGroups();

  bool onlineMode;
  TWaveletTransform* transform;
  std::vector<std::unique_ptr<TBeatClusterGroup>> groups;
  size_t currentGroup = 0;
};
