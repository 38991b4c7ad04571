/*
 * Finds results by name and walks the names with a cursor that starts at the end, so
 * nextResultName() gives null until firstResultName() has been called.
 */
#include "TResultMap.h"

TResult* TResultMap::getResult(const std::string& name) const {
  auto it = results.find(name);
  return it == results.end() ? nullptr : it->second.get();
}

const char* TResultMap::firstResultName() {
  cursor = results.begin();
  return nextResultName();
}

const char* TResultMap::nextResultName() {
  if (cursor == results.end()) return nullptr;
  return (cursor++)->first.c_str();
}
