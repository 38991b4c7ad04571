#pragma once
// Clock times as days in a double, the time of day in the fraction: the charts' time
// axes take trend times in seconds through this conversion.
#include <string>

constexpr double secondsPerDay = 86400.0;

// A time in seconds from `startDays` as a day value.
constexpr double daysFromSeconds(double seconds, double startDays = 0.0) {
  return seconds / secondsPerDay + startDays;
}
constexpr double secondsFromDays(double days, double startDays = 0.0) {
  return (days - startDays) * secondsPerDay;
}

// "hh:nn:ss" of the time of day: the day value rounded to milliseconds, the time of day
// taken from its magnitude, seconds truncated.
std::string formatClockTime(double days);

// The local date and time now as "yyyymmddhhnnss", the stamp of studies and recordings.
std::string localTimeStamp();
