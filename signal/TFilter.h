#pragma once
// Abstract block filter of a generated signal: In samples in, Out samples out.
#include "TFilterWindow.h"

template <typename In, typename Out>
class TFilter {
 public:
  virtual ~TFilter() = default;
  // Filters one block of n samples given its neighbours as plain arrays (null: zeros).
  virtual void filterBlock(const In* current, Out* out, const In* previous, const In* next, int n) = 0;
  // Filters the window's current block into window.size outputs.
  virtual void filterArray(TFilterWindow<In>& window, Out* out) = 0;
};
