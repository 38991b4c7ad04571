/*
 * Converts stage parameters between units through one fixed table and keeps the values in default
 * units. The conversions look names up through parameterOf and unitOf, which throw ErgoError for
 * an unknown parameter or unit; hasUnits scans the table itself and answers false instead.
 */
#include "TErgoProtocolStage.h"

#include <string_view>
#include <vector>

#include "ErgoError.h"
#include "TextCompare.h"

namespace {

constexpr double kmPerMile = 1.609344;

// A value in the default unit times `scale` / `divisor` is the value in this unit.
struct Unit {
  const char* name;
  double scale;
  double divisor;
};

struct Parameter {
  const char* name;
  // Can differ from the name callers pass: a bad unit for "workload" is reported against "watts".
  const char* messageName;  // as the unit error names the parameter
  // getDefaultUnits returns the front entry, and stored values are in that unit, so its scale and
  // divisor must both be 1.
  std::vector<Unit> units;  // the default unit first
};

// A speed of 10 mph is stored as 10 * 1.609344 / 1 = 16.09344 km/h and divides back to 10 on
// reading; 100 watts read as kgm/min gives 100 * 6 / 1 = 600.
const Parameter knownParameters[] = {
    {"speed", "speed", {{"km/h", 1.0, 1.0}, {"mph", 1.0, kmPerMile}}},
    {"incline", "incline", {{"%", 1.0, 1.0}}},
    {"workload", "watts", {{"watts", 1.0, 1.0}, {"kgm/min", 6.0, 1.0}}},
};

// Names and units compare without regard to ASCII case.
bool same(std::string_view a, std::string_view b) {
  return text::equalsIgnoringCase(a, b);
}

// `operation` is the public method's name and serves only to build the error text.
const Parameter& parameterOf(const std::string& name, const char* operation) {
  for (const Parameter& parameter : knownParameters)
    if (same(name, parameter.name)) return parameter;
  throw ErgoError(std::string("TErgoProtocolStage::") + operation + " : parámetro no reconocido");
}

const Unit& unitOf(const std::string& name, const std::string& units, const char* operation) {
  const Parameter& parameter = parameterOf(name, operation);
  for (const Unit& unit : parameter.units)
    if (same(units, unit.name)) return unit;
  throw ErgoError(std::string("TErgoProtocolStage::") + operation +
                  " : unidad no reconocida para el parámetro '" + parameter.messageName + "'");
}

}  // namespace

double TErgoProtocolStage::getParameter(const std::string& name, const std::string& units) const {
  auto it = parameters.find(name);
  // Returns before the units are looked up, so a parameter the stage does not hold gives 0 even
  // with an unknown unit, where a held one would throw.
  if (it == parameters.end()) return 0.0;
  return convertFromDefaultUnits(name, it->second, units);
}

void TErgoProtocolStage::setParameter(const std::string& name, double value, const std::string& units) {
  double& stored = parameters[name];
  stored = convertToDefaultUnits(name, value, units);
}

std::string TErgoProtocolStage::getDefaultUnits(const std::string& name) {
  return parameterOf(name, "getDefaultUnits").units.front().name;
}

bool TErgoProtocolStage::hasUnits(const std::string& name, const std::string& units) {
  for (const Parameter& parameter : knownParameters)
    if (same(name, parameter.name))
      for (const Unit& unit : parameter.units)
        if (same(units, unit.name)) return true;
  return false;
}

double TErgoProtocolStage::convertFromDefaultUnits(const std::string& name, double value,
                                                   const std::string& units) {
  const Unit& unit = unitOf(name, units, "convertFromDefaultUnits");
  return value * unit.scale / unit.divisor;
}

double TErgoProtocolStage::convertToDefaultUnits(const std::string& name, double value,
                                                 const std::string& units) {
  const Unit& unit = unitOf(name, units, "convertToDefaultUnits");
  return value * unit.divisor / unit.scale;
}
