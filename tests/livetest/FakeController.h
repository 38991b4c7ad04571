#pragma once
// An exercise machine that records every operation as a line ("Start", "Update", "Stop",
// "speed 5.5", "incline 2", "workload 100") and answers as told.
#include <string>
#include <vector>

#include "TErgoController.h"

class FakeController : public TErgoController {
 public:
  bool Check() override { return true; }
  bool Start() override { return answer("Start"); }
  bool Stop() override { return answer("Stop"); }
  bool Update() override { return answer("Update"); }
  bool SetParam(const char* name, double value) override;

  std::vector<std::string> calls;
  std::string failing;  // the operation (or parameter name) that answers false

 private:
  bool answer(const std::string& call);
};
