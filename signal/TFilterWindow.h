#pragma once
// The three source blocks around one block, as handed to a block filter: blocks
// b - 1, b and b + 1 of one channel, locked in the source (null where a block holds no
// sample). A block that holds samples but is not lockable in the source (the partial
// last block of a growing file) is read into the window's own zero-padded copy.
// Destroying the window unlocks what it locked.
#include <array>
#include <vector>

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

 private:
  const T* acquire(int index, int slot);

  std::array<bool, 3> locked{};
  std::array<std::vector<T>, 3> copies;
};

extern template struct TFilterWindow<short>;
