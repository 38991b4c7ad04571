#pragma once
// Where the resting-ECG report takes the start of the strip the user is looking at: the
// study window's ECG view implements it.
class EcgStripStart {
 public:
  virtual ~EcgStripStart() = default;
  // Seconds from the recording start at the left edge of the shown strip.
  virtual double getStripStartTime() const = 0;
};
