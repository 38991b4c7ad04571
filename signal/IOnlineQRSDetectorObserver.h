#pragma once
// Told of every beat the on-line QRS detector emits, in emission order.
class TBeat;
class TOnlineQRSDetector;

class IOnlineQRSDetectorObserver {
 public:
  virtual ~IOnlineQRSDetectorObserver() = default;
  // The beat is valid only during the call.
  virtual void beatDetected(TOnlineQRSDetector* sender, TBeat* beat) = 0;
};
