// A recording kept with a DC offset beyond the input's middle half, as DC-coupled recorders
// store it, replays as the AC-coupled amplifier delivers it: centred, not pinned at the
// converter's limit. A lead within that half replays as it is.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "ReplaySource.h"
#include "TempDir.h"

namespace {

TEST(ReplaySource, ARecordingsDcOffsetIsRemovedBeforeConversion) {
  TempDir temp;
  const auto file = temp / "offset.demo.ecg";
  {
    std::ofstream out(file, std::ios::binary);
    for (int f = 0; f < 2 * ReplaySource::rate; ++f)
      for (int c = 0; c < ReplaySource::leads; ++c) {
        // A 1 mV pulse of 0.1 s every second on 5 mV (lead 0) and on 0.5 mV (lead 2); lead 1
        // has no value.
        const double pulse = f % 250 < 25 ? 1.0 : 0.0;
        const double mV = c == 0 ? 5.0 + pulse : c == 1 ? NAN : c == 2 ? 0.5 + pulse : 0.0;
        const auto bits = std::bit_cast<std::uint64_t>(mV);
        for (int b = 0; b < 8; ++b) out.put(static_cast<char>(bits >> (8 * b) & 0xFF));
      }
  }
  ReplaySource source(file, 2.0, ReplaySource::handOverFrames * 10);
  source.start();
  std::vector<short> counts(ReplaySource::handOverFrames * ReplaySource::leads);
  ASSERT_GT(source.read(reinterpret_cast<char*>(counts.data()), source.available()), 0);
  EXPECT_EQ(counts[0], 256);  // 1 mV above the median, at 256 counts per mV
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(counts[2], 384);  // 1.5 mV
  EXPECT_EQ(counts[3], 0);
}

}  // namespace
