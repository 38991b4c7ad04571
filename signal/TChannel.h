#pragma once
// One lead of a signal: its index, its owner and its lead name ("I", "aVR", "CM5").
#include <string>

class TSignal;

class TChannel {
 public:
  TChannel(int index, TSignal* signal) : index(index), signal(signal) {}

  const std::string& getName() const { return name; }
  void setName(const std::string& text) { name = text; }
  int getIndex() const { return index; }
  TSignal* getSignal() const { return signal; }

  // Min and max of `span` samples from `from`, spread over `columns` pixel columns and
  // written at mins/maxs[offset + i]. Writes nothing when there are fewer samples than
  // columns. Reads at most about 16 samples per column. With `wrap`, a column reaching
  // the end of the signal continues `span` samples back (sweeping displays).
  void getMinMaxEnvelope(int from, int span, int* mins, int* maxs, int offset, int columns, bool wrap) const;

 private:
  int index;
  TSignal* signal;
  std::string name;
};
