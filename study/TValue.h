/*
 * Holds one double that starts at zero, filed under valueKind.
 */
#pragma once
// A single value.
#include "TResult.h"

class TValue : public TResult {
 public:
  explicit TValue(std::string description = "") : TResult(valueKind, std::move(description)) {}

  double value = 0.0;
};
