#pragma once
// Internal to the convolution filters: a filter sum as an output sample. 16-bit
// outputs saturate (32767 from 32767 up, -32768 below -32768, else truncated toward
// zero); double outputs keep the sum.
#include <type_traits>

template <typename Out>
Out toFilterOutput(double s) {
  if constexpr (std::is_same_v<Out, short>) {
    if (s >= 32767.0) return 32767;
    if (s < -32768.0) return -32768;
    return static_cast<short>(s);
  } else {
    return s;
  }
}
