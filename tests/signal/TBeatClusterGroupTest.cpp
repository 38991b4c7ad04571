/*
 * Tests how beats are gathered into clusters by rhythm, polarity and shape, how clusters keep
 * running references, and how whole groups merge. The fixture writes a beat's samples into an
 * in-memory wavelet scale, adds the beat to a list and returns a copy carrying its list id; that
 * copy then goes to a group or straight to a cluster. A shape has at most two non-zero samples per
 * lead, so expected correlations can be worked out by hand. Samples must be in place before the
 * beat is classified, and beats sharing a lead need separate times because they share one signal.
 */
#include "TBeatClusterGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "ClassTestSupport.h"
#include "TBeatClass.h"

using namespace classtest;

namespace {

// Scale samples of a beat window are read at offsets 0, 4, 8, ... from 0.1 s before
// the fiducial point; offsets 24 and 60 land on decimated positions 6 and 15.
constexpr double spikeOffset = 24.0 / 250;
constexpr double echoOffset = 60.0 / 250;

class ClusterTest : public ::testing::Test {
 protected:
  explicit ClusterTest(int leads = 13) : transform(leads, 250 * 60), beats(&transform.scale) {}

  // A beat at `time` whose window holds `peak` at position 6 and `echo` at 15, in one
  // lead or, with lead -1, in every lead.
  TBeat shapedBeat(BeatSpec wanted, double peak, double echo = 0.0, int lead = -1) {
    // For a beat at 2.0 s the window opens at 1.9 s, so the peak is written at 1.996 s and the
    // echo at 2.14 s.
    const double start = wanted.time - 0.1;
    for (int l = 0; l < transform.scale.getChannelCount(); ++l) {
      if (lead >= 0 && l != lead) continue;
      transform.scale.add(l, start + spikeOffset, {peak});
      if (echo != 0.0) transform.scale.add(l, start + echoOffset, {echo});
    }
    TBeat beat = makeBeat(&transform.scale, wanted);
    // The id exists only once the list has taken the beat. Clusters record their members by it, so
    // the returned copy must carry it.
    beat.id = beats.addBeat(beat);
    return beat;
  }

  FixedTransform transform;
  MemoryBeatList beats;
};

class Observer : public IBeatClusterGroupObserver {
 public:
  void clustersMerged(int into, int from) override { merges.emplace_back(into, from); }
  void clusterRemoved(int) override {}
  std::vector<std::pair<int, int>> merges;
};

TEST_F(ClusterTest, FirstBeatSetsTheReferencesOutright) {
  TBeatClusterGroup group(&transform, 1);
  TBeat beat = shapedBeat({.time = 2.0, .rr = 0.9, .meanRR = 0.75, .width = 0.1}, 3.0);
  // Polarity 0 marks a lead without a QRS, which the cluster then reports as absent. The -1 in
  // lead 5 is kept as that lead's polarity.
  beat.setMeasure(4, TBeat::qrsPolarity, 0);
  beat.setMeasure(5, TBeat::qrsPolarity, -1);
  EXPECT_EQ(group.classify(beat), 1);
  const TBeatCluster* c = group.firstCluster();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->getCount(), 1);
  EXPECT_DOUBLE_EQ(c->getRRReference(), 0.9);
  EXPECT_DOUBLE_EQ(c->getRatioReference(), 1.2);
  EXPECT_DOUBLE_EQ(c->getQrsWidth(3), 0.1);
  EXPECT_TRUE(c->isLeadPresent(3));
  EXPECT_FALSE(c->isLeadPresent(4));
  EXPECT_EQ(c->getLeadPolarity(5), -1);
  ASSERT_EQ(c->getLeadTemplate(0).getSize(), 19);
  // Templates are stored scaled: the lone sample of 3.0 becomes 1.0, so the height of a beat drops
  // out of the comparison.
  EXPECT_DOUBLE_EQ(c->getLeadTemplate(0)[6], 1.0);
  EXPECT_EQ(c->getLeadTemplate(0)[5], 0.0);
}

