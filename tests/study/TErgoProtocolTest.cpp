/*
 * Pins the rules of exercise stages and of the protocol that holds them in order. A stage converts
 * its parameters between the caller's unit and a default one, and reports unknown names or units
 * by throwing ErgoError. The protocol turns an elapsed time into a stage index and a stage index
 * into a start time, both from the stage durations. Out-of-range indices are not errors: depending
 * on the call they are clamped, ignored or answered with a neutral value, and each of these
 * choices is fixed here.
 */
#include "TErgoProtocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ErgoError.h"

namespace {

// Stage 0 covers 0 to 180 s and stage 1 covers 180 to 300 s; the time and index cases below rely
// on these bounds.
TErgoProtocol twoStages() {
  TErgoProtocol protocol;
  protocol.insertStage(0)->setDuration(180.0);
  protocol.insertStage(1)->setDuration(120.0);
  return protocol;
}

TEST(TErgoProtocolStage, DefaultStageIsThreeMinutesOfRest) {
  TErgoProtocolStage stage;
  EXPECT_EQ(stage.getPhase(), 0);
  EXPECT_EQ(stage.getDuration(), 180.0);
  EXPECT_EQ(stage.getComment(), "");
  EXPECT_EQ(stage.getParameter("speed", "km/h"), 0.0);
}

struct ConversionCase {
  const char* name;
  const char* units;
  double value;         // in `units`
  double defaultValue;  // in the default unit
};

// Names and units match in any letter case. One mph is 1.609344 km/h, so 10 mph gives 16.09344,
// and 6 kgm/min make one watt, so 600 gives 100. Each row is also run backwards from the default
// unit.
TEST(TErgoProtocolStage, ConvertsBetweenUnitsBothWays) {
  const ConversionCase cases[] = {
      {"speed", "km/h", 10.0, 10.0},         {"speed", "mph", 10.0, 16.09344},
      {"speed", "MPH", 1.0, 1.609344},       {"Speed", "KM/H", 16.0, 16.0},
      {"incline", "%", 12.5, 12.5},          {"workload", "watts", 100.0, 100.0},
      {"workload", "kgm/min", 600.0, 100.0}, {"WORKLOAD", "Kgm/Min", 150.0, 25.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.units);
    EXPECT_DOUBLE_EQ(TErgoProtocolStage::convertToDefaultUnits(c.name, c.value, c.units), c.defaultValue);
    EXPECT_DOUBLE_EQ(TErgoProtocolStage::convertFromDefaultUnits(c.name, c.defaultValue, c.units), c.value);
  }
}

// Setting and reading convert in opposite directions, so a speed entered in mph must not drift
// when it is shown again. The comparison allows the last few bits of rounding that a
// multiplication followed by a division can leave.
TEST(TErgoProtocolStage, ValueSetInMilesPerHourReadsBackUnchanged) {
  TErgoProtocolStage stage;
  for (double mph : {0.5, 1.7, 2.5, 3.4, 4.2, 5.0, 6.0, 10.0, 12.3}) {
    stage.setParameter("speed", mph, "mph");
    EXPECT_DOUBLE_EQ(stage.getParameter("speed", "mph"), mph);
  }
  stage.setParameter("speed", 10.0, "mph");
  EXPECT_DOUBLE_EQ(stage.getParameter("speed", "KM/H"), 16.09344);
}

// The full text is compared, so the message also tells which of the two conversions refused the
// input. For an unknown name the text does not mention the unit.
TEST(TErgoProtocolStage, ReportsUnknownNamesAndUnits) {
  struct Case {
    const char* name;
    const char* units;
    const char* to;
    const char* from;
  };
  const Case cases[] = {
      {"speed", "m/s",
       "TErgoProtocolStage::convertToDefaultUnits : unidad no reconocida para el parámetro 'speed'",
       "TErgoProtocolStage::convertFromDefaultUnits : unidad no reconocida para el parámetro 'speed'"},
      {"incline", "deg",
       "TErgoProtocolStage::convertToDefaultUnits : unidad no reconocida para el parámetro 'incline'",
       "TErgoProtocolStage::convertFromDefaultUnits : unidad no reconocida para el parámetro 'incline'"},
      {"workload", "kcal",
       "TErgoProtocolStage::convertToDefaultUnits : unidad no reconocida para el parámetro 'watts'",
       "TErgoProtocolStage::convertFromDefaultUnits : unidad no reconocida para el parámetro 'watts'"},
      {"cadence", "rpm", "TErgoProtocolStage::convertToDefaultUnits : parámetro no reconocido",
       "TErgoProtocolStage::convertFromDefaultUnits : parámetro no reconocido"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TErgoProtocolStage::convertToDefaultUnits(c.name, 1.0, c.units);
      // Reached only when the call did not throw. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "no error";
    } catch (const ErgoError& e) {
      EXPECT_STREQ(e.what(), c.to);
    }
    try {
      TErgoProtocolStage::convertFromDefaultUnits(c.name, 1.0, c.units);
      ADD_FAILURE() << "no error";
    } catch (const ErgoError& e) {
      EXPECT_STREQ(e.what(), c.from);
    }
  }
  EXPECT_EQ(TErgoProtocolStage::getDefaultUnits("Workload"), "watts");
  EXPECT_EQ(TErgoProtocolStage::getDefaultUnits("SPEED"), "km/h");
  EXPECT_EQ(TErgoProtocolStage::getDefaultUnits("incline"), "%");
  try {
    TErgoProtocolStage::getDefaultUnits("cadence");
    ADD_FAILURE() << "no error";
  } catch (const ErgoError& e) {
    EXPECT_STREQ(e.what(), "TErgoProtocolStage::getDefaultUnits : parámetro no reconocido");
  }
}

TEST(TErgoProtocolStage, FailedSetLeavesTheEntryAndAbsentReadIgnoresUnits) {
  TErgoProtocolStage stage;
  EXPECT_THROW(stage.setParameter("incline", 5.0, "deg"), ErgoError);
  EXPECT_EQ(stage.getParameter("incline", "%"), 0.0);
  stage.setParameter("incline", 7.0, "%");
  EXPECT_THROW(stage.setParameter("incline", 5.0, "deg"), ErgoError);
  EXPECT_EQ(stage.getParameter("incline", "%"), 7.0);
  EXPECT_THROW(stage.getParameter("incline", "deg"), ErgoError);
  // Nothing stored under "workload": the unit text is not looked at.
  EXPECT_EQ(stage.getParameter("workload", "furlongs"), 0.0);
  // Map keys are exact: "Incline" is another entry, converted as incline.
  stage.setParameter("Incline", 3.0, "%");
  EXPECT_EQ(stage.getParameter("incline", "%"), 7.0);
  EXPECT_EQ(stage.getParameter("Incline", "%"), 3.0);
}

// Each stage includes its start and excludes its end, so 180.0 already belongs to stage 1 and
// 300.0, the end of the last stage, to none. Negative times, NaN and infinity also give -1, as
// does any time asked of a protocol without stages.
TEST(TErgoProtocol, StageIndexAtTime) {
  const TErgoProtocol protocol = twoStages();
  const struct {
    double time;
    int index;
  } cases[] = {
      {-0.5, -1},
      {0.0, 0},
      {179.999, 0},
      {180.0, 1},
      {299.999, 1},
      {300.0, -1},
      {1e9, -1},
      {std::numeric_limits<double>::quiet_NaN(), -1},
      {std::numeric_limits<double>::infinity(), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(protocol.getStageIndexAt(c.time), c.index);
  }
  EXPECT_EQ(TErgoProtocol().getStageIndexAt(0.0), -1);
  EXPECT_EQ(TErgoProtocol().getStageIndexAt(10.0), -1);
}

// The start is the sum of the durations before the stage. An index outside the protocol gives 0.0,
// the same as stage 0, so a caller has to check the index itself; index 2 gives 0.0 and not the
// 300 s at which the protocol ends.
TEST(TErgoProtocol, StageStartTime) {
  const TErgoProtocol protocol = twoStages();
  const struct {
    int index;
    double start;
  } cases[] = {{-1, 0.0}, {0, 0.0}, {1, 180.0}, {2, 0.0}, {7, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(protocol.getStageStartTime(c.index), c.start);
  }
}

// A negative index is clamped to the first stage, but only if there is one; an index past the end
// gives null. The const overload follows the same rule.
TEST(TErgoProtocol, GetStageOutsideTheProtocolGivesNothing) {
  TErgoProtocol empty;
  EXPECT_EQ(empty.getStage(0), nullptr);
  EXPECT_EQ(empty.getStage(-1), nullptr);
  EXPECT_EQ(empty.getStage(3), nullptr);

  TErgoProtocol protocol = twoStages();
  EXPECT_EQ(protocol.getStage(-4), protocol.getStage(0));
  ASSERT_NE(protocol.getStage(1), nullptr);
  EXPECT_EQ(protocol.getStage(1)->getDuration(), 120.0);
  EXPECT_EQ(protocol.getStage(2), nullptr);
  EXPECT_EQ(std::as_const(protocol).getStage(2), nullptr);
}

// Insertion pulls its index into range, whereas deletion ignores one that is outside it. Inserting
// before an existing stage starts from a copy of that stage; appending starts from a default one
// of 180 s with no comment.
TEST(TErgoProtocol, InsertsClampedAndDeletesInRange) {
  TErgoProtocol protocol = twoStages();
  protocol.getStage(0)->setComment("first");

  TErgoProtocolStage* front = protocol.insertStage(-3);
  EXPECT_EQ(protocol.getStageCount(), 3);
  // The returned stage still holds the stage that moved up.
  EXPECT_EQ(front->getComment(), "first");
  // Editing the new stage must leave its neighbour alone, which shows that the two do not share
  // their contents.
  front->setComment("new");
  EXPECT_EQ(protocol.getStage(1)->getComment(), "first");

  TErgoProtocolStage* back = protocol.insertStage(protocol.getStageCount() + 5);
  EXPECT_EQ(protocol.getStageCount(), 4);
  EXPECT_EQ(back, protocol.getStage(3));
  EXPECT_EQ(back->getDuration(), 180.0);
  EXPECT_EQ(back->getComment(), "");

  // The count is one past the last index, so this is the nearest index that must be ignored.
  protocol.deleteStage(protocol.getStageCount());
  protocol.deleteStage(-1);
  EXPECT_EQ(protocol.getStageCount(), 4);
  protocol.deleteStage(0);
  EXPECT_EQ(protocol.getStage(0)->getComment(), "first");
  EXPECT_EQ(protocol.getStageCount(), 3);
  protocol.clearStages();
  EXPECT_EQ(protocol.getStageCount(), 0);
}

TEST(TErgoProtocol, CountsPhasesAndCopiesDeeply) {
  TErgoProtocol protocol = twoStages();
  protocol.setName("Bruce");
  protocol.getStage(1)->setPhase(1);
  protocol.insertStage(2)->setPhase(2);
  protocol.getStage(1)->setParameter("speed", 2.7, "km/h");
  EXPECT_EQ(protocol.countStagesInPhase(0), 1);
  EXPECT_EQ(protocol.countStagesInPhase(1), 1);
  EXPECT_EQ(protocol.countStagesInPhase(2), 1);
  EXPECT_EQ(protocol.countStagesInPhase(3), 0);

  // Changes to the copy's stage parameters and name must not reach the source.
  TErgoProtocol copy = protocol;
  copy.getStage(1)->setParameter("speed", 4.0, "km/h");
  copy.setName("Copy");
  EXPECT_EQ(protocol.getStage(1)->getParameter("speed", "km/h"), 2.7);
  EXPECT_EQ(protocol.getName(), "Bruce");

  // Assigning a protocol to itself must not clear the stages before they are copied.
  copy = copy;
  EXPECT_EQ(copy.getStageCount(), 3);
}

}  // namespace
