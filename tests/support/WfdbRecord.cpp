/*
 * Parses the text header into signal descriptions, then reads samples from the one data file they
 * share. The constructor throws on a header it cannot use, so a constructed record has at least
 * one signal and an open file. readFrame gathers one sample per signal through readSample, which
 * unpacks format 212 in pairs and holds the second sample until the next call; rewind must drop it
 * too.
 */
#include "WfdbRecord.h"

#include <sstream>
#include <stdexcept>

namespace {

std::runtime_error failure(const std::filesystem::path& path, const std::string& what) {
  return std::runtime_error(path.string() + ": " + what);
}

// Header lines without comments and blank lines.
std::vector<std::string> headerLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw failure(path, "cannot open");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // Lines ending in CR LF would otherwise keep the CR in their last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
      continue;
    lines.push_back(line);
  }
  return lines;
}

// "gain(baseline)/units", every part but the gain optional; the baseline defaults to
// the ADC zero, which comes later on the line.
void parseGain(const std::string& field, WfdbSignal& signal, bool& hasBaseline) {
  // Parts are cut off from the right until only the number is left: "200(1024)/mV" gives units mV,
  // baseline 1024, gain 200.
  std::string gain = field;
  auto slash = gain.find('/');
  if (slash != std::string::npos) {
    signal.units = gain.substr(slash + 1);
    gain.erase(slash);
  }
  auto paren = gain.find('(');
  if (paren != std::string::npos) {
    signal.baseline = std::stoi(gain.substr(paren + 1));
    hasBaseline = true;
    gain.erase(paren);
  }
  signal.gain = std::stod(gain);
  // A gain of 0 stands for an uncalibrated signal; the default also keeps toPhysical from dividing
  // by 0.
  if (signal.gain == 0.0) signal.gain = 200.0;
}

}  // namespace

WfdbRecord::WfdbRecord(const std::filesystem::path& record) {
  std::filesystem::path header = record;
  header += ".hea";
  auto lines = headerLines(header);
  if (lines.empty()) throw failure(header, "empty header");

  std::istringstream first(lines[0]);
  std::string name, frequency;
  int count = 0;
  if (!(first >> name >> count) || count < 1) throw failure(header, "bad record line");
  // Only the number before a "/" or "(" is the sampling frequency; without this field the default
  // stays.
  if (first >> frequency) frequency_ = std::stod(frequency.substr(0, frequency.find_first_of("/(")));
  first >> sampleCount_;
  if (static_cast<int>(lines.size()) < 1 + count) throw failure(header, "missing signal lines");

  for (int i = 0; i < count; ++i) {
    std::istringstream in(lines[1 + i]);
    WfdbSignal signal;
    std::string format, gain;
    if (!(in >> signal.fileName >> format)) throw failure(header, "bad signal line");
    signal.format = std::stoi(format);
    bool hasBaseline = false;
    int resolution = 0, adcZero = 0;
    if (in >> gain) parseGain(gain, signal, hasBaseline);
    // An explicit baseline wins over the ADC zero.
    if (in >> resolution >> adcZero && !hasBaseline) signal.baseline = adcZero;
    std::string initialValue, checksum, blockSize;
    in >> initialValue >> checksum >> blockSize;
    // The description is the rest of the line, since it may contain spaces.
    std::getline(in >> std::ws, signal.description);
    if (signal.format != 212 && signal.format != 16) throw failure(header, "unsupported format " + format);
    // Samples of all signals are interleaved in a single stream read with one format.
    if (i > 0 && (signal.fileName != signals_[0].fileName || signal.format != signals_[0].format))
      throw failure(header, "signals in several files or formats");
    signals_.push_back(signal);
  }

  data_.open(record.parent_path() / signals_[0].fileName, std::ios::binary);
  if (!data_) throw failure(record.parent_path() / signals_[0].fileName, "cannot open");
}

bool WfdbRecord::readSample(int& value) {
  if (signals_[0].format == 16) {
    unsigned char bytes[2];
    if (!data_.read(reinterpret_cast<char*>(bytes), 2)) return false;
    // The 16-bit cast restores the sign: 0xFFFF becomes -1.
    value = static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
    return true;
  }
  if (hasPending_) {
    hasPending_ = false;
    value = pendingHigh_;
    return true;
  }
  unsigned char bytes[3];
  if (!data_.read(reinterpret_cast<char*>(bytes), 3)) return false;
  // Twelve-bit two's complement: 4095 becomes -1 and 2048 becomes -2048.
  auto extend = [](int twelveBits) { return twelveBits >= 2048 ? twelveBits - 4096 : twelveBits; };
  // The middle byte holds the top four bits of both samples, the first's in its low half. Bytes 34
  // 21 56 (hex) give 0x134 and 0x256.
  value = extend(bytes[0] | (bytes[1] & 0x0F) << 8);
  pendingHigh_ = extend(bytes[2] | (bytes[1] & 0xF0) << 4);
  // With an odd number of signals, the held sample belongs to the next frame.
  hasPending_ = true;
  return true;
}

// When the data end inside a frame, the result is false though the first entries of adc may
// already be overwritten.
bool WfdbRecord::readFrame(int* adc) {
  for (int i = 0; i < signalCount(); ++i)
    if (!readSample(adc[i])) return false;
  return true;
}

void WfdbRecord::rewind() {
  // Reading to the end leaves the fail bit set, and seekg would do nothing until it is cleared.
  data_.clear();
  data_.seekg(0);
  // A sample held from before the jump would shift every later one by a channel.
  hasPending_ = false;
}
