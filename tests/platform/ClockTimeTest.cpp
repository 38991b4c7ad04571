/*
 * Checks the conversions between seconds and days counted from a start, and the clock text made
 * from the time of day of such a day count.
 */
#include <gtest/gtest.h>

#include "ClockTime.h"

namespace {

TEST(ClockTimeTest, SecondsBecomeDaysFromAStart) {
  EXPECT_DOUBLE_EQ(daysFromSeconds(86400), 1.0);
  EXPECT_DOUBLE_EQ(daysFromSeconds(43200, 2.0), 2.5);
  EXPECT_NEAR(secondsFromDays(daysFromSeconds(1234.5, 0.25), 0.25), 1234.5, 1e-9);
}

TEST(ClockTimeTest, FormatsTheTimeOfDay) {
  struct Case {
    double seconds;
    const char* text;
  };
  // 59.9996 s rounds up and carries into the minute, 86461 s drops its whole day, and minus six
  // hours loses its sign, not wrapping to 18:00:00.
  for (const Case& c :
       {Case{0, "00:00:00"}, Case{59.9996, "00:01:00"}, Case{59.4, "00:00:59"}, Case{1200, "00:20:00"},
        Case{3 * 3600 + 25 * 60 + 7, "03:25:07"}, Case{86400 + 61, "00:01:01"}, Case{-6 * 3600, "06:00:00"}})
    EXPECT_EQ(formatClockTime(daysFromSeconds(c.seconds)), c.text) << c.seconds;
}

}  // namespace
