/*
 * Reduces a run of samples to one minimum and maximum per pixel column, each seeded with the last
 * sample read so that neighbouring columns join up.
 */
#include "TChannel.h"

#include "TSignal.h"

void TChannel::getMinMaxEnvelope(int from, int span, int* mins, int* maxs, int offset, int columns,
                                 bool wrap) const {
  if (span == 0 || columns == 0 || span < columns) return;
  const int q = span / columns;
  const int r = span % columns;
  const int step = ((q - 1) >> 4) + 1;
  int position = from;
  int end = from;
  int accumulator = 0;
  int last = signal->getSample(index, from);
  for (int i = 0; i < columns; ++i) {
    end += q;
    accumulator += r;
    // Spreads the remainder evenly: 10 samples over 4 columns advance by 2, 3, 2 and 3.
    if (accumulator >= columns) {
      accumulator -= columns;
      end += 1;
    }
    int min = last;
    int max = last;
    while (position < end) {
      const int v = signal->getSample(index, position);
      last = v;
      if (v > max) {
        max = v;
      } else if (v < min) {
        min = v;
      }
      position += step;
    }
    if (wrap && end >= signal->getSampleCount()) end -= span;
    mins[offset + i] = min;
    maxs[offset + i] = max;
    // The next column starts on this one's final sample, which a step above 1 may have skipped.
    position = end - 1;
  }
}
