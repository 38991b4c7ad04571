// The rate of the beats of the last 10 s: premature beats and runs of fast beats count, a
// lone detection too soon after a beat to be another heartbeat (noise, a pacing spike, the
// same QRS twice) does not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HeartRateWindow.h"

namespace {

// Beats every `rr` s from 0 to 20 s, each followed `after` s later by a second detection
// when `after` > 0.
std::vector<double> regular(double rr, double after = 0.0) {
  std::vector<double> times;
  for (double t = 0.0; t <= 20.0 + 1e-9; t += rr) {
    times.push_back(t);
    if (after > 0.0 && t + after <= 20.0) times.push_back(t + after);
  }
  return times;
}

TEST(HeartRateWindow, CountsTheHeartsBeatsAndNotWhatCannotBeOne) {
  struct Case {
    const char* what;
    std::vector<double> beats;
    double rate;  // at 20 s, over (10, 20]
  };
  std::vector<double> noise = regular(1.0);
  noise.insert(noise.begin() + 16, 15.25);
  std::vector<double> bigeminy;  // 0.5 s and 1.0 s alternate: 80 bpm
  for (double t = 0.5; t <= 20.0; t += 1.5) bigeminy.insert(bigeminy.end(), {t - 0.5, t});
  std::vector<double> premature = regular(1.0);
  premature.insert(premature.begin() + 16, 15.45);
  std::vector<double> salvo = regular(1.0);  // three ventricular beats at 200 bpm, then a pause
  salvo[16] = 15.3;
  salvo.insert(salvo.begin() + 17, {15.6, 15.9});
  std::vector<double> tachycardia;  // 60 bpm, then from 10 s on 200 bpm
  for (double t = 0.0; t < 10.0; t += 1.0) tachycardia.push_back(t);
  for (double t = 10.0; t <= 20.0 + 1e-9; t += 0.3) tachycardia.push_back(t);
  const Case cases[] = {
      {"steady 60 bpm", regular(1.0), 60.0},
      {"a noise spike 0.25 s after a beat", noise, 60.0},
      {"every beat found twice, 0.2 s apart", regular(1.0, 0.2), 60.0},
      {"ventricular bigeminy", bigeminy, 80.0},
      {"a premature beat 0.45 s after a beat", premature, 66.0},
      {"190 bpm at peak exercise", regular(60.0 / 190), 190.0},
      {"a salvo of three beats 0.3 s apart", salvo, 72.0},
      {"a tachycardia starting at 200 bpm", tachycardia, 200.0},
  };
  for (const Case& c : cases) {
    HeartRateWindow window;
    for (double t : c.beats) window.addBeat(t);
    EXPECT_NEAR(window.rateAt(20.0), c.rate, 0.6) << c.what;
  }
}

TEST(HeartRateWindow, AStageShorterThanTheSpanTakesItsOwnBeats) {
  HeartRateWindow window;
  for (double t : regular(0.5)) window.addBeat(t);
  EXPECT_DOUBLE_EQ(window.rateAt(20.0, 17.0), 120.0);  // (17, 20], between its own beats
  EXPECT_EQ(window.rateAt(17.6, 17.3), 0.0);           // one beat: no RR reaches back before it
  EXPECT_EQ(window.rateAt(17.4, 17.1), 0.0);           // no beat
  EXPECT_EQ(window.rateAt(30.0), 0.0);                 // no beat in (20, 30]
}

// Beats every second from 0 to 20 s but none in (gapFrom, gapTo): the beat at gapTo comes
// after noise and opens a new run.
TEST(HeartRateWindow, NoRRCrossesAGapAndMostlyNoiseIsNoRate) {
  struct Case {
    const char* what;
    double gapFrom, gapTo, at;
    double rate;  // over (at - 10, at]
  };
  const Case cases[] = {
      {"3 s of noise between runs", 15, 18, 20, 60.0},
      {"6 s of noise", 12, 18, 20, 0.0},
      {"noise before the window, beats again from 13 s", 8, 13, 20, 60.0},
      {"beats end at 14 s", 14, 21, 20, 0.0},
      {"beats end at 17 s", 17, 21, 20, 60.0},
  };
  for (const Case& c : cases) {
    HeartRateWindow window;
    for (double t = 0; t <= 20; ++t)
      if (t <= c.gapFrom || t >= c.gapTo) window.addBeat(t, t == c.gapTo);
    EXPECT_NEAR(window.rateAt(c.at), c.rate, 1e-9) << c.what;
  }
}

// Bigeminy every second: a ventricular beat 0.30 s after each sinus beat, at the end of the QT
// its pause predicts, is left out, as noise there would be; when the coupling lengthens to 0.36
// s, past that QT, it counts again. The RRs over the beats left out (two heartbeats' span) are
// not learnt as the rhythm's: the QT they would predict would keep the bigeminy out for good.
TEST(HeartRateWindow, ABigeminyLeftOutComesBackWhenItsBeatsComeLater) {
  HeartRateWindow window;
  for (int k = 0; k < 40; ++k) {
    window.addBeat(k);
    window.addBeat(k + (k < 20 ? 0.30 : 0.36));
  }
  window.addBeat(40.0);
  EXPECT_NEAR(window.rateAt(19.9), 60.0, 1e-9);
  EXPECT_NEAR(window.rateAt(40.0), 120.0, 1.0);
}

// Beats every second and places where a beat may hide though they lie in no gap: detections
// the detector rejected, and steep noise no detection marked. Where those that could have been
// beats (none within the QT after a beat, 0.4 s here) outnumber the window's beats, the count
// is unsure; not so for detections rejected where a lead was quiet between the beats (a P or T
// wave seen plainly), while steep noise there still counts.
TEST(HeartRateWindow, MorePlacesWhereBeatsMayHideThanBeatsIsNoRate) {
  // `delays` after each beat from `first` to `last` s.
  const auto after = [](std::initializer_list<double> delays, double first = 10.0, double last = 19.0) {
    std::vector<double> times;
    for (double t = first; t <= last; ++t)
      for (double delay : delays) times.push_back(t + delay);
    return times;
  };
  struct Case {
    const char* what;
    std::vector<double> rejected, steep;
    double rate;         // at 20 s over (10, 20]
    bool quiet = false;  // a lead quiet between every two beats
  };
  std::vector<double> oneMore = after({0.5});
  oneMore.push_back(19.7);
  const Case cases[] = {
      {"rejected, as many as the beats", after({0.5}), {}, 60.0},
      {"rejected, one more than the beats", oneMore, {}, 0.0},
      {"rejected, twice as many, half within the QT", after({0.2, 0.6}), {}, 60.0},
      {"rejected, twice as many, none within the QT", after({0.45, 0.7}), {}, 0.0},
      {"rejected, many, all before the window", after({0.5, 0.6, 0.7}, 0.0, 9.0), {}, 60.0},
      {"steep noise, as many as the beats", {}, after({0.5}), 60.0},
      {"steep noise, one more than the beats", {}, oneMore, 0.0},
      {"steep noise, twice as many, half within the QT", {}, after({0.2, 0.6}), 60.0},
      {"both, each as many as the beats", after({0.5}), after({0.8}), 0.0},
      {"both, the noise at the rejected detections", after({0.5}), after({0.6}), 60.0},
      {"rejected, twice as many, none within the QT, the leads quiet", after({0.45, 0.7}), {}, 60.0, true},
      {"steep noise, one more than the beats, the leads quiet", {}, oneMore, 0.0, true},
  };
  for (const Case& c : cases) {
    HeartRateWindow window;
    for (double t : regular(1.0)) window.addBeat(t, false, c.quiet);
    // Latest first: the detector emits a held detection's rejection late.
    for (auto t = c.rejected.rbegin(); t != c.rejected.rend(); ++t) window.addRejected(*t);
    for (double t : c.steep) window.addSteepNoise(t);
    EXPECT_NEAR(window.rateAt(20.0), c.rate, 1e-9) << c.what;
  }
}

}  // namespace
