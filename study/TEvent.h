#pragma once
// A stretch of the recording: start and duration in seconds, and a value.
#include "TResult.h"

class TEvent : public TResult {
 public:
  explicit TEvent(std::string description = "", double start = 0.0, double duration = 0.0, double value = 0.0)
      : TResult(eventKind, std::move(description)), start(start), duration(duration), value(value) {}

  double start;
  double duration;
  double value;
};
