/*
 * Picks the queue for a print; a default that names() does not list is dropped, leaving an empty
 * result.
 */
#include "PrintQueues.h"

#include <algorithm>

std::string PrintQueues::destination(const std::string& chosenLast) const {
  const std::vector<std::string> known = names();
  if (!chosenLast.empty() && std::ranges::find(known, chosenLast) != known.end()) return chosenLast;
  const std::string fallback = defaultName();
  return std::ranges::find(known, fallback) != known.end() ? fallback : std::string();
}
