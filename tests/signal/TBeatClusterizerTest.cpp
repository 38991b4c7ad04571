/*
 * Tests the path from detected beats to labelled classes, first with everything in memory and then
 * with a synthetic recording stored in files. A clusterizer is given a class store, started with
 * begin, fed through classifyAll or beat by beat, and closed with end; the in-memory study can
 * skip the clustering and label classes made by hand. Beats, samples and store are shared, so
 * results are read back from the beat list and the store. The rule table and the judgement of
 * single beats are also checked on their own. The last test compares the saved classes with a
 * second store opened on the same file.
 */
#include "TBeatClusterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ClassTestSupport.h"
#include "IBeatClassificatorObserver.h"
#include "TECGWaveletTransform.h"
#include "TRawFileBeatClassification.h"
#include "TRawFileBeatList.h"
#include "TRawFileSignal.h"
#include "TempDir.h"

using namespace classtest;

namespace {

using Features = TBeatClassificator::ClassFeatures;

// Keeps the reports of all stages in order of arrival; percents picks out one stage, so an empty
// result means that the stage reported nothing.
class ProgressLog : public IBeatClassificatorObserver {
 public:
  void onProgress(TBeatClassificator*, const std::string& stage, double percent) override {
    reports.emplace_back(stage, percent);
  }
  std::vector<double> percents(const std::string& stage) const {
    std::vector<double> out;
    for (const auto& [s, p] : reports)
      if (s == stage) out.push_back(p);
    return out;
  }
  std::vector<std::pair<std::string, double>> reports;
};

// Narrow upright and wide inverted complexes, as sample values around the fiducial point.
std::vector<double> narrowShape() {
  return {0, 2, 8, 20, 8, 2, 0};
}
std::vector<double> wideShape() {
  // 41 samples, 0.16 s at 250 Hz. The trough is -15 at k = 0, and the positive term peaks outside
  // the range at k = 30; at k = 20 the two nearly cancel, -0.54 + 0.57.
  std::vector<double> v;
  for (int k = -20; k <= 20; ++k)
    v.push_back(-15 * std::exp(-k * k / 120.0) + 3 * std::exp(-(k - 30) * (k - 30) / 60.0));
  return v;
}

// A recording whose samples are also its wavelet scales, with its beats in memory, a
// class file and a clusterizer over them.
class Study {
 public:
  explicit Study(int leads = 2, int seconds = 400)
      : transform(leads, 250 * seconds),
        beats(&transform.scale),
        store(signal(), &beats, (dir / "s.class").string(), FileMode::create) {}

  TSignal* signal() { return &transform.scale; }
  int add(const BeatSpec& wanted, const std::vector<double>& shape = narrowShape()) {
    // The shape is centred on the beat's time: for the 7 narrow samples the start lies 3 samples
    // earlier, so the 20 at index 3 falls on the beat itself.
    for (int lead = 0; lead < signal()->getChannelCount(); ++lead)
      transform.scale.add(lead, wanted.time - static_cast<double>(shape.size() / 2) / 250, shape);
    return beats.addBeat(makeBeat(signal(), wanted));
  }
  // A class of the given beats, made directly in the store.
  TBeatClass* makeClass(int id, const std::vector<int>& members) {
    TBeatClass* c = store.createClass(id);
    for (int m : members) c->addBeat(m);
    return c;
  }
  // Clusters every beat (or none, labelling only the classes made by the test) and ends.
  void classify(bool clusterBeats = true) {
    TBeatClusterizer clusterizer(&transform, false);
    clusterizer.addObserver(&progress);
    clusterizer.setClassification(&store);
    clusterizer.begin(&beats, signal(), nullptr);
    if (clusterBeats) clusterizer.classifyAll();
    // Taken before end, whose own reads would otherwise be included in the count.
    readsAfterClassify = beats.reads;
    clusterizer.end();
  }
  void label() { classify(false); }
  int classOf(int beat) const { return beats.beats[beat].classId; }

