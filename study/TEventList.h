#pragma once
// Events in the order appended; each carries the list's description.
#include <vector>

#include "TEvent.h"

class TEventList : public TResult {
 public:
  explicit TEventList(std::string description = "") : TResult(eventListKind, std::move(description)) {}

  std::vector<TEvent> events;
};
