/*
 * Gathers a block and its two neighbours for a filter, preferring a lock in the source over a
 * copy. The slots 0, 1 and 2 tie each pointer to its lock flag and its copy, so the destructor can
 * release just what was locked.
 */
#include "TFilterWindow.h"

#include "TSignal.h"

template <typename T>
TFilterWindow<T>::TFilterWindow(TSignal* signal, int channel, int block)
    : size(signal->getBlockSize()), signal(signal), channel(channel), block(block) {
  previous = acquire(block - 1, 0);
  current = acquire(block, 1);
  next = acquire(block + 1, 2);
}

template <typename T>
const T* TFilterWindow<T>::acquire(int index, int slot) {
  if (const void* data = signal->lockBlock(channel, index)) {
    locked[slot] = true;
    return static_cast<const T*>(data);
  }
  const long first = static_cast<long>(index) * size;
  // Before the start or past the last sample there is nothing to copy, and null tells the filter
  // so.
  if (index < 0 || first >= signal->getSampleCount()) return nullptr;
  std::vector<double> values(size);
  signal->getSamples(channel, static_cast<int>(first), size, values.data());
  copies[slot].assign(values.begin(), values.end());
  return copies[slot].data();
}

template <typename T>
TFilterWindow<T>::~TFilterWindow() {
  if (locked[0]) signal->unlockBlock(channel, block - 1);
  if (locked[1]) signal->unlockBlock(channel, block);
  if (locked[2]) signal->unlockBlock(channel, block + 1);
}

template struct TFilterWindow<short>;
