#pragma once
// Observer of an acquisition driver, told in the main thread.
#include <string>

class TErgoDriver;

class IErgoDriverObserver {
 public:
  // After each chunk of frames has been appended to the driver's signal.
  virtual void onData(TErgoDriver* driver) = 0;
  // Once, when acquisition ended because the source failed or delivered short.
  virtual void onStop(TErgoDriver* driver) = 0;
  // Once, when acquisition ended by an exception; `text` is the failure message.
  virtual void onError(TErgoDriver* driver, const std::string& text) = 0;

 protected:
  ~IErgoDriverObserver() = default;
};
