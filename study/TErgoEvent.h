#pragma once
// A marked stretch of a study's recording and whether the report prints it.
#include <string>

class TSignal;

class TErgoEvent {
 public:
  TErgoEvent(int index, TSignal* signal) : index(index), signal(signal) {}

  void setDescription(const std::string& text) { description = text; }

  int index;              // the list's count when the event was created; not renumbered
  TSignal* signal;        // the study's sample signal, borrowed
  double position = 0.0;  // seconds from the recording start
  double duration = 0.0;  // seconds
  std::string description;
  bool showReport = true;
};
