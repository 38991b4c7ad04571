/*
 * Deals beats out to cluster groups in turn and turns the resulting clusters into classes that
 * share their ids. In online mode the classes follow each beat and each merge as it happens;
 * otherwise they are built in end(), after the groups have been merged into one. begin() must run
 * before the first beat, because it creates a group to receive it.
 */
#include "TBeatClusterizer.h"

#include "TBeatClassification.h"

namespace {

constexpr int groupIdSpan = 100000;  // cluster ids of group g start at g * span + 1

}  // namespace

TBeatClusterizer::TBeatClusterizer(TWaveletTransform* transform, bool onlineMode)
    : onlineMode(onlineMode), transform(transform) {}

void TBeatClusterizer::begin(TBeatList* list, TSignal* recording, TOnlineQRSDetector* followed) {
  TBeatClassificator::begin(list, recording, followed);
  addGroup();
  currentGroup = 0;
}

void TBeatClusterizer::addGroup() {
  const int g = static_cast<int>(groups.size());
  // The first group numbers from 1 and the second from 100001, so ids stay distinct after a merge
  // while a group opens no more than 100000 clusters.
  groups.push_back(std::make_unique<TBeatClusterGroup>(transform, g * groupIdSpan + 1));
  groups.back()->addObserver(this);
}

void TBeatClusterizer::classifyBeat(TBeat& beat) {
  // Without a positive RR the beat cannot be compared by rhythm; it is set aside and does not use
  // up a group's turn.
  if (beat.getGlobalValue(TBeat::rrInterval) <= 0) {
    classification->getUnclassifiedClass()->addBeat(beat.id);
    return;
  }
  const int id = groups[currentGroup]->classify(beat);
  if (++currentGroup == groups.size()) currentGroup = 0;
  if (!onlineMode) return;
  TBeatClass* beatClass = classification->getClass(id);
  if (!beatClass) beatClass = classification->createClass(id);
  beatClass->addBeat(beat.id);
}

void TBeatClusterizer::clustersMerged(int into, int from) {
  if (onlineMode) classification->mergeClasses(into, from);
}

void TBeatClusterizer::clusterRemoved(int id) {
  if (onlineMode) classification->deleteClass(id);
}

void TBeatClusterizer::mergeGroups() {
  const int initial = static_cast<int>(groups.size());
  int merges = 0;
  while (groups.size() >= 2) {
    std::vector<std::unique_ptr<TBeatClusterGroup>> survivors;
    for (size_t i = 0; i < groups.size(); i += 2) {
      if (i + 1 < groups.size()) {
        groups[i]->merge(*groups[i + 1]);
        groups[i + 1]->removeObserver(this);
        ++merges;
        // Joining n groups takes n - 1 merges however they are paired. Five groups shrink to 3, 2
        // and 1 in four merges, reported as 25, 50, 75 and 100.
        notifyProgress(mergeStage, merges * 100 / (initial - 1));
      }
      survivors.push_back(std::move(groups[i]));
    }
    groups = std::move(survivors);
  }
}

void TBeatClusterizer::end() {
  mergeGroups();
  if (!groups.empty()) {
    TBeatClusterGroup& group = *groups.front();
    if (!onlineMode) {
      const int count = group.getClusterCount();
      int k = 0;
      for (TBeatCluster* cluster = group.firstCluster(); cluster; cluster = group.nextCluster(), ++k) {
        TBeatClass* beatClass = classification->getClass(cluster->getId());
        if (!beatClass) beatClass = classification->createClass(cluster->getId());
        cluster->addMembersTo(beatClass);
        notifyProgress(classesStage, (k + 1) * 100 / count);
      }
    }
    group.deleteClusters();
    group.removeObserver(this);
    groups.clear();
  }
  // Comes last because it labels and saves the classes, which must have their members by then.
  TBeatClassificator::end();
}
