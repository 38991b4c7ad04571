/*
 * Checks that numbers are written with a decimal point whatever the C locale is, and that reading
 * takes the number at the start of a text, ignores what follows it and gives no value when there
 * is none.
 */
#include "TextFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <utility>

namespace {

struct FormatCase {
  double value;
  const char* g;
  const char* fixed1;
  const char* fixed2;
};

TEST(TextFormat, FormatsLikePrintfWithADecimalPointInAnyLocale) {
  // A locale with a decimal comma must not change the text.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because a later setlocale call may overwrite the string that the pointer refers to.
  std::string saved = previous ? previous : "C";
  // A setlocale call that fails changes nothing, so the skip leaves no locale to put back.
  if (!std::setlocale(LC_NUMERIC, "es_ES.UTF-8")) GTEST_SKIP() << "the es_ES.UTF-8 locale is not installed";

  // -1.25 is exact in binary, so one decimal is a true tie and goes to the even digit, -1.2.
  const FormatCase cases[] = {
      {0.0, "0", "0.0", "0.00"},
      {2.5, "2.5", "2.5", "2.50"},
      {-1.25, "-1.25", "-1.2", "-1.25"},
      {120.0, "120", "120.0", "120.00"},
      {1234567.0, "1.23457e+06", "1234567.0", "1234567.00"},
      {0.0001, "0.0001", "0.0", "0.00"},
      {0.00001, "1e-05", "0.0", "0.00"},
      {3.14159265, "3.14159", "3.1", "3.14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.g);
    EXPECT_EQ(text::formatG(c.value), c.g);
    EXPECT_EQ(text::formatFixed(c.value, 1), c.fixed1);
    EXPECT_EQ(text::formatFixed(c.value, 2), c.fixed2);
  }
  EXPECT_EQ(text::formatInt(-42), "-42");
  // The checks above go on after a failure, so this line is still reached and later tests get
  // their locale back.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(TextFormat, ReadsLeadingNumbersLikeAtof) {
  EXPECT_EQ(text::parseDouble("2.0"), 2.0);
  EXPECT_EQ(text::parseDouble("  -0.5mV"), -0.5);
  EXPECT_EQ(text::parseDouble("+7"), 7.0);
  EXPECT_EQ(text::parseDouble("abc"), std::nullopt);
  EXPECT_EQ(text::parseDouble(""), std::nullopt);
  EXPECT_EQ(text::parseInt("120"), 120);
  EXPECT_EQ(text::parseInt(" 12x"), 12);
  EXPECT_EQ(text::parseInt("x12"), std::nullopt);
}

TEST(TextFormat, ReadsAStoredDecimalWithACommaOrAPoint) {
  // The first comma or point is the decimal mark, but a mark without a digit is no number.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"2,7", 2.7},          {"2.7", 2.7},       {" -1,5mV", -1.5},   {"+0,25", 0.25},
      {",5", 0.5},           {"1,5e2", 150.0},   {"120", 120.0},      {"2,7 km/h", 2.7},
      {"abc", std::nullopt}, {"", std::nullopt}, {",", std::nullopt},
  };
  for (const auto& [stored, expected] : cases)
    EXPECT_EQ(text::parseStoredDecimal(stored), expected) << stored;
}

}  // namespace
