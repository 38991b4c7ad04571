#pragma once
// The samples the ECG strip draws, read once per view and kept until the view changes:
// per shown lead either the min/max envelope of every pixel column with its mean taken
// out (more samples than columns) or the span's samples and their mean (fewer). A
// repaint of the same view reads nothing; a new view reads only its own span, so the
// cost and the memory follow the picture's width, never the recording's length.
#include <vector>

#include "TLinearEcgGeometry.h"

class TLinearEcgTraces {
 public:
  struct Lead {
    int channel = 0;
    int mean = 0;
    std::vector<int> mins, maxs;  // compressed: one per column, mean taken out
    std::vector<int> samples;     // expanded: span + 2 samples from the first, raw
  };

  // Reads again when the signal, its sample count, the span, the picture width or the
  // shown leads differ from the last update.
  void update(const TLinearEcgGeometry& geometry);
  const std::vector<Lead>& leads() const { return current; }
  bool isExpanded() const { return key.expanded; }
  // The reference of any channel, shown or not: the mean of the span's samples (read
  // on first use per view).
  int reference(int channel);
  // Views read since construction (a repaint of the same view reads none).
  int readCount() const { return reads; }

 private:
  struct Key {
    TSignal* signal = nullptr;
    int sampleCount = -1;
    int first = 0;
    int span = 0;
    int width = 0;
    bool expanded = false;
    std::vector<int> channels;
    bool operator==(const Key&) const = default;
  };

  Key key;
  std::vector<Lead> current;
  std::vector<int> references;  // per channel; INT_MIN until read
  int reads = 0;
};
