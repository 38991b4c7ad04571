#pragma once
// Internal to the database: the texts written, byte for byte and in ISO-8859-1, in
// place of a missing "PROTOCOLS", "RISKFACTORS", "ACQTEMPLATES" or "COLORS".
#include <string>

namespace builtin {

const std::string& protocols();
const std::string& riskFactors();
const std::string& acqTemplates();
const std::string& colors();

}  // namespace builtin
