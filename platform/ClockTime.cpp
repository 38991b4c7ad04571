/*
 * Formats the time of day held in a day value, and stamps the present local time.
 */
#include "ClockTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

std::string formatClockTime(double days) {
  constexpr long long msPerDay = 86'400'000;
  // The remainder follows the rounding, so 0.999999999 wraps to 00:00:00 instead of showing
  // 24:00:00.
  const long long ms = std::llabs(std::llround(days * msPerDay)) % msPerDay;
  const long long seconds = ms / 1000;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::string localTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[16];
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  return stamp;
}
