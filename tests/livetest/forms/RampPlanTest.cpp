/*
 * Checks the ramp planner: the oxygen uptake equations and their inverse, the stages built from a
 * plan, and the refusal of unusable inputs. A plan's fields are set first, then buildStages
 * replaces the stages of a TErgoProtocol and returns null, or returns a message and leaves the
 * protocol untouched. Speeds are in km/h, inclines in % and the computed final incline in tenths
 * of %.
 */
#include "RampPlan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TErgoProtocol.h"

namespace {

TEST(RampPlan, AcsmEquationsAndPredictedMaximum) {
  EXPECT_FLOAT_EQ(RampPlan::predictedVO2Max(40), 42.18f);
  EXPECT_FLOAT_EQ(RampPlan::predictedVO2Max(0), 66.6f);
  // Walking: g x s x 0.3015 + s x 1.675 + 3.5; jogging: g x s x 0.15075 + s x 3.35 + 3.5.
  EXPECT_NEAR(RampPlan::oxygenUptake(ExerciseType::walking, 6, 15.8f), 42.13f, 0.01f);
  // 10 x 12 x 0.15075 + 12 x 3.35 + 3.5 = 18.09 + 40.2 + 3.5 = 61.79; the inverse below must
  // return to 100 tenths.
  EXPECT_NEAR(RampPlan::oxygenUptake(ExerciseType::jogging, 12, 10), 61.79f, 0.01f);
  // At speed 0 both speed terms vanish and the resting 3.5 remains, whatever the incline.
  EXPECT_FLOAT_EQ(RampPlan::oxygenUptake(ExerciseType::walking, 0, 20), 3.5f);
  // The final incline that reaches 42.18 walking at 6 km/h: 158 tenths.
  EXPECT_EQ(RampPlan::inclineTenthsFor(ExerciseType::walking, 42.18f, 6), 158);
  EXPECT_EQ(RampPlan::inclineTenthsFor(ExerciseType::jogging, 61.79f, 12), 100);
  // Walking at 6 km/h on the flat already takes 6 x 1.675 + 3.5 = 13.55, so a target of 5 gives a
  // negative incline, which is returned as it is.
  EXPECT_LT(RampPlan::inclineTenthsFor(ExerciseType::walking, 5, 6), 0);
  // No incline can reach a target at speed 0, where the inverse would divide by zero; the result
  // is 0.
  EXPECT_EQ(RampPlan::inclineTenthsFor(ExerciseType::walking, 42.18f, 0), 0);
}

// The defaults of age 40: a rest stage of 60 s, 60 exercise stages of 20 s rising 30/29
// tenths of km/h and 158/29 tenths of % per stage (6.0 km/h and 15.8 % at the thirtieth),
// every ninth printed, and a recovery stage of 300 s at the recovery values.
TEST(RampPlan, BuildsTheStagesOfTheDefaults) {
  RampPlan plan;
  plan.inclineEnd = 15.8f;
  plan.speedRecovery = 1.5f;
  plan.inclineRecovery = 2;
  TErgoProtocol protocol;
  // A stage that must be gone after the build: 62 stages are expected, not 63.
  protocol.insertStage(0)->setComment("antes");
  ASSERT_EQ(plan.buildStages(protocol), nullptr);
  ASSERT_EQ(protocol.getStageCount(), 62);

  const TErgoProtocolStage& first = *protocol.getStage(0);
  EXPECT_EQ(first.getPhase(), 0);
  EXPECT_EQ(first.getDuration(), 60);
  EXPECT_EQ(first.getComment(), "");
  EXPECT_TRUE(first.getPrintStage() && first.getStageVisible());
  EXPECT_EQ(first.getParameter("speed", "km/h"), 0);

  // The divisor is 29 because the first exercise stage runs at the initial values and the
  // thirtieth at the final ones. The remaining thirty go on rising at the same rate, up to about
  // 9.1 km/h at j = 59.
  for (int j = 0; j < 60; ++j) {
    SCOPED_TRACE(j);
    const TErgoProtocolStage& stage = *protocol.getStage(j + 1);
    EXPECT_EQ(stage.getPhase(), 1);
    EXPECT_EQ(stage.getDuration(), 20);
    // Nine stages of 20 s make 3 minutes between printed stages.
    EXPECT_EQ(stage.getPrintStage(), j % 9 == 0);
    EXPECT_EQ(stage.getStageVisible(), j % 9 == 0);
    EXPECT_NEAR(stage.getParameter("speed", "km/h"), 3 + j * 3.0 / 29, 1e-4);
    EXPECT_NEAR(stage.getParameter("incline", "%"), j * 15.8 / 29, 1e-4);
  }
  EXPECT_NEAR(protocol.getStage(30)->getParameter("speed", "km/h"), 6.0, 1e-4);
  EXPECT_NEAR(protocol.getStage(30)->getParameter("incline", "%"), 15.8, 1e-4);

  const TErgoProtocolStage& last = *protocol.getStage(61);
  EXPECT_EQ(last.getPhase(), 2);
  EXPECT_EQ(last.getDuration(), 300);
  EXPECT_TRUE(last.getPrintStage() && last.getStageVisible());
  EXPECT_FLOAT_EQ(last.getParameter("speed", "km/h"), 1.5);
  EXPECT_FLOAT_EQ(last.getParameter("incline", "%"), 2);
}

// Inputs without a sound ramp are refused with their message and leave the stages alone.
TEST(RampPlan, RefusesDegenerateInputs) {
  struct Case {
    const char* what;
    RampPlan plan;
    const char* refusal;  // null: built
  };
  const auto plan = [](int seconds, float from, float to, int eventMinutes) {
    RampPlan p;
    p.testSeconds = seconds;
    p.speedInit = from;
    p.speedEnd = to;
    p.eventMinutes = eventMinutes;
    return p;
  };
  const char* const notAbove = "La velocidad final debe ser mayor que la inicial";
  const char* const noDuration = "La duración de la prueba debe ser mayor que cero";
  const char* const tooShort = "La diferencia de velocidad es demasiado grande para la duración de la prueba";
  const char* const tooFew = "La diferencia de velocidad es demasiado pequeña para la duración de la prueba";
  const char* const noEvents = "El intervalo de eventos debe abarcar al menos una etapa";
  // The ramp has one stage per tenth of km/h. From 0 to 40 in 10 s would need 400 stages of 0.025
  // s; 3 to 3.4 in 600 s gives stages of 150 s, longer than one-minute events, while 3 to 3.2
  // gives 300 s, which five-minute events just cover.
  const Case cases[] = {
      {"equal speeds", plan(600, 6, 6, 3), notAbove},
      {"falling speed", plan(600, 6, 3, 3), notAbove},
      {"no duration", plan(0, 3, 6, 3), noDuration},
      {"stages under a second", plan(10, 0, 40, 3), tooShort},
      {"one stage", plan(600, 3, 3.1f, 3), tooFew},
      {"two stages", plan(600, 3, 3.2f, 5), nullptr},
      {"no events", plan(600, 3, 6, 0), noEvents},
      {"events shorter than a stage", plan(600, 3, 3.4f, 1), noEvents},
      {"one-minute events", plan(600, 3, 6, 1), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TErgoProtocol protocol;
    protocol.insertStage(0)->setComment("antes");
    const char* refusal = c.plan.buildStages(protocol);
    if (!c.refusal) {
      EXPECT_EQ(refusal, nullptr);
      // The smallest ramp accepted has two stages, continued for two more, plus rest and recovery:
      // six.
      EXPECT_GE(protocol.getStageCount(), 6);
      continue;
    }
    ASSERT_NE(refusal, nullptr);
    EXPECT_STREQ(refusal, c.refusal);
    // The refusal must come before the protocol is changed, so the earlier stage is still there.
    ASSERT_EQ(protocol.getStageCount(), 1);
    EXPECT_EQ(protocol.getStage(0)->getComment(), "antes");
  }
}

}  // namespace