TEST_F(ClusterTest, LaterBeatsWeighHalfAsMuchAsTheOneBefore) {
  TBeatCluster c(1, &transform, 0.1, 0.2);
  EXPECT_TRUE(c.addBeat(shapedBeat({.time = 1.0, .rr = 0.8, .meanRR = 0.8, .width = 0.08}, 1.0)));
  c.addBeat(shapedBeat({.time = 2.0, .rr = 1.0, .meanRR = 1.0, .width = 0.12}, 1.0));
  c.addBeat(shapedBeat({.time = 3.0, .rr = 0.6, .meanRR = 0.5, .width = 0.0}, 1.0));
  // The second beat weighs 1/2 and the third 1/4: (0.8 + 1.0) / 2 = 0.9, then 0.675 + 0.15 =
  // 0.825. The third beat's ratio is 0.6 / 0.5 = 1.2, which moves the ratio reference from 1.0 to
  // 1.05.
  EXPECT_DOUBLE_EQ(c.getRRReference(), 0.75 * 0.9 + 0.25 * 0.6);
  EXPECT_DOUBLE_EQ(c.getRatioReference(), 0.75 * 1.0 + 0.25 * 1.2);
  EXPECT_DOUBLE_EQ(c.getQrsWidth(0), 0.1) << "a beat without the width leaves it";
  EXPECT_EQ(c.getCount(), 3);
  // Adding a beat whose id is already a member returns false and leaves the member list alone, but
  // the count still rises to 4. The count and the length of the member list can therefore differ.
  TBeat again = beats.beats[1];
  again.id = 1;
  EXPECT_FALSE(c.addBeat(again));
  EXPECT_EQ(c.getCount(), 4);
  EXPECT_EQ(c.getMembers(), (std::vector<int>{0, 1, 2}));
}

TEST_F(ClusterTest, ManyLeadsAcceptABestCorrelationOfExactly095) {
  struct Case {
    double peak;
    bool joins;
  };
  const Case cases[] = {{0.95, true}, {0.9499, false}};
  double time = 1.0;
  for (const Case& k : cases) {
    TBeatClusterGroup group(&transform, 1);
    group.classify(shapedBeat({.time = time++}, 2.0));
    // Peak and echo together have unit energy, for example 0.95² + 0.312² = 1. The first beat's
    // template is 1 at position 6 and 0 elsewhere, so the correlation equals the peak itself and
    // the limit can be tested exactly.
    const TBeat beat = shapedBeat({.time = time++}, k.peak, std::sqrt(1 - k.peak * k.peak));
    ASSERT_EQ(group.firstCluster()->correlate(beat, 0), k.peak);
    EXPECT_EQ(group.classify(beat), k.joins ? 1 : 2) << k.peak;
  }
}

TEST_F(ClusterTest, NoSharedPolarityOpensANewCluster) {
  TBeatClusterGroup group(&transform, 1);
  group.classify(shapedBeat({.time = 1.0}, 1.0));
  // A beat with no QRS in any lead shares no polarity with cluster 1, and the inverted beat after
  // it matches neither cluster. The last beat shows that cluster 1 is still found once others
  // exist.
  EXPECT_EQ(group.classify(shapedBeat({.time = 2.0, .polarity = 0}, 1.0)), 2);
  EXPECT_EQ(group.classify(shapedBeat({.time = 3.0, .polarity = -1}, 1.0)), 3);
  EXPECT_EQ(group.classify(shapedBeat({.time = 4.0}, 1.0)), 1);
}

TEST_F(ClusterTest, RRAndRatioGates) {
  struct Case {
    double rr;
    double meanRR;
    bool joins;
  };
  const Case cases[] = {
      {0.9, 0.9, true},          // RR 0.1 away, in doubles just below
      {0.91, 0.91, false},       // RR beyond 0.1
      {0.8, 0.8 / 1.039, true},  // ratio 0.039 away
      {0.8, 0.8 / 1.041, false}, {0.75, 0.75 / 0.97, true},
  };
  for (const Case& k : cases) {
    TBeatClusterGroup group(&transform, 1);
    // The reference has RR 0.8 and ratio 1.0. Rows with equal RR and mean RR keep the ratio at
    // 1.0, so only the RR gate acts on them; the rows with RR 0.8 vary the ratio alone.
    group.classify(shapedBeat({.time = 1.0, .rr = 0.8, .meanRR = 0.8}, 1.0));
    EXPECT_EQ(group.classify(shapedBeat({.time = 2.0, .rr = k.rr, .meanRR = k.meanRR}, 1.0)), k.joins ? 1 : 2)
        << k.rr << " " << k.meanRR;
  }
}

