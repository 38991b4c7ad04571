#pragma once
// Internal. A controller without a machine: each operation shows a message box captioned
// "Test Controller" over the window in the foreground and succeeds.
#include "TErgoController.h"

class TTestController : public TErgoController {
 public:
  TTestController();

  bool Check() override;
  bool Start() override;
  bool Stop() override;
  bool Update() override;
  bool SetParam(const char* name, double value) override;
};
