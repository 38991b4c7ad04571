#pragma once
// One value per protocol stage, indexed by stage.
#include <vector>

#include "TResult.h"

class TValueArray : public TResult {
 public:
  explicit TValueArray(std::string description = "") : TResult(valueArrayKind, std::move(description)) {}

  std::vector<double> values;
};
