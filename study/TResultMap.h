#pragma once
// Results by name, names compared byte by byte. The map owns its results; it walks
// its names in ascending byte order with one cursor.
#include <map>
#include <memory>
#include <string>

#include "TResult.h"

class TResultMap {
 public:
  TResultMap() = default;
  TResultMap(const TResultMap&) = delete;
  TResultMap& operator=(const TResultMap&) = delete;

  // Enters the result under the name (replacing any result of that name) and returns it.
  template <class T>
  T* add(const std::string& name, std::unique_ptr<T> result) {
    T* added = result.get();
    results[name] = std::move(result);
    return added;
  }

  // The result with exactly that name, or null. Never inserts.
  TResult* getResult(const std::string& name) const;

  // The smallest name (the cursor then stands after it), or null when the map is empty.
  const char* firstResultName();
  // The name under the cursor, moving on; null once past the last name.
  const char* nextResultName();

 private:
  std::map<std::string, std::unique_ptr<TResult>> results;
  std::map<std::string, std::unique_ptr<TResult>>::const_iterator cursor = results.end();
};
