#pragma once
// Told by a signal after every append, once the data is in place.

class TSignalObserver {
 public:
  virtual ~TSignalObserver() = default;
  virtual void signalUpdated() = 0;
};
