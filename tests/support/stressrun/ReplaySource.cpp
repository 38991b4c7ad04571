/*
 * Turns a recording into fixed blocks of 13 frames that a reader can poll as bytes. The
 * constructor picks one of two generators, by whether a header file stands beside the recording,
 * and both write interleaved 16-bit counts through the same function type. One block is held ready
 * ahead of the reader: the constructor fills the first, and each successful read copies the ready
 * block out and fills the next. The source is exhausted as soon as that filling fails, through a
 * short generator result or the frame limit.
 */
#include "ReplaySource.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "WfdbCountSource.h"

namespace {

constexpr int frameBytes = ReplaySource::leads * 2;

// The demonstration layout, looped: a lead whose median lies outside the middle half of the
// input range has it removed first (a DC offset that a DC-coupled recorder kept and an
// AC-coupled amplifier would not deliver); then each value x the full-scale count / gain,
// limited to the converter's range and truncated toward zero; NaN reads as 0.
std::function<int(short*, int)> demoLayout(const std::filesystem::path& file, double gain) {
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw std::runtime_error("no se pudo abrir la grabación " + file.string() + ": " +
                             std::generic_category().message(errno ? errno : EIO));
  // Read whole at its size, decoded value by value: the recording is held once, as bytes.
  in.seekg(0, std::ios::end);
  // A failed tellg gives -1; clamping it to 0 avoids a huge allocation and leaves the failure to
  // the stream check after the read.
  std::vector<char> bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const int frames = static_cast<int>(bytes.size() / (8 * ReplaySource::leads));
  if (!in || frames == 0)
    throw std::runtime_error("la grabación no contiene ninguna trama completa: " + file.string());
  const auto value = [&bytes](std::size_t i) {
    std::uint64_t bits = 0;
    for (int b = 7; b >= 0; --b) bits = bits << 8 | static_cast<unsigned char>(bytes[i * 8 + b]);
    return std::bit_cast<double>(bits);
  };
  const std::size_t total = static_cast<std::size_t>(frames) * ReplaySource::leads;
  const double half = 512.0, scale = half / gain;
  auto counts = std::make_shared<std::vector<short>>(total);
  std::vector<double> lead;
  lead.reserve(frames);
  for (int c = 0; c < ReplaySource::leads; ++c) {
    // NaN is kept out because nth_element needs a consistent ordering, which NaN comparisons do
    // not give.
    lead.clear();
    for (std::size_t i = c; i < total; i += ReplaySource::leads)
      if (const double v = value(i); !std::isnan(v)) lead.push_back(v);
    double offset = 0.0;
    if (!lead.empty()) {
      std::nth_element(lead.begin(), lead.begin() + lead.size() / 2, lead.end());
      offset = WfdbCountSource::offCentreOffset(lead[lead.size() / 2], gain);
    }
    for (std::size_t i = c; i < total; i += ReplaySource::leads) {
      // With a gain of 5 the scale is 102.4, so 1 mV becomes 102 and 5 mV, at 512, is held at 511.
      // NaN fails both limit comparisons and so reaches the isnan test before the cast.
      const double x = (value(i) - offset) * scale;
      (*counts)[i] = static_cast<short>(x < -half ? -half : x > half - 1 ? half - 1 : std::isnan(x) ? 0 : x);
    }
  }
  auto position = std::make_shared<long>(0);
  return [counts, position, frames](short* out, int count) {
    for (int f = 0; f < count; ++f, *position = (*position + 1) % frames)
      std::memcpy(out + f * ReplaySource::leads, counts->data() + *position * ReplaySource::leads,
                  frameBytes);
    return count;
  };
}

std::function<int(short*, int)> wfdbRecord(const std::filesystem::path& record) {
  auto source = std::make_shared<WfdbCountSource>(record, WfdbCountSource::Centring::offCentre);
  const int channels = std::min(source->channelCount(), ReplaySource::leads);
  auto frames = std::make_shared<std::vector<short>>();
  return [source, channels, frames](short* out, int count) {
    frames->assign(static_cast<std::size_t>(count) * source->channelCount(), 0);
    const int read = source->read(frames->data(), count);
    std::fill_n(out, count * ReplaySource::leads, 0);
    for (int f = 0; f < read; ++f)
      for (int c = 0; c < channels; ++c)
        out[f * ReplaySource::leads + c] = (*frames)[f * source->channelCount() + c];
    return read;
  };
}

}  // namespace

ReplaySource::ReplaySource(const std::filesystem::path& recording, double gain, long frameLimit)
    : next(std::filesystem::exists(recording.string() + ".hea") ? wfdbRecord(recording)
                                                                : demoLayout(recording, gain)),
      handOver(static_cast<std::size_t>(handOverFrames) * leads),
      frameLimit(frameLimit) {
  exhausted = !prepare();
}

bool ReplaySource::prepare() {
  // With a limit of 30, blocks end at 13 and 26 and the third would reach 39, so 26 frames are
  // delivered; a limit below 13 leaves the source exhausted from construction.
  if (prepared + handOverFrames > frameLimit) return false;
  prepared += handOverFrames;
  return next(handOver.data(), handOverFrames) == handOverFrames;
}

int ReplaySource::available() const {
  return running && !exhausted ? handOverFrames * frameBytes : 0;
}

int ReplaySource::read(char* buffer, int count) {
  // A buffer smaller than 338 bytes gets nothing and loses nothing: the ready block stays for the
  // next read.
  if (exhausted || count < handOverFrames * frameBytes) return 0;
  std::memcpy(buffer, handOver.data(), handOverFrames * frameBytes);
  exhausted = !prepare();
  return handOverFrames * frameBytes;
}
