#pragma once
// What a study document stores of a study besides its record: the protocol, the
// risk-factor table and the named results.
#include <vector>

#include "RiskFactorData.h"

class TErgoProtocol;
class TErgoResultSet;

struct StudyDocumentParts {
  TErgoProtocol& protocol;
  std::vector<RiskFactorData>& riskFactors;
  TErgoResultSet& resultSet;
};
