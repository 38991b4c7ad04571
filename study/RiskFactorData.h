#pragma once
// One row of a risk-factor table: the catalogue "RISKFACTORS" and each study's own table.
#include <string>

struct RiskFactorData {
  std::string name;  // message id, shown translated
  int state = -1;    // -1 not answered, 0 present, 1 absent
  std::string comment;

  friend bool operator==(const RiskFactorData&, const RiskFactorData&) = default;
};
