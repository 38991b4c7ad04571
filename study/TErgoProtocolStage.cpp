#include "TErgoProtocolStage.h"

#include <algorithm>

#include "ErgoError.h"

namespace {

constexpr double kmPerMile = 1.609344;
constexpr double kgmPerMinutePerWatt = 6.0;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names and units compare without regard to ASCII case.
bool same(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

enum class Parameter { speed, incline, workload };

// The parameter the name stands for; throws "<operation> : parámetro no reconocido".
Parameter parameterOf(const std::string& name, const char* operation) {
  if (same(name, "speed")) return Parameter::speed;
  if (same(name, "incline")) return Parameter::incline;
  if (same(name, "workload")) return Parameter::workload;
  throw ErgoError(std::string("TErgoProtocolStage::") + operation + " : parámetro no reconocido");
}

[[noreturn]] void unknownUnit(const char* operation, Parameter parameter) {
  static const char* const names[] = {"speed", "incline", "watts"};
  throw ErgoError(std::string("TErgoProtocolStage::") + operation +
                  " : unidad no reconocida para el parámetro '" + names[static_cast<int>(parameter)] + "'");
}

}  // namespace

double TErgoProtocolStage::getParameter(const std::string& name, const std::string& units) const {
  auto it = parameters.find(name);
  if (it == parameters.end()) return 0.0;
  return convertFromDefaultUnits(name, it->second, units);
}

void TErgoProtocolStage::setParameter(const std::string& name, double value, const std::string& units) {
  double& stored = parameters[name];
  stored = convertToDefaultUnits(name, value, units);
}

std::string TErgoProtocolStage::getDefaultUnits(const std::string& name) {
  switch (parameterOf(name, "getDefaultUnits")) {
    case Parameter::speed: return "km/h";
    case Parameter::incline: return "%";
    case Parameter::workload: break;
  }
  return "watts";
}

double TErgoProtocolStage::convertFromDefaultUnits(const std::string& name, double value,
                                                   const std::string& units) {
  const char* operation = "convertFromDefaultUnits";
  Parameter parameter = parameterOf(name, operation);
  switch (parameter) {
    case Parameter::speed:
      if (same(units, "km/h")) return value;
      if (same(units, "mph")) return value / kmPerMile;
      break;
    case Parameter::incline:
      if (same(units, "%")) return value;
      break;
    case Parameter::workload:
      if (same(units, "watts")) return value;
      if (same(units, "kgm/min")) return value * kgmPerMinutePerWatt;
      break;
  }
  unknownUnit(operation, parameter);
}

double TErgoProtocolStage::convertToDefaultUnits(const std::string& name, double value,
                                                 const std::string& units) {
  const char* operation = "convertToDefaultUnits";
  Parameter parameter = parameterOf(name, operation);
  switch (parameter) {
    case Parameter::speed:
      if (same(units, "km/h")) return value;
      if (same(units, "mph")) return value * kmPerMile;
      break;
    case Parameter::incline:
      if (same(units, "%")) return value;
      break;
    case Parameter::workload:
      if (same(units, "watts")) return value;
      if (same(units, "kgm/min")) return value / kgmPerMinutePerWatt;
      break;
  }
  unknownUnit(operation, parameter);
}
