#pragma once
// The three source blocks around one block, as handed to a block filter: blocks
// b - 1, b and b + 1 of one channel, locked in the source (null where a block does
// not exist). Destroying the window unlocks them.
class TSignal;

template <typename T>
struct TFilterWindow {
  TFilterWindow(TSignal* signal, int channel, int block);
  ~TFilterWindow();
  TFilterWindow(const TFilterWindow&) = delete;
  TFilterWindow& operator=(const TFilterWindow&) = delete;

  int size;  // samples per block
  const T* previous;
  const T* current;
  const T* next;
  TSignal* signal;
  int channel;
  int block;
};

extern template struct TFilterWindow<short>;
