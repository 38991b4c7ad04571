/*
 * Turns whole seconds into clock text and progress by integer arithmetic.
 */
#include "SessionTimes.h"

#include <cstdio>

std::string formatMinutes(int seconds) {
  char text[32];
  // 125 seconds give "02:05".
  std::snprintf(text, sizeof text, "%2.2i:%2.2i", seconds / 60, seconds % 60);
  return text;
}

int stageProgress(int elapsed, double duration) {
  const int whole = static_cast<int>(duration);
  return whole > 0 ? elapsed * 100 / whole : 0;
}