TEST_F(ClusterTest, ListStaysInDescendingOrderOfCount) {
  TBeatClusterGroup group(&transform, 1);
  const double rrs[] = {0.5, 0.8, 1.1, 1.1, 0.8, 1.4, 1.1};
  const std::vector<std::vector<int>> orders = {{1},       {1, 2},       {1, 2, 3},   {3, 1, 2},
                                                {3, 2, 1}, {3, 2, 1, 4}, {3, 2, 1, 4}};
  // RR steps of 0.3 s open clusters 1, 2 and 3. The second 1.1 gives cluster 3 two beats and moves
  // it to the front; the second 0.8 moves cluster 2 past cluster 1 but not past cluster 3, since a
  // tie does not overtake.
  for (size_t i = 0; i < std::size(rrs); ++i) {
    group.classify(shapedBeat({.time = 1.0 + i, .rr = rrs[i], .meanRR = rrs[i]}, 1.0));
    std::vector<int> ids;
    for (TBeatCluster* c = group.firstCluster(); c; c = group.nextCluster()) ids.push_back(c->getId());
    EXPECT_EQ(ids, orders[i]) << i;
  }
  EXPECT_EQ(group.getBeatsClassified(), 7);
}

// With three leads the matching rule differs from the 13-lead case: one good lead is not enough,
// and each present lead has to reach 0.8.
class FewLeadsTest : public ClusterTest {
 protected:
  FewLeadsTest() : ClusterTest(3) {}
};

TEST_F(FewLeadsTest, EveryPresentLeadMustMatch) {
  TBeatClusterGroup group(&transform, 1);
  TBeat first = shapedBeat({.time = 1.0}, 1.0, 0.0, 0);
  // This call is made for its samples in lead 1. The extra beat it adds to the list is not
  // classified, and lead 2 stays flat.
  shapedBeat({.time = 1.0}, 1.0, 0.0, 1);
  first.setMeasure(2, TBeat::qrsPolarity, 0);
  group.classify(first);

  TBeat same = shapedBeat({.time = 2.0}, 1.0, 0.0, 0);
  shapedBeat({.time = 2.0}, 1.0, 0.0, 1);
  same.setMeasure(2, TBeat::qrsPolarity, 0);
  EXPECT_EQ(group.classify(same), 1);

  TBeat moreLeads = shapedBeat({.time = 3.0}, 1.0, 0.0, 0);
  shapedBeat({.time = 3.0}, 1.0, 0.0, 1);
  EXPECT_EQ(group.classify(moreLeads), 2) << "lead 2 has a QRS here and not in the first beat";

  TBeat unlike = shapedBeat({.time = 4.0}, 1.0, 0.0, 0);
  shapedBeat({.time = 4.0}, 0.79, std::sqrt(1 - 0.79 * 0.79), 1);
  // Lead 2 is absent again, so cluster 2, which has it present, cannot take this beat either and a
  // third cluster opens.
  unlike.setMeasure(2, TBeat::qrsPolarity, 0);
  EXPECT_EQ(group.classify(unlike), 3) << "lead 1 correlates below 0.8";
}

TEST_F(ClusterTest, ClusterDistance) {
  TBeatClusterGroup group(&transform, 1);
  // Builds a cluster of one beat, whose references are then exactly the arguments. Mean RR is
  // derived as rr / ratio, and the growing list count gives each beat its own second of signal.
  auto cluster = [&](double rr, double ratio, int polarity, double peak, double echo) {
    auto c = std::make_unique<TBeatCluster>(0, &transform, 0.1, 0.2);
    c->addBeat(shapedBeat(
        {.time = 1.0 + beats.getCount(), .rr = rr, .meanRR = rr / ratio, .polarity = polarity}, peak, echo));
    return c;
  };
  const auto a = cluster(1.0, 1.0, 1, 1.0, 0.0);
  struct Case {
    const char* name;
    std::unique_ptr<TBeatCluster> b;
    double distance;
  };
  // A distance adds squared shares of the limits: RR 0.05 of 0.1 gives 0.25, ratio 0.02 of 0.04
  // gives 0.25, and a correlation of 0.9 gives (0.1 / 0.2)² = 0.25 averaged over 13 leads. -1
  // means the pair must not be merged.
  Case cases[] = {
      {"alike", cluster(1.0, 1.0, 1, 1.0, 0.0), 0.0},
      {"RR 0.05 away", cluster(1.05, 1.0, 1, 1.0, 0.0), std::pow(0.05 / 0.1, 2)},
      {"ratio 0.02 away", cluster(1.0, 0.98, 1, 1.0, 0.0), std::pow(0.02 / 0.04, 2)},
      {"RR beyond 0.1", cluster(1.11, 1.0, 1, 1.0, 0.0), -1},
      {"ratio beyond 0.04", cluster(1.0, 1.05, 1, 1.0, 0.0), -1},
      {"other polarity", cluster(1.0, 1.0, -1, 1.0, 0.0), -1},
      {"shape below 0.8", cluster(1.0, 1.0, 1, 0.6, -0.8), -1},
      {"shape 0.9", cluster(1.0, 1.0, 1, 0.9, std::sqrt(1 - 0.81)), 13 * std::pow(0.1 / 0.2, 2) / 13},
  };
  for (Case& c : cases) EXPECT_NEAR(group.clusterDistance(*a, *c.b), c.distance, 1e-9) << c.name;

  const auto slow = cluster(2.1, 1.0, 1, 1.0, 0.0);
  const auto quick = cluster(1.4, 1.0, 1, 1.0, 0.0);
  EXPECT_EQ(group.clusterDistance(*slow, *quick), -1);
  EXPECT_EQ(group.clusterDistance(*quick, *slow), -1);
}

