#pragma once
// The message of the ErgoError that an action raises; empty when it raises none.
#include <functional>
#include <string>

#include "ErgoError.h"

inline std::string errorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const ErgoError& error) {
    return error.what();
  }
  return "";
}
