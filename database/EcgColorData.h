#pragma once
// One named colour group of the ECG displays ("COLORS"). Each list holds lines
// "name=value", the value a colour in decimal 0x00BBGGRR form.
#include <string>
#include <utility>
#include <vector>

struct EcgColorData {
  std::string name;
  std::vector<std::string> colorBase;
  std::vector<std::string> colorClass;
  std::vector<std::string> colorPoint;
  bool selected = false;

  friend bool operator==(const EcgColorData&, const EcgColorData&) = default;
};

// The group's colour codes, base, point and class lines in list order, as (name, code);
// lines without a name or whose value is not a whole number are left out.
std::vector<std::pair<std::string, long>> colorCodes(const EcgColorData& group);