TEST_F(ClusterTest, MergingGroupsJoinsAlikeClustersAndTellsTheObservers) {
  TBeatClusterGroup group(&transform, 1);
  // The second group numbers its clusters from 100001, so the ids stay distinct when clusters move
  // between groups.
  TBeatClusterGroup other(&transform, 100001);
  Observer observer;
  group.addObserver(&observer);
  group.addObserver(&observer);
  group.removeObserver(&observer);
  group.addObserver(&observer);
  group.classify(shapedBeat({.time = 1.0, .rr = 0.8, .meanRR = 0.8}, 1.0));
  group.classify(shapedBeat({.time = 2.0, .rr = 0.8, .meanRR = 0.8}, 1.0));
  other.classify(shapedBeat({.time = 3.0, .rr = 0.82, .meanRR = 0.82}, 1.0));
  // A correlation of 0.9 is below the 0.95 a beat needs to join, so this opens cluster 100002.
  // Merging clusters accepts 0.8, which is why it still ends up in cluster 1.
  other.classify(shapedBeat({.time = 4.0, .rr = 0.8, .meanRR = 0.8}, 0.9, std::sqrt(1 - 0.81)));
  other.classify(shapedBeat({.time = 5.0, .rr = 1.5, .meanRR = 1.5}, 1.0));
  ASSERT_EQ(other.getClusterCount(), 3);

  group.merge(other);
  EXPECT_EQ(observer.merges, (std::vector<std::pair<int, int>>{{1, 100001}, {1, 100002}}));
  ASSERT_EQ(group.getClusterCount(), 2);
  const TBeatCluster* first = group.firstCluster();
  EXPECT_EQ(first->getId(), 1);
  EXPECT_EQ(first->getCount(), 4);
  EXPECT_EQ(first->getMembers(), (std::vector<int>{0, 1, 2, 3}));
  // The cluster at RR 1.5 has no partner within 0.1 s, so it moves over whole and keeps its id,
  // while the source group is left empty.
  EXPECT_EQ(group.nextCluster()->getId(), 100003);
  EXPECT_EQ(other.getClusterCount(), 0);
}

TEST_F(ClusterTest, MergedClusterWeighsByCount) {
  TBeatCluster a(1, &transform, 0.1, 0.2);
  TBeatCluster b(2, &transform, 0.1, 0.2);
  a.addBeat(shapedBeat({.time = 1.0, .rr = 0.6, .meanRR = 0.6}, 1.0));
  b.addBeat(shapedBeat({.time = 2.0, .rr = 0.9, .meanRR = 0.9}, 1.0));
  b.addBeat(shapedBeat({.time = 3.0, .rr = 0.9, .meanRR = 0.9}, 1.0));
  b.addBeat(shapedBeat({.time = 4.0, .rr = 0.9, .meanRR = 0.9}, 1.0));
  a.merge(b);
  // Merging weighs by beat count, one against three: 0.15 + 0.675 = 0.825. Adding the same beats
  // one by one would give later ones less weight.
  EXPECT_DOUBLE_EQ(a.getRRReference(), 0.25 * 0.6 + 0.75 * 0.9);
  EXPECT_EQ(a.getCount(), 4);
  EXPECT_DOUBLE_EQ(a.getLeadTemplate(0)[6], 1.0);

  ArraySignal samples(13, 250 * 60);
  TBeatClass target(1, &samples, &beats);
  // Handing the members to a class also writes the class id into the beat list, not just into the
  // class.
  a.addMembersTo(&target);
  EXPECT_EQ(target.getMembers(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(beats.beats[3].classId, 1);
}

}  // namespace
