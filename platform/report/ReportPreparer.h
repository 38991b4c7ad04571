#pragma once
// Internal to the report engine: turns a report's templates into prepared pages.
#include "TfrPreparedPage.h"

#include <memory>
#include <vector>

class TfrReport;

class ReportPreparer {
 public:
  explicit ReportPreparer(TfrReport& report) : report_(report) {}
  std::vector<std::unique_ptr<TfrPreparedPage>> Run();

 private:
  TfrReport& report_;
};
