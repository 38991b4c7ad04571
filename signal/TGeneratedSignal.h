#pragma once
// Signal computed on demand from a source signal by a block filter: block b is the
// filter's output over the source's blocks b - 1, b and b + 1, computed when first
// needed and kept in the block cache. It covers every source sample, a partial last
// block included, and recomputes the blocks that the source's growth changes.
// Neither the source nor the filter is owned; both must outlive the signal, which
// leaves the source's observers when destroyed.
#include "TFilter.h"
#include "TSignal.h"

template <typename In, typename Out>
class TGeneratedSignal : public TSignal, public TSignalObserver {
 public:
  TGeneratedSignal(TSignal* source, TFilter<In, Out>* filter);
  ~TGeneratedSignal() override;

  // 0 outside the lockable blocks; a double sample is truncated toward zero.
  int getSample(int channel, int index) override;
  void getSamples(int channel, int first, int count, double* out) override;
  void* loadBlock(int channel, int block) override;
  void freeBlock(void* data) override;
  // Follows the source's sample count; tells nobody.
  void signalUpdated() override;

  TSignal* getSource() const { return source; }

 private:
  TSignal* source;
  TFilter<In, Out>* filter;
};

extern template class TGeneratedSignal<short, short>;
extern template class TGeneratedSignal<short, double>;
