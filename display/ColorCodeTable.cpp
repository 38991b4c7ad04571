#include "ColorCodeTable.h"

#include <algorithm>

#include "ColorCode.h"
#include "TextCompare.h"

ColorCodeTable::ColorCodeTable(const std::vector<Entry>& initial) {
  for (const auto& [name, code] : initial) set(name, code);
}

void ColorCodeTable::set(const std::string& name, long code) {
  const auto entry = std::ranges::find_if(
      entries, [&](const auto& line) { return text::equalsIgnoringCase(line.first, name); });
  if (code == -1) {
    if (entry != entries.end()) entries.erase(entry);
  } else if (entry != entries.end()) {
    entry->second = std::to_string(code);
  } else {
    entries.emplace_back(name, std::to_string(code));
  }
}

std::optional<std::string> ColorCodeTable::text(const std::string& name) const {
  const auto entry = std::ranges::find_if(
      entries, [&](const auto& line) { return text::equalsIgnoringCase(line.first, name); });
  if (entry == entries.end()) return std::nullopt;
  return entry->second;
}

std::optional<QColor> ColorCodeTable::color(const std::string& name) const {
  const auto value = text(name);
  QColor color;
  if (!value || !parseColorCode(*value, color)) return std::nullopt;
  return color;
}

QColor ColorCodeTable::visibleColor(const std::string& name, const QColor& background) const {
  const QColor entry = color(name).value_or(background);
  return entry == background ? colorFromCode(0x808080) : entry;
}

std::vector<std::string> ColorCodeTable::lines() const {
  std::vector<std::string> result;
  for (const auto& [name, value] : entries) result.push_back(name + "=" + value);
  return result;
}
