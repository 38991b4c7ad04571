#pragma once
// Internal. Challenger StressTrak treadmill: the TrackMaster protocol, with only model "1"
// accepted by the link check and no lower speed limit.
#include "TTrackmasterTreadmillController.h"

class TChallengerStressTrakController : public TTrackmasterTreadmillController {
 public:
  explicit TChallengerStressTrakController(const std::string& portName)
      : TTrackmasterTreadmillController(portName, {"1", false}) {}
};
