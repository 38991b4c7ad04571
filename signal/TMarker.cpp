/*
 * Slides the marker window forward and searches it for the next marker.
 */
#include "TMarker.h"

#include <algorithm>

void TMarker::shift(int n) {
  // A shift by the whole window or more moves no entry and clears them all.
  const auto moved = static_cast<std::ptrdiff_t>(std::min<std::size_t>(std::max(n, 0), values.size()));
  std::move(values.begin() + moved, values.end(), values.begin());
  std::fill(values.end() - moved, values.end(), 0);
  offset += n;
}

int TMarker::next(int after, int before) const {
  // Clipping to the window keeps the index below within 0 to 2 * count - 1.
  const long first = std::max(static_cast<long>(after) + 1, static_cast<long>(offset) - count);
  const long last = std::min(static_cast<long>(before), static_cast<long>(offset) + count);
  for (long s = first; s < last; ++s)
    if (values[s + count - offset]) return static_cast<int>(s);
  return before;
}
