#pragma once
// A ramp protocol: a treadmill protocol whose speed and incline rise in small steps from
// their initial to their final values over the test duration, one stage for every 0.1 km/h
// of speed rise, and then at the same rates for as many stages again. The ACSM walking and
// running equations of oxygen uptake (ml/kg/min) relate the final speed and incline to the
// desired VO2 max. Single precision, as the ramp frame holds its values.
#include <optional>

class TErgoProtocol;

enum class ExerciseType { walking = 0, jogging = 1 };

struct RampPlan {
  int testSeconds = 600;
  float speedInit = 3, speedEnd = 6, speedRecovery = 0;        // km/h
  float inclineInit = 0, inclineEnd = 0, inclineRecovery = 0;  // %
  int eventMinutes = 3;                                        // a printed stage end every so many minutes

  // ACSM oxygen uptake at a speed (km/h) and incline (%).
  static float oxygenUptake(ExerciseType type, float speed, float incline);
  // The incline, in tenths of % rounded to the nearest, at which the speed (km/h) gives the
  // uptake; 0 when the speed is not above 0.
  static int inclineTenthsFor(ExerciseType type, float vo2, float speed);
  // Predicted VO2 max from the age in years: (60 - 0.55 x age) x 1.11.
  static float predictedVO2Max(int age);

  // Replaces the protocol's stages with the ramp: a rest stage of 60 s, the 2n exercise
  // stages and a recovery stage of 300 s at the recovery values, all in km/h and %. Inputs
  // without a sound ramp (final speed not above the initial one, no test duration, stages
  // shorter than a second, fewer than two stages, an event interval shorter than a stage)
  // leave the protocol as it was and give the message id of the refusal; null on success.
  const char* buildStages(TErgoProtocol& protocol) const;

  // The plan that the protocol's 2n exercise stages of d seconds were built from: initial
  // values from the first exercise stage, final ones from the n-th, recovery values from the
  // last recovery stage, all in km/h and % to the nearest tenth; n x d seconds; the spacing
  // of the printed exercise stages in whole minutes, at most 4. Nullopt without exercise
  // stages.
  static std::optional<RampPlan> readBack(const TErgoProtocol& protocol);
  // Jogging from an initial speed of 8.0 km/h on, as the frame's jogging defaults start.
  ExerciseType exerciseType() const;
};
