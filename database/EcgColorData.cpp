/*
 * Turns the "name=value" lines of a colour group into pairs, splitting each at its first '='.
 * Nothing is merged, so a name that is repeated gives several pairs.
 */
#include "EcgColorData.h"

#include "TextFormat.h"

std::vector<std::pair<std::string, long>> colorCodes(const EcgColorData& group) {
  std::vector<std::pair<std::string, long>> codes;
  for (const auto* lines : {&group.colorBase, &group.colorPoint, &group.colorClass})
    for (const std::string& line : *lines) {
      const auto equals = line.find('=');
      if (equals == std::string::npos || equals == 0) continue;
      if (const auto code = text::parseInt(std::string_view(line).substr(equals + 1)))
        codes.emplace_back(line.substr(0, equals), static_cast<long>(*code));
    }
  return codes;
}
