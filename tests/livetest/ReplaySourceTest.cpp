// A recording kept with a DC offset beyond the input's middle half, as DC-coupled recorders
// store it, replays as the AC-coupled amplifier delivers it: centred, not pinned at the
// converter's limit. A lead within that half replays as it is. So do WFDB records, as the
// bench replays read them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "ReplaySource.h"
#include "TempDir.h"

namespace {

// A 1 mV pulse of 0.1 s every second on 5 mV (lead 0) and on 0.5 mV (lead 2); lead 1 has no value
// in the demonstration layout and is at 0 in a WFDB record.
double pulses(int frame, int lead) {
  const double pulse = frame % 250 < 25 ? 1.0 : 0.0;
  return lead == 0 ? 5.0 + pulse : lead == 1 ? NAN : lead == 2 ? 0.5 + pulse : 0.0;
}
constexpr int frames = 2 * ReplaySource::rate;

std::filesystem::path demoRecording(const std::filesystem::path& folder) {
  const auto file = folder / "offset.demo.ecg";
  std::ofstream out(file, std::ios::binary);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < ReplaySource::leads; ++c) {
      const auto bits = std::bit_cast<std::uint64_t>(pulses(f, c));
      for (int b = 0; b < 8; ++b) out.put(static_cast<char>(bits >> (8 * b) & 0xFF));
    }
  return file;
}

// Three signals of 16-bit samples at 200 units per mV.
std::filesystem::path wfdbRecord(const std::filesystem::path& folder) {
  std::ofstream(folder / "offset.hea") << "offset 3 250 " << frames << "\n"
                                       << "offset.dat 16 200 16 0 0 0 0 a\n"
                                       << "offset.dat 16 200 16 0 0 0 0 b\n"
                                       << "offset.dat 16 200 16 0 0 0 0 c\n";
  std::ofstream out(folder / "offset.dat", std::ios::binary);
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < 3; ++c) {
      const double mV = pulses(f, c);
      const auto adc = static_cast<std::int16_t>(std::isnan(mV) ? 0 : std::lround(200.0 * mV));
      out.put(static_cast<char>(adc & 0xFF));
      out.put(static_cast<char>(adc >> 8 & 0xFF));
    }
  return folder / "offset";
}

TEST(ReplaySource, ARecordingsDcOffsetIsRemovedBeforeConversion) {
  for (const auto& make : {demoRecording, wfdbRecord}) {
    TempDir temp;
    const auto recording = make(temp.path());
    SCOPED_TRACE(recording.filename().string());
    ReplaySource source(recording, 2.0, ReplaySource::handOverFrames * 10);
    source.start();
    std::vector<short> counts(ReplaySource::handOverFrames * ReplaySource::leads);
    ASSERT_GT(source.read(reinterpret_cast<char*>(counts.data()), source.available()), 0);
    EXPECT_EQ(counts[0], 256);  // 1 mV above the median, at 256 counts per mV
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], 384);  // 1.5 mV
    EXPECT_EQ(counts[3], 0);
  }
}

}  // namespace
