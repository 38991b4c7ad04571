#pragma once
// A named result's common part: its kind code and description. The name is the key
// under which the result sits in a result map.
#include <cstdint>
#include <string>
#include <utility>

class TResult {
 public:
  // Kind codes; the study document stores each kind under its own element name.
  enum : std::int8_t { valueKind = 0, valueArrayKind = 1, eventKind = 2, eventListKind = 3, trendKind = 4 };

  TResult(std::int8_t kind, std::string description) : kind(kind), description(std::move(description)) {}
  virtual ~TResult() = default;

  std::int8_t kind;
  std::string description;
};
