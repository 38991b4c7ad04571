#pragma once
// A controller of the strideplex library with every operation the engine sends logged, as
// "Start", "Stop", "Update" or "SetParam speed 2.7", each followed by " -> false" when
// the machine reported failure.
#include <string>
#include <vector>

#include "TErgoController.h"

class LoggingController : public TErgoController {
 public:
  // Owns the library's controller and frees it through the library.
  explicit LoggingController(TErgoController* machine);
  ~LoggingController() override;

  bool Check() override { return log("Check", machine->Check()); }
  bool Start() override { return log("Start", machine->Start()); }
  bool Stop() override { return log("Stop", machine->Stop()); }
  bool Update() override { return log("Update", machine->Update()); }
  bool SetParam(const char* name, double value) override;

  std::vector<std::string> commands;

 private:
  bool log(const std::string& command, bool ok);

  TErgoController* machine;
};
