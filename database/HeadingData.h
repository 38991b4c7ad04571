#pragma once
// One institution heading of the reports ("HEADINGS"); the texts are kept as given.
#include <string>

struct HeadingData {
  std::string name;
  std::string department;
  std::string logo;
  std::string sign;
  std::string printSign;
  std::string data0;
  std::string data1;
  std::string selected;

  friend bool operator==(const HeadingData&, const HeadingData&) = default;
};
