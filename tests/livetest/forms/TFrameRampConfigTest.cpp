#include "TFrameRampConfig.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>

#include <memory>

#include "FormChild.h"
#include "ProtocolFormsFixture.h"

namespace {

class RampConfigTest : public ProtocolFormsFixture {
 protected:
  void SetUp() override {
    ProtocolFormsFixture::SetUp();
    ramp = std::make_unique<TFrameRampConfig>();
  }
  void TearDown() override {
    ramp.reset();
    ProtocolFormsFixture::TearDown();
  }

  QString text(const char* name) { return child<QLineEdit>(*ramp, name)->text(); }
  int position(const char* name) { return child<QSpinBox>(*ramp, name)->value(); }

  std::unique_ptr<TFrameRampConfig> ramp;
};

// Age 40, or no age: VO2 max 42.18, walking from 3 to 6 km/h,
// final incline 15.8 %, ten minutes; numbers with the workstation's decimal comma.
TEST_F(RampConfigTest, DefaultsFollowThePatientsAge) {
  struct Case {
    std::optional<int> age;
    QString vo2, finalIncline;
  };
  const Case cases[] = {{40, "42,18", "15,8"},
                        {std::nullopt, "42,18", "15,8"},
                        {70, "23,86", "5,7"},
                        {20, "54,39", "22,6"},
                        {90, "11,65", "0,0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age.value_or(-1));
    ramp->setPatientAge(c.age);
    child<QRadioButton>(*ramp, "rbJogging")->setChecked(true);
    child<QLineEdit>(*ramp, "edRSpeedRec")->setText("2");
    ramp->setDefaults();
    EXPECT_EQ(text("edRVO2MaxExp"), c.vo2);
    EXPECT_EQ(text("edRVO2MaxDef"), c.vo2);
    EXPECT_EQ(text("edRInclineEnd"), c.finalIncline);
    EXPECT_EQ(text("edRSpeedInit"), "3,0");
    EXPECT_EQ(text("edRSpeedEnd"), "6,0");
    EXPECT_EQ(text("edRSpeedRec"), "0,0");
    EXPECT_EQ(text("edRInclineInit"), "0,0");
    EXPECT_EQ(position("udSpeedEnd"), 60);
    EXPECT_EQ(ramp->exerciseType(), ExerciseType::walking);
    EXPECT_EQ(child<QTimeEdit>(*ramp, "dtpTestLapse")->time(), QTime(0, 10, 0));
  }
  ramp->setPatientAge(std::nullopt);
  ramp->setDefaults();
  EXPECT_EQ(text("edRVO2MaxExp"), "42,18");

  const RampPlan plan = ramp->plan();
  EXPECT_EQ(plan.testSeconds, 600);
  EXPECT_FLOAT_EQ(plan.speedInit, 3);
  EXPECT_FLOAT_EQ(plan.speedEnd, 6);
  EXPECT_FLOAT_EQ(plan.inclineEnd, 15.8f);
  EXPECT_EQ(plan.eventMinutes, 3);
}

// The final incline and the desired VO2 follow each other; edits and up-downs mirror.
TEST_F(RampConfigTest, EditsUpDownsAndVO2FollowEachOther) {
  ramp->setDefaults();
  // Jogging: 8.0 and 12.0 km/h, the final incline kept, the desired VO2 raised.
  child<QRadioButton>(*ramp, "rbJogging")->click();
  EXPECT_EQ(text("edRSpeedInit"), "8,0");
  EXPECT_EQ(text("edRSpeedEnd"), "12,0");
  EXPECT_EQ(text("edRInclineEnd"), "15,8");
  EXPECT_EQ(text("edRVO2MaxExp"), "72,28");

  // A desired VO2 that needs more than 40 % leaves the final incline at 40.0.
  child<QLineEdit>(*ramp, "edRVO2MaxExp")->setText("130");
  EXPECT_EQ(text("edRInclineEnd"), "40,0");
  EXPECT_EQ(position("UpDown6"), 400);
  child<QLineEdit>(*ramp, "edRVO2MaxExp")->setText("61,79");
  EXPECT_EQ(text("edRInclineEnd"), "10,0");

  // Typing a final speed (comma or point) moves its up-down and recomputes the VO2.
  child<QLineEdit>(*ramp, "edRSpeedEnd")->setText("10.5");
  EXPECT_EQ(position("udSpeedEnd"), 105);
  EXPECT_EQ(text("edRVO2MaxExp"), "54,50");
  child<QLineEdit>(*ramp, "edRInclineInit")->setText("5,7");
  EXPECT_EQ(position("UpDown5"), 57);
  child<QSpinBox>(*ramp, "udSpeedInit")->setValue(41);
  EXPECT_EQ(text("edRSpeedInit"), "4,1");

  // A cleared edit reads "0".
  for (const char* name : {"edRSpeedInit", "edRSpeedEnd", "edRInclineRec"}) {
    child<QLineEdit>(*ramp, name)->setText("");
    EXPECT_EQ(text(name), "0") << name;
  }
  EXPECT_EQ(position("udSpeedInit"), 0);

  child<QSpinBox>(*ramp, "upMakeEvent")->setValue(2);
  EXPECT_EQ(text("edMakeEvent"), "2");
  EXPECT_EQ(ramp->plan().eventMinutes, 2);
  child<QLineEdit>(*ramp, "edMakeEvent")->setText("x");
  EXPECT_EQ(ramp->plan().eventMinutes, 3);
}

}  // namespace
