/*
 * Checks the splitting of a number into mantissa and power of ten, the rounding of steps up to
 * round values, for plain numbers and for seconds, and the writing of numbers by a digit pattern.
 */
#include <gtest/gtest.h>

#include "NumberSteps.h"

namespace {

TEST(NumberStepsTest, SplitsIntoMantissaAndDecimalExponent) {
  struct Case {
    double x, mantissa;
    int exponent;
  };
  // The mantissa keeps the sign and its size runs from 1 to below 10, so 0.999 splits into 9.99
  // and -1. Zero has no such form and gives 0 and 0.
  for (const Case& c : {Case{250, 2.5, 2}, Case{-0.05, -5, -2}, Case{0, 0, 0}, Case{7, 7, 0}, Case{10, 1, 1},
                        Case{1, 1, 0}, Case{0.999, 9.99, -1}, Case{-1234.5, -1.2345, 3}}) {
    const MantissaExponent split = splitMantissaExponent(c.x);
    EXPECT_NEAR(split.mantissa, c.mantissa, 1e-9) << c.x;
    EXPECT_EQ(split.exponent, c.exponent) << c.x;
  }
}

TEST(NumberStepsTest, ValueStepsAreTwoFiveOrTenTimesAPowerOfTen) {
  struct Case {
    double s, step;
  };
  // 2 and 5 stay as they are, but 1.0 goes up to 2.
  for (const Case& c : {Case{7, 10}, Case{1.5, 2}, Case{0.03, 0.05}, Case{2, 2}, Case{5, 5}, Case{0.3, 0.5},
                        Case{1.0, 2}, Case{5.01, 10}, Case{120, 200}})
    EXPECT_NEAR(roundUpToNiceStep(c.s), c.step, 1e-12) << c.s;
}

TEST(NumberStepsTest, TimeStepsClimbTheLadderAndStopAtAnHour) {
  struct Case {
    double seconds, step;
  };
  // A value equal to a step keeps it; 90000 s is held at 3600.
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{1.01, 5}, Case{148, 300}, Case{300, 300},
                        Case{1800, 1800}, Case{1800.5, 3600}, Case{90000, 3600}})
    EXPECT_EQ(timeStepSeconds(c.seconds), c.step) << c.seconds;
}

TEST(NumberStepsTest, FormatsByDigitPattern) {
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  };
  // Halves round away from zero, -2.25 to -2.3, and -0.04 loses its sign with its digits.
  for (const Case& c :
       {Case{"0.0", 0.5, "0.5"}, Case{"0.0", 1, "1.0"}, Case{"0.0", -2.25, "-2.3"}, Case{"0.0", -0.04, "0.0"},
        Case{"0", 120, "120"}, Case{"0", 79.5, "80"}, Case{"0.00", 3.14159, "3.14"},
        Case{"#,##0", 12345.6, "12,346"}, Case{"0.##", 2.5, "2.5"}, Case{"0.##", 2, "2"}, Case{"0", 0, "0"},
        Case{"00", 7, "07"}})
    EXPECT_EQ(formatFloat(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
}

}  // namespace
