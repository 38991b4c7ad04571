#pragma once
// The colour table of a display control: lines of a name, "=" and the decimal text of a
// 0x00BBGGRR colour, in insertion order, names found without regard to case.
#include <QColor>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class ColorCodeTable {
 public:
  using Entry = std::pair<std::string, long>;

  ColorCodeTable() = default;
  explicit ColorCodeTable(const std::vector<Entry>& entries);

  // -1 removes the entry of that name; any other value sets it, replacing a line of the
  // same name (any case) or adding one.
  void set(const std::string& name, long code);
  // The entry's text; nullopt when there is no such entry.
  std::optional<std::string> text(const std::string& name) const;
  // The entry's colour; nullopt when the entry is missing or not a whole number.
  std::optional<QColor> color(const std::string& name) const;
  // The colour of a label or a faint line drawn over `background`: the entry's colour, or
  // the default grey 0x808080 when the entry is missing, not a number or the background's
  // own colour (a colour group may give the background's colour, which would hide it).
  QColor visibleColor(const std::string& name, const QColor& background) const;
  // The lines "name=value" in table order.
  std::vector<std::string> lines() const;

 private:
  std::vector<std::pair<std::string, std::string>> entries;
};
