#include "TFilterWindow.h"

#include "TSignal.h"

template <typename T>
TFilterWindow<T>::TFilterWindow(TSignal* signal, int channel, int block)
    : size(signal->getBlockSize()),
      previous(static_cast<const T*>(signal->lockBlock(channel, block - 1))),
      current(static_cast<const T*>(signal->lockBlock(channel, block))),
      next(static_cast<const T*>(signal->lockBlock(channel, block + 1))),
      signal(signal),
      channel(channel),
      block(block) {}

template <typename T>
TFilterWindow<T>::~TFilterWindow() {
  if (previous) signal->unlockBlock(channel, block - 1);
  if (current) signal->unlockBlock(channel, block);
  if (next) signal->unlockBlock(channel, block + 1);
}

template struct TFilterWindow<short>;
