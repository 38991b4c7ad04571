#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ScriptedDetection.h"

namespace {

TEST_F(Prematurity, HeldBeatIsEmittedWhenACompensatoryPauseFollows) {
  build(13);
  for (double t : regular(10)) beat(t);  // RR 0.8 s; last beat at 8.2 s
  beat(8.76, 40.0);                      // weak, in doubt
  beat(9.9);                             // 1.7 s after the last beat: 2.1 RRs
  beat(10.7);
  beat(11.5);
  const auto result = emitted();
  ASSERT_EQ(result.size(), 12u);
  EXPECT_EQ(result[9], std::make_pair(8.2, true));
  EXPECT_EQ(result[10], std::make_pair(8.76, true));
  EXPECT_EQ(result[11], std::make_pair(9.9, true));
  EXPECT_NEAR(detector.emitted[11].getGlobalValue(TBeat::rrInterval), 1.7 - 0.56, 1e-9);
}

TEST_F(Prematurity, HeldBeatIsRejectedWhenItSplitsAnOrdinaryRR) {
  build(13);
  for (double t : regular(10)) beat(t);
  beat(8.76, 40.0);
  beat(9.3);  // 1.1 s after the last beat: 1.375 RRs
  beat(10.1);
  beat(10.9);
  const auto result = emitted();
  ASSERT_EQ(result.size(), 12u);
  EXPECT_EQ(result[10], std::make_pair(8.76, false));
  EXPECT_EQ(detector.emitted[10].classId, -1);
  EXPECT_EQ(result[11], std::make_pair(9.3, true));
  EXPECT_EQ(list->getCount(), 12);
}

TEST_F(Prematurity, InAPrematureBeatsPauseOnlyABeatShapedLikeTheOthersIsKept) {
  // A couplet's second beat, weak, is kept; the same inverted (unlike any beat) is no beat.
  for (const auto& [height, kept] : {std::pair{40.0, true}, std::pair{-40.0, false}}) {
    SCOPED_TRACE(height);
    restart(13);
    // RR 0.55 s, with premature beats (0.35 s) and their pauses (0.8 s) among them.
    double t = 1.0;
    for (double rr : {0.55, 0.55, 0.55, 0.55, 0.35, 0.8, 0.55, 0.35, 0.8, 0.55, 0.55}) beat(t += rr);
    beat(t += 0.35);
    const double second = t += 0.45;
    beat(second, height);
    for (double rr : {0.5, 0.55, 0.55}) beat(t += rr);
    const auto result = emitted();
    const auto at = std::find_if(result.begin(), result.end(),
                                 [&](const auto& b) { return std::abs(b.first - second) < 0.005; });
    EXPECT_EQ(at != result.end() && at->second, kept);
  }
}

// A QRS where the rhythm puts the next beat and a detection before or after it: 0.2 s away, steeper
// and shaped like none (upright in seven leads, inverted in six), where it outranks a weak QRS shaped
// like the beats and both are in doubt; or 0.34 s away, within the QT the rhythm predicts (0.36 s),
// shaped like the beats and less steep (noise shaped like a QRS by the leads' filters), where both
// are sure. They cannot both be heartbeats, and the rhythm keeps the QRS, whichever came first.
TEST_F(Prematurity, AQrsBesideAnotherDetectionIsKeptWhereTheRhythmPlacesIt) {
  struct Case {
    double offset, qrsHeight, otherHeight;
    int otherInvertedFrom, leads;
  };
  for (const Case& c : {Case{-0.2, 40.0, 120.0, 7, 7}, Case{0.2, 40.0, 120.0, 7, 7},
                        Case{-0.34, 200.0, 160.0, 13, 13}, Case{0.34, 200.0, 160.0, 13, 13}}) {
    SCOPED_TRACE(c.offset);
    restart(13);
    for (double t : regular(10)) beat(t);  // RR 0.8 s; last beat at 8.2 s
    const double qrs = 9.0, other = qrs + c.offset;
    spike(other, c.otherHeight, c.otherInvertedFrom);
    spike(qrs, c.qrsHeight);
    for (const double t : {std::min(qrs, other), std::max(qrs, other)})
      for (int lead = 0; lead < c.leads; ++lead)
        detector.give(lead, static_cast<int>(t * 250), t == qrs && lead >= 7 ? 0 : 1);
    processUpTo(std::max(qrs, other) + 0.3);
    for (double t : {9.8, 10.6, 11.4}) beat(t);
    EXPECT_TRUE(emittedAs(qrs, true));
    EXPECT_FALSE(emittedAs(other, true));
  }
}

// The rhythm slows beyond the mean RR's band, so that the mean starts afresh; a weak detection
// 0.3 s after every beat, held in doubt and rejected, must not be what it starts from.
TEST_F(Prematurity, TheMeanRRStartsAfreshFromKeptBeatsOnly) {
  build(13);
  double t = 0.2;
  for (int k = 0; k < 10; ++k) beat(t += 0.8);
  for (int k = 0; k < 16; ++k) {
    beat(t += 1.2);
    beat(t + 0.3, 40.0);
  }
  beat(t += 1.2);
  const TBeat& last = detector.emitted.back();
  ASSERT_TRUE(last.valid);
  EXPECT_NEAR(last.getGlobalValue(TBeat::meanRR), 1.2, 1e-6);
  EXPECT_NEAR(last.getGlobalValue(TBeat::heartRate), 50.0, 1e-3);
}

TEST_F(Prematurity, ANewSignalLearnsItsRhythmAfresh) {
  build(13);
  for (double t : regular(10)) beat(t);
  restart(13);  // stopped, then started on a new signal
  for (double t : regular(3)) beat(t);
  beat(2.9, 40.0);  // weak while the new rhythm is learnt: no beat, and none held in doubt
  beat(3.4);
  beat(4.2);
  beat(5.0);
  for (const auto& [t, valid] : emitted()) EXPECT_NE(t, 2.9) << "held in doubt by the last signal's rhythm";
}

// The QRS changes at once, a third to a quarter as steep and inverted (electrodes moved, a
// bundle-branch block): weak and unlike every morphology kept, its complexes are dropped or kept
// out of the intervals only for a while, then kept and learnt; on two leads with an irregular
// rhythm too, where no regular run keeps them.
TEST_F(Prematurity, AQrsThatChangesAtOnceIsLearnt) {
  struct Case {
    int leads;
    double height;
    double rrs[2];
  };
  for (const Case& c : {Case{13, -60.0, {0.8, 0.8}}, Case{2, -55.0, {0.9, 0.7}}}) {
    SCOPED_TRACE(c.leads);
    restart(c.leads);
    double t = 1.0;
    for (int k = 0; k < 10; ++k) beat(t += c.rrs[k % 2]);
    std::vector<double> changed;
    for (int k = 0; k < 30; ++k) beat(changed.emplace_back(t += c.rrs[k % 2]), c.height);
    // From 8 s after the change on every complex is a beat (the last two are not yet decided).
    const auto kept = [&](double at) {
      return std::any_of(detector.emitted.begin(), detector.emitted.end(),
                         [&](const TBeat& b) { return b.valid && std::abs(b.getMeasure(0, 0) - at) < 0.02; });
    };
    EXPECT_TRUE(std::all_of(changed.begin() + 10, changed.end() - 2, kept));
  }
}

// A beat missed leaves an interval of two RRs; the only detection in it is weak and shaped like no
// QRS (upright in one lead, inverted in the other): noise, which the interval's room does not make a
// beat.
TEST_F(Prematurity, AWeakDetectionShapedLikeNoQrsFillsNoInterval) {
  build(2);
  for (double t : regular(10)) beat(t);  // RR 0.8 s; last beat at 8.2 s
  detection(9.0, 40.0, 1, 2);
  for (double t : {9.8, 10.6, 11.4}) beat(t);
  EXPECT_TRUE(emittedAs(9.0, false));
  EXPECT_TRUE(emittedAs(9.8, true));
}

TEST_F(Prematurity, NoBeatInDoubtIsKeptWithinTheQtOfAnother) {
  build(13);
  for (double t : regular(10)) beat(t);  // RR 0.8 s; last beat at 8.2 s
  // A missed beat's interval holds one beat in doubt: a detection shaped like none 0.3 s after
  // the last beat, within its QT, and far steeper than the weak QRS where the rhythm places it.
  detection(8.5, 130.0, 7, 7);
  beat(9.0, 25.0);
  for (double t : {9.8, 10.6, 11.4}) beat(t);
  EXPECT_TRUE(emittedAs(9.0, true));
  EXPECT_TRUE(emittedAs(8.5, false));
}

// A sinus beat before a premature one, seen by few leads, less steep than usual and not quite of
// the beats' shape (one lead of 13 inverted; in bigeminy two, as noise distorts it), is missed by
// the count of usual RRs: in trigeminy (RRs 0.8, 0.5 and a pause of 1.1 s) its interval is shorter
// than 1.25 pauses, in bigeminy (0.55 and 1.25 s) the usual RR is the pause. Steep in leads quiet
// between beats, it is a QRS.
TEST_F(Prematurity, ASteepQrsInQuietLeadsIsKeptWhereTheUsualRRLeavesNoRoom) {
  const std::vector<std::pair<std::vector<double>, int>> cases = {
      {{0.8, 0.5, 1.1}, 12}, {{1.25, 0.55}, 12}, {{1.25, 0.55}, 11}};
  for (const auto& [rrs, invertedFrom] : cases) {
    SCOPED_TRACE(testing::Message() << rrs.size() << " RRs, inverted from lead " << invertedFrom);
    restart(13);
    double t = 1.0;
    for (int k = 0; k < 12; ++k) beat(t += rrs[k % rrs.size()]);
    // The next sinus beat is missed; the premature one follows it.
    const double sinus = t + rrs[0];
    detection(sinus, 120.0, invertedFrom, 7);
    beat(t = sinus + rrs[1]);
    for (std::size_t k = 0; k < 4; ++k) beat(t += rrs[(k + 2) % rrs.size()]);
    EXPECT_TRUE(keptNear(sinus));
  }
}

// A steeper detection shaped like none (inverted in six leads of thirteen), sure by itself (a T wave
// or noise), beside a weaker QRS where the rhythm puts the next beat. The QRS waits in doubt and the
// detection comes 0.3 s after it, within its QT, or 0.38 s, past it, where the interval from the
// last beat, 1.475 RRs, holds no beat but the sure one; or no lead's detector marked the QRS and
// the detection comes 0.2 s before or after it, off the rhythm, while nothing waits in doubt or a
// weak detection 0.3 s after the last beat does. The rhythm keeps the QRS.
TEST_F(Prematurity, ASureDetectionBesideAQrsDoesNotTakeItsPlace) {
  struct Case {
    bool marked;
    double offset, height;
    bool doubtBefore;
  };
  for (const Case& c :
       {Case{true, 0.3, 150.0, false}, Case{true, 0.38, 150.0, false}, Case{false, -0.2, 200.0, false},
        Case{false, 0.2, 200.0, false}, Case{false, 0.2, 200.0, true}}) {
    SCOPED_TRACE(testing::Message() << c.offset << (c.doubtBefore ? " after a doubt" : ""));
    restart(13);
    for (double t : regular(10)) beat(t);  // RR 0.8 s; last beat at 8.2 s
    if (c.doubtBefore) beat(8.5, 40.0);
    if (c.marked)
      beat(9.0, 80.0);
    else
      spike(9.0, 130.0);
    detection(9.0 + c.offset, c.height, 7, 13);
    for (double t : {9.8, 10.6, 11.4}) beat(t);
    EXPECT_TRUE(keptNear(9.0));
    EXPECT_TRUE(emittedAs(9.0 + c.offset, false));
  }
}

// A salvo of five beats 0.4 s apart, each in doubt (0.6 as steep as the usual QRS and inverted in one
// lead of thirteen) but shaped like the others and like a QRS enough to be searched for: where the
// sinus rhythm has room in the interval, no search splits the run, which is kept whole.
TEST_F(Prematurity, ARegularRunInDoubtIsKeptWholeWhereTheSinusRhythmHasRoom) {
  build(13);
  for (double t : regular(10)) beat(t);  // RR 0.8 s; last beat at 8.2 s
  const std::vector<double> salvo = {8.6, 9.0, 9.4, 9.8, 10.2};
  for (double t : salvo) detection(t, 120.0, 12, 13);
  for (double t : {11.0, 11.8, 12.6, 13.4}) beat(t);
  for (double t : salvo) EXPECT_TRUE(keptNear(t)) << t;
}

}  // namespace
