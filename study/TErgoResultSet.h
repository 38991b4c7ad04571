#pragma once
// A study's named results: the 82 built-in results of a stress test, created empty.
// Callers look results up by name and cast to the class the name implies.
#include <string>

#include "TResultMap.h"

class TErgoResultSet {
 public:
  TErgoResultSet();

  TResult* getResult(const std::string& name) const { return results.getResult(name); }
  // Walk of the names in ascending byte order; one cursor per set.
  const char* firstResultName() { return results.firstResultName(); }
  const char* nextResultName() { return results.nextResultName(); }

 private:
  TResultMap results;
};