  // The comma expression runs the call and yields true. Members are initialised in the order of
  // declaration, so this one has to stay above the store.
  bool labelsSet = (useStartupLabels(), true);  // before the store is built
  // Declared before the store so that it is destroyed after it, and the directory outlives the
  // file kept in it.
  TempDir dir;
  FixedTransform transform;
  MemoryBeatList beats;
  TRawFileBeatClassification store;
  ProgressLog progress;
  int readsAfterClassify = 0;
};

TEST(TBeatClassificator, RuleTableRowsInOrder) {
  struct Case {
    Features f;
    int type;
  };
  // The first matching row decides, so the order matters where a case fits several rows. Compare
  // the two cases of regular, wide and dissimilar beats: with frequent set row 16 gives 0, without
  // it row 17 gives 4.
  const Case cases[] = {
      {{.similar = true, .regular = true, .narrow = true}, 0},                        // 1
      {{.dissimilar = true, .premature = true, .wide = true, .several = true}, 1},    // 2
      {{.similar = true, .premature = true, .narrow = true}, 3},                      // 3
      {{.regular = true, .narrow = true}, 0},                                         // 4
      {{.similar = true, .regular = true}, 0},                                        // 5
      {{.premature = true, .wide = true, .several = true}, 1},                        // 6
      {{.dissimilar = true, .premature = true, .several = true}, 1},                  // 7
      {{.regular = true}, 0},                                                         // 8
      {{.similar = true}, 0},                                                         // 9
      {{.similar = true, .premature = true, .wide = true}, 3},                        // 10
      {{.dissimilar = true, .premature = true, .narrow = true, .several = true}, 1},  // 11
      {{.similar = true, .premature = true, .wide = true, .several = true}, 3},       // 10 before 12
      {{.dissimilar = true, .wide = true, .several = true}, 1},                       // 13
      {{.similar = true, .wide = true, .several = true}, 0},                          // 14
      {{.dissimilar = true, .regular = true, .several = true}, 0},                    // 15
      {{.dissimilar = true, .regular = true, .wide = true, .frequent = true}, 0},     // 16
      {{.dissimilar = true, .regular = true, .wide = true}, 4},                       // 17
      {{.dissimilar = true, .premature = true, .narrow = true}, 4},                   // 17
      {{.similar = true, .regular = true, .narrow = true, .several = true, .frequent = true}, 0},  // 1 first
      {{.dissimilar = true, .premature = true, .wide = true, .several = true, .frequent = true}, 1},  // 2
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(TBeatClassificator::ruleType(cases[i].f), cases[i].type) << i;
}

TEST(TBeatClassificator, IsolatedBeatByRhythmAndWidth) {
  struct Case {
    const char* name;
    std::vector<BeatSpec> beats;  // the middle one is judged
    std::vector<int> deleted;
    int type;
  };
  const BeatSpec normal{.rr = 0.8, .meanRR = 0.8};
  const BeatSpec quick{.rr = 0.45, .meanRR = 0.8};
  // A beat is type 1 when it is wide, from 0.15 s inclusive, and both it and a neighbour are in
  // rhythm. Quick beats have 0.45 / 0.8 = 0.56 of the mean RR and do not count as in rhythm. A
  // width without a QRS is ignored, and a wide beat that fails the rhythm conditions gives 4.
  const Case cases[] = {
      {"width 0.15", {normal, {.rr = 0.8, .meanRR = 0.8, .width = 0.15}, normal}, {}, 1},
      {"width 0.14", {normal, {.rr = 0.8, .meanRR = 0.8, .width = 0.14}, normal}, {}, 0},
      {"no width", {normal, {.rr = 0.8, .meanRR = 0.8, .width = 0}, normal}, {}, 0},
      {"no QRS", {normal, {.rr = 0.8, .meanRR = 0.8, .polarity = 0, .width = 0.2}, normal}, {}, 0},
      {"beat out of rhythm", {normal, {.rr = 0.7, .meanRR = 0.8, .width = 0.2}, normal}, {}, 4},
      {"RR above 2 s", {normal, {.rr = 2.1, .meanRR = 2.1, .width = 0.2}, normal}, {}, 4},
      {"one neighbour in rhythm", {quick, {.rr = 0.8, .meanRR = 0.8, .width = 0.2}, normal}, {}, 1},
      {"no neighbour in rhythm", {quick, {.rr = 0.8, .meanRR = 0.8, .width = 0.2}, quick}, {}, 4},
      {"no valid previous beat", {normal, {.rr = 0.8, .meanRR = 0.8, .width = 0.2}, normal}, {0}, 4},
  };
  for (const Case& c : cases) {
    Study study;
    for (const BeatSpec& b : c.beats) study.add(b);
    for (int d : c.deleted) study.beats.deleteBeat(d);
    TBeatClusterizer clusterizer(&study.transform, false);
    // begin supplies the list in which the neighbours are looked up; no class store is needed to
    // judge a single beat.
    clusterizer.begin(&study.beats, study.signal(), nullptr);
    TBeat beat;
    study.beats.getBeat(1, beat);
    EXPECT_EQ(clusterizer.classifyIsolatedBeat(beat), c.type) << c.name;
  }
  Study skipping;  // deleted beats are passed over on the way to a valid neighbour
  skipping.add(normal);
  skipping.add({.rr = 0.3, .meanRR = 0.8});
  skipping.add({.rr = 0.8, .meanRR = 0.8, .width = 0.2});
  skipping.add(normal);
  // Beat 1 is deleted, so the search goes back to beat 0. Stopping at beat 1 would leave no valid
  // previous beat, the case that gives 4 in the table above.
  skipping.beats.deleteBeat(1);
  TBeatClusterizer clusterizer(&skipping.transform, false);
  clusterizer.begin(&skipping.beats, skipping.signal(), nullptr);
  TBeat beat;
  skipping.beats.getBeat(2, beat);
  EXPECT_EQ(clusterizer.classifyIsolatedBeat(beat), 1);
}

TEST(TBeatClusterizer, OneClassPerClusterWithProgress) {
  Study study;
  study.add({.time = 1.0, .rr = 0, .meanRR = 0});
  // The first seven intervals are 0.15 s apart, more than the 0.1 s allowed within a cluster, and
  // so give seven classes. The two extra 1.0 values are beats 8 and 9: beat 8 joins beat 5, and
  // beat 9 is deleted below.
  const double rrs[] = {0.4, 0.55, 0.7, 0.85, 1.0, 1.15, 1.3, 1.0, 1.0};
  double t = 1.0;
  for (double rr : rrs) study.add({.time = t += 2, .rr = rr, .meanRR = rr});
  study.beats.deleteBeat(9);
  study.classify();

  EXPECT_EQ(study.readsAfterClassify, study.beats.getCount() + 1)
      << "each record once, and beat 0 for its class";
  // One report per finished class, cut to whole percent: 2 of 7 is 28.57 and appears as 28.
  EXPECT_EQ(study.progress.percents("classes"), (std::vector<double>{14, 28, 42, 57, 71, 85, 100}));
  EXPECT_EQ(study.progress.percents("merge"), std::vector<double>{});
  // Beat 0 has no RR interval, so it goes to the unclassified class with id 0 and no cluster is
  // opened for it.
  EXPECT_EQ(study.classOf(0), 0);
  EXPECT_EQ(study.store.getUnclassifiedClass()->getMembers(), std::vector<int>{0});
  EXPECT_EQ(study.classOf(9), -1) << "a deleted beat stays deleted";
  EXPECT_EQ(study.store.getClassCount(), 7);
  EXPECT_EQ(study.classOf(5), study.classOf(8));
  EXPECT_EQ(study.store.getClass(study.classOf(5))->getMembers(), (std::vector<int>{5, 8}));
  for (TBeatClass* c = study.store.firstClass(); c; c = study.store.nextClass()) EXPECT_GE(c->getType(), 0);
}

TEST(TBeatClusterizer, LabelingProgressEveryTenClasses) {
  Study study;
  double t = 1.0;
  auto beat = [&](double rr) { return study.add({.time = t += 2, .rr = rr, .meanRR = rr}); };
  // Class 1 is the largest, but its RR of 2.5 s is outside normal rhythm, so class 2 serves as the
  // reference. The elements of a braced list are evaluated left to right, which keeps list indexes
  // and times in step.
  study.makeClass(1, {beat(2.5), beat(2.5), beat(2.5)});
  study.makeClass(2, {beat(1.0), beat(1.0)});
  for (int id = 3; id <= 25; ++id) study.makeClass(id, {beat(0.3 + 0.11 * id)});
  study.label();
  // Of 25 classes, those at positions 0, 10 and 20 report: 10 / 25 is 40 and 20 / 25 is 80.
  EXPECT_EQ(study.progress.percents("labeling"), (std::vector<double>{0, 40, 80}));
  EXPECT_EQ(study.store.getClass(2)->getType(), 0) << "the reference";
}

TEST(TBeatClusterizer, WithoutNormalRhythmTheLargestClassIsTheReference) {
  Study study;
  double t = 1.0;
  auto beat = [&](const std::vector<double>& shape) {
    // An RR of 1.8 s keeps both classes out of normal rhythm, so size alone picks the reference,
    // and the wide class gets type 0 despite its shape.
    return study.add({.time = t += 2, .rr = 1.8, .meanRR = 1.8}, shape);
  };
  study.makeClass(4, {beat(wideShape()), beat(wideShape()), beat(wideShape())});
  study.makeClass(2, {beat(narrowShape()), beat(narrowShape())});
  study.label();
  EXPECT_EQ(study.store.getClass(4)->getType(), 0);
  EXPECT_EQ(study.progress.percents("labeling"), std::vector<double>{});
}

TEST(TBeatClusterizer, EqualSizesAreRankedByAscendingId) {
  Study study;
  double t = 1.0;
  auto beat = [&](const std::vector<double>& shape) {
    return study.add({.time = t += 2, .rr = 1.0, .meanRR = 1.0, .width = 0.15}, shape);
  };
  // Both classes have two beats with equal RR and width, so only the id can rank them. Class 3
  // becomes the reference although it was created second, and class 5 is judged against it.
  study.makeClass(5, {beat(wideShape()), beat(wideShape())});
  study.makeClass(3, {beat(narrowShape()), beat(narrowShape())});
  study.label();
  EXPECT_EQ(study.store.getClass(3)->getType(), 0);
  EXPECT_EQ(study.store.getClass(5)->getType(), 1);
}

TEST(TBeatClusterizer, AClassLikeAnEarlierOneTakesItsType) {
  Study study;
  double t = 1.0;
  auto beat = [&](double rr, const std::vector<double>& shape, double width) {
    return study.add({.time = t += 2, .rr = rr, .meanRR = 0.8, .width = width}, shape);
  };
  study.makeClass(
      1, {beat(0.8, narrowShape(), 0.08), beat(0.8, narrowShape(), 0.08), beat(0.8, narrowShape(), 0.08)});
  study.makeClass(2, {beat(0.5, wideShape(), 0.16), beat(0.5, wideShape(), 0.16)});
  // Premature at 0.55 / 0.8 = 0.69, but with a single beat. It has the shape of class 2 and lies
  // 0.05 s from it in RR, so it takes over type 1. The subtype stays empty because only classes
  // left at type 4 get one.
  study.makeClass(3, {beat(0.55, wideShape(), 0.16)});
  study.label();
  EXPECT_EQ(study.store.getClass(1)->getType(), 0);
  EXPECT_EQ(study.store.getClass(2)->getType(), 1);
  EXPECT_EQ(study.store.getClass(3)->getType(), 1) << "alone it would stay type 4";
  EXPECT_EQ(study.store.getClass(3)->getSubtype(), "");
}

TEST(TBeatClusterizer, ClassesLeftAtType4GetAnRRSubtype) {
  struct Case {
    double rr;
    double meanRR;
    const char* subtype;
  };
  // The subtype follows RR over mean RR: 0.85 is still normal and 0.84 premature, while 2.4 / 2.0
  // = 1.2 is normal and 2.6 / 2.0 = 1.3 compensatory. Without any RR the result is undetermined.
  const Case cases[] = {
      {2.5, 2.5, "RR normal"},        {0.85, 1.0, "RR normal"}, {0.84, 1.0, "RR prematuro"},
      {2.6, 2.0, "RR compensatorio"}, {2.4, 2.0, "RR normal"},  {0.0, 0.0, "RR indeterminado"},
  };
  for (const Case& c : cases) {
    Study study;
    study.makeClass(1, {study.add({.time = 1.0, .rr = 1.0, .meanRR = 1.0}),
                        study.add({.time = 3.0, .rr = 1.0, .meanRR = 1.0})});
    study.makeClass(2, {study.add({.time = 5.0, .rr = c.rr, .meanRR = c.meanRR, .polarity = 0})});
    // The deleted beats bring the list to 103 records, so the one beat of class 2 is about 1% of
    // them. Share matters because a class that counts as frequent can end at type 0 instead of 4,
    // as the rule table shows.
    for (int i = 0; i < 100; ++i) study.beats.deleteBeat(study.add({.time = 7.0 + i}));
    study.label();
    const TBeatClass* c2 = study.store.getClass(2);
    EXPECT_EQ(c2->getType(), 4) << c.rr;
    EXPECT_EQ(c2->getSubtype(), c.subtype) << c.rr;
    EXPECT_EQ(c2->getLabel(), std::string("Otro/") + c.subtype);
    // The subtype labels are registered together: ids 5 and 8 exist in every case, whichever
    // subtype the class received.
    EXPECT_EQ(*study.store.getLabel(5), "Otro/RR indeterminado");
    EXPECT_EQ(*study.store.getLabel(8), "Otro/RR normal");
  }
}

TEST(TBeatClusterizer, RecordingWithoutRRLeavesEveryBeatUnclassified) {
  Study study;
  for (int i = 0; i < 4; ++i) study.add({.time = 1.0 + i, .rr = 0, .meanRR = 0});
  study.classify();
  EXPECT_EQ(study.store.getClassCount(), 0);
  EXPECT_EQ(study.store.getUnclassifiedClass()->getMemberCount(), 4);
  EXPECT_EQ(study.store.getLabel(5), nullptr) << "no labelling, no subtypes";
  for (const char* stage : {"classes", "merge", "labeling"})
    EXPECT_TRUE(study.progress.percents(stage).empty());
  // Sorting reports before each beat, 100 * i / 4, so the last value is 75 and not 100.
  EXPECT_EQ(study.progress.percents("sorting"), (std::vector<double>{0, 25, 50, 75}));
}

TEST(TBeatClusterizer, OnlineModeGivesEachBeatItsClassAtOnce) {
  Study study;
  for (int i = 0; i < 3; ++i) study.add({.time = 1.0 + i});
  // With true the clusterizer works online: a beat gets its class during the call, without waiting
  // for classifyAll or end.
  TBeatClusterizer clusterizer(&study.transform, true);
  clusterizer.setClassification(&study.store);
  clusterizer.begin(&study.beats, study.signal(), nullptr);
  TBeat beat;
  study.beats.getBeat(1, beat);
  clusterizer.classifyBeat(beat);
  EXPECT_EQ(study.classOf(1), 1);
  EXPECT_EQ(study.store.getClass(1)->getMembers(), std::vector<int>{1});
  study.beats.getBeat(2, beat);
  clusterizer.beatDetected(nullptr, &beat);
  EXPECT_EQ(study.store.getClass(1)->getMemberCount(), 2);
  study.beats.deleteBeat(0);
  // Read again after the deletion, so that the copy passed on shows the beat as deleted and it is
  // filed in the deleted class.
  study.beats.getBeat(0, beat);
  clusterizer.beatDetected(nullptr, &beat);
  EXPECT_EQ(study.store.getDeletedClass()->getMembers(), std::vector<int>{0});
  clusterizer.end();
  // end must not add the members a second time; it only labels the class that already exists.
  EXPECT_EQ(study.store.getClass(1)->getMemberCount(), 2);
  EXPECT_EQ(study.store.getClass(1)->getType(), 0);
}

// A study as a test leaves it: every 10th beat wide and premature, followed by a
// compensatory pause; samples, beats and classes in the study's three files.
class StoredStudy {
 public:
  static constexpr int rate = 250;

  StoredStudy(int leads, int beatCount)
      : samples((dir / "1.ecg").string(), leads, rate, 4096, FileMode::create),
        beats(&samples, (dir / "1.beats").string(), FileMode::create) {
    useStartupLabels();
    std::vector<double> times;
    double t = 0.6;
    for (int k = 0; k < beatCount; ++k) {
      times.push_back(t);
      // The interval before a wide beat is 0.52 s and the one after it 1.08 s. Together they make
      // 1.6 s, two normal intervals, so the underlying rhythm is not shifted.
      t += wide(k) ? 1.08 : wide(k + 1) ? 0.52 : 0.8;
    }
    // Ends inside a partial block: the last beats lie beyond the last whole block.
    const int frames = static_cast<int>((t + 0.3) * rate);
    std::vector<std::vector<short>> data(leads, std::vector<short>(frames));
    for (int c = 0; c < leads; ++c) {
      // Each lead is 0.15 weaker than the one before. With 13 leads the gain turns negative from
      // lead 7 on, 1 - 1.05 = -0.05, which inverts the waves there.
      const double gain = 1.0 - 0.15 * c;
      for (int i = 0; i < frames; ++i) {
        double mv = 0;
        // The waves of neighbouring beats overlap, so all beats are summed; wave returns 0 for
        // those too far away.
        for (int k = 0; k < beatCount; ++k) mv += gain * wave(k, static_cast<double>(i) / rate - times[k]);
        data[c][i] = static_cast<short>(mv * 256);
      }
    }
    std::vector<const short*> lanes;
    for (const auto& lane : data) lanes.push_back(lane.data());
    samples.appendChannels(lanes.data(), frames);

    std::vector<double> rrs;
    for (int k = 0; k < beatCount; ++k) {
      TBeat beat(k, &samples);
      beat.time = times[k] - 0.1;
      beat.duration = 0.5;
      const double rr = k == 0 ? 0.0 : times[k] - times[k - 1];
      double mean = 0;
      // Averages up to 8 earlier intervals. The size is checked first because size() - 8 is
      // unsigned and would wrap around for a short list.
      for (size_t j = rrs.size() > 8 ? rrs.size() - 8 : 0; j < rrs.size(); ++j)
        mean += rrs[j] / std::min<size_t>(rrs.size(), 8);
      beat.setGlobalValue(TBeat::rrInterval, rr);
      beat.setGlobalValue(TBeat::meanRR, mean);
      beat.setGlobalValue(TBeat::heartRate, mean > 0 ? 60 / mean : 0);
      // Added after the mean was taken, so a beat is compared with its predecessors only. Beat 9
      // has 0.52 / 0.8 = 0.65 of the mean, and beat 1 has a mean of 0 because no interval precedes
      // it.
      if (k > 0) rrs.push_back(rr);
      for (int c = 0; c < leads; ++c) {
        beat.setMeasure(c, TBeat::fiducialTime, times[k]);
        beat.setMeasure(c, TBeat::qrsPolarity, wide(k) ? -1 : 1);
        beat.setMeasure(c, TBeat::qrsWidth, wide(k) ? 0.16 : 0.08);
      }
      beats.addBeat(beat);
    }
  }

  // Beats 9, 19, 29 and so on; 130 beats contain 13 of them.
  static bool wide(int k) { return k % 10 == 9; }

  // The classification as the shell runs it after a test.
  void classify(TBeatClassification& store) {
    TECGWaveletTransform<short> transform(&samples);
    TBeatClusterizer clusterizer(&transform, false);
    clusterizer.setClassification(&store);
    clusterizer.begin(&beats, &samples, nullptr);
    clusterizer.classifyAll();
    clusterizer.end();
  }
  std::string classPath() const { return (dir / "1.class").string(); }

  TempDir dir;
  TRawFileSignal<short> samples;
  TRawFileBeatList beats;

 private:
  // mV of beat k's waves at dt seconds from its fiducial point.
  static double wave(int k, double dt) {
    // At these limits the nearest bumps have faded to far less than one sample unit, so cutting
    // them off leaves no step in the signal.
    if (dt < -0.3 || dt > 0.6) return 0;
    // A bell curve of height 1 centred at `at`, with `width` as its standard deviation in seconds.
    auto g = [&](double at, double width) { return std::exp(-(dt - at) * (dt - at) / (2 * width * width)); };
    if (wide(k)) return -1.2 * g(0, 0.035) + 0.4 * g(0.3, 0.06);
    return 0.15 * g(-0.18, 0.03) - 0.1 * g(-0.025, 0.008) + 1.0 * g(0, 0.01) - 0.2 * g(0.025, 0.008) +
           0.3 * g(0.28, 0.05);
  }
};

TEST(StoredClassification, WidePrematureBeatsFormAVentricularClass) {
  // Three leads and thirteen leads go through different matching rules, all present leads against
  // the best one, so both are run.
  for (const int leads : {3, 13}) {
    StoredStudy study(leads, 130);
    TRawFileBeatClassification store(&study.samples, &study.beats, study.classPath(), FileMode::create);
    study.classify(store);
    EXPECT_EQ(store.getUnclassifiedClass()->getMembers(), std::vector<int>{0}) << leads;

    std::set<int> wideClasses;
    std::map<int, int> sizes;
    for (int k = 0; k < study.beats.getCount(); ++k) {
      TBeat beat;
      study.beats.getBeat(k, beat);
      if (k == 0) {
        EXPECT_EQ(beat.classId, 0);
        continue;
      }
      ASSERT_NE(store.getClass(beat.classId), nullptr) << k;
      ++sizes[beat.classId];
      // The wide beats must all land in one class, checked after the loop. The narrow ones may
      // spread over several classes as long as each of these has type 0.
      if (StoredStudy::wide(k))
        wideClasses.insert(beat.classId);
      else
        EXPECT_EQ(store.getClass(beat.classId)->getType(), 0)
            << "beat " << k << " with " << leads << " leads";
    }
    ASSERT_EQ(wideClasses.size(), 1u) << leads;
    const int ventricular = *wideClasses.begin();
    EXPECT_EQ(store.getClass(ventricular)->getType(), 1) << leads;
    EXPECT_EQ(sizes[ventricular], 13) << leads;
    const auto dominant =
        std::max_element(sizes.begin(), sizes.end(), [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_EQ(store.getClass(dominant->first)->getType(), 0);
    // More than 52 of the 116 classified narrow beats have to share one class.
    EXPECT_GT(dominant->second, 4 * sizes[ventricular]) << leads;

    store.save();  // the labels, as closing the study writes them
    std::ifstream in(study.classPath(), std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    auto intAt = [&](size_t at) {
      // Assembles a little-endian int. The top byte is cast to unsigned before the shift because
      // values from 128 up would not fit in a signed int.
      return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                  static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    std::vector<int> ids;
    // Steps from record to record. For 3 leads a record takes 92 + 3000 + 60 bytes plus 4 times
    // the int at offset 68, so 3204 bytes when that int is 13. The bound of 72 makes sure this int
    // can still be read.
    for (size_t at = 0; at + 72 <= bytes.size(); at += 92 + 4 * intAt(at + 68) + 8 * leads * 125 + 20 * leads)
      ids.push_back(intAt(at));
    // The two extra records are the deleted class, -1, and the unclassified class, 0. They come
    // first, and the rest follow by ascending id.
    ASSERT_EQ(ids.size(), static_cast<size_t>(store.getClassCount() + 2));
    EXPECT_EQ(ids[0], -1);
    EXPECT_EQ(ids[1], 0);
    EXPECT_TRUE(std::is_sorted(ids.begin() + 2, ids.end()));

    TRawFileBeatClassification reread(&study.samples, &study.beats, study.classPath(), FileMode::open);
    ASSERT_EQ(reread.getClassCount(), store.getClassCount());
    for (TBeatClass* c = store.firstClass(); c; c = store.nextClass()) {
      const TBeatClass* r = reread.getClass(c->getId());
      ASSERT_TRUE(r);
      EXPECT_EQ(r->getMembers(), c->getMembers());
      EXPECT_EQ(r->getLabel(), c->getLabel());
      // Sums are compared for exact equality, not nearness: the file has to give back the same
      // doubles that were in memory.
      EXPECT_EQ(r->getRRSum(), c->getRRSum());
      EXPECT_EQ(r->getRRDeviationSum(), c->getRRDeviationSum());
      for (int lead = 0; lead < leads; ++lead) {
        EXPECT_EQ(r->getPolaritySum(lead), c->getPolaritySum(lead));
        EXPECT_EQ(r->getQrsWidthSum(lead), c->getQrsWidthSum(lead));
        for (int k = 0; k < 125; ++k) ASSERT_EQ(r->getTemplateSum(lead)[k], c->getTemplateSum(lead)[k]);
      }
    }
  }
}

}  // namespace
