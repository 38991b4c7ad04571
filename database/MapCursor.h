#pragma once
// Internal to the database: a walk over the keys of an ordered map that survives
// insertions and removals, since it remembers the last key given.
#include <iterator>
#include <optional>
#include <string>

// The key after the cursor (the first key when the cursor is unset), or nullopt at the
// end; the cursor then stands on the key given, or on the last key.
template <class Map>
std::optional<std::string> advanceCursor(const Map& map, std::optional<std::string>& cursor) {
  auto it = cursor ? map.upper_bound(*cursor) : map.begin();
  if (it == map.end()) {
    if (!map.empty()) cursor = std::prev(map.end())->first;
    return std::nullopt;
  }
  cursor = it->first;
  return it->first;
}
