// Makes the demonstration recording "demo.ecg" from a 12-lead WFDB record annotated
// like LUDB (per-lead files of wave onsets "(", peaks and ends ")"):
//
//   make_demo ../shared/data/ecg/ludb/149 livetest/demo.ecg
//
// The record is resampled to 250 Hz and cut at the middle of the first and of the last
// annotated T-P segment of lead II, so the loop holds whole beats and its seam falls in
// diastole. A linear ramp per lead, at most the difference of the two diastolic levels
// across the whole loop, makes the end meet the start without a jump. Output: frames of
// 13 little-endian doubles in mV, leads I, II, III, aVR, aVL, aVF, V1-V6 and CM5 (V5
// when the record has no CM5).
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "PolyphaseResampler.h"
#include "WfdbAnnotation.h"
#include "WfdbRecord.h"

namespace {

constexpr int outputRate = 250;
constexpr int levelHalfWidth = 8;  // samples each side of a cut averaged for its level
constexpr int codeWaveOnset = 39;
constexpr int codeWaveEnd = 40;
constexpr int codePWave = 24;
constexpr int codeTWave = 27;

using Leads = std::vector<std::vector<double>>;  // per lead, samples at outputRate

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

int signalIndex(const WfdbRecord& record, const std::string& name) {
  for (int s = 0; s < record.signalCount(); ++s)
    if (lowercase(record.signal(s).description) == name) return s;
  return -1;
}

// The record's leads in output order, resampled, in mV.
Leads readLeads(WfdbRecord& record) {
  const std::array<std::string, 13> names = {"i",  "ii", "iii", "avr", "avl", "avf", "v1",
                                             "v2", "v3", "v4",  "v5",  "v6",  "cm5"};
  std::vector<int> sources;
  for (const auto& name : names) {
    int s = signalIndex(record, name);
    if (s < 0 && name == "cm5") s = signalIndex(record, "v5");
    if (s < 0) throw std::runtime_error("the record has no lead " + name);
    sources.push_back(s);
  }
  const int channels = static_cast<int>(sources.size());
  PolyphaseResampler resampler(static_cast<int>(record.frequency()), outputRate, channels);
  std::vector<int> adc(record.signalCount());
  std::vector<double> frame(channels), interleaved;
  while (record.readFrame(adc.data())) {
    for (int c = 0; c < channels; ++c) frame[c] = record.toPhysical(sources[c], adc[sources[c]]);
    resampler.push(frame.data(), interleaved);
  }
  resampler.finish(interleaved);
  Leads leads(channels);
  for (std::size_t i = 0; i < interleaved.size(); ++i) leads[i % channels].push_back(interleaved[i]);
  return leads;
}

// Middles of the T-P segments (a T wave's end to the next P wave's onset), as samples at
// outputRate.
std::vector<long> diastoleMiddles(const std::vector<WfdbAnnotation>& marks, double inputRate) {
  std::vector<long> middles;
  long tEnd = -1;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i].code == codeWaveEnd && i > 0 && marks[i - 1].code == codeTWave) tEnd = marks[i].sample;
    bool pOnset = marks[i].code == codeWaveOnset && i + 1 < marks.size() && marks[i + 1].code == codePWave;
    if (pOnset && tEnd >= 0) {
      middles.push_back(static_cast<long>((tEnd + marks[i].sample) / 2.0 * outputRate / inputRate + 0.5));
      tEnd = -1;
    }
  }
  return middles;
}

double level(const std::vector<double>& lead, long at) {
  double sum = 0.0;
  for (long k = at - levelHalfWidth; k <= at + levelHalfWidth; ++k) sum += lead.at(k);
  return sum / (2 * levelHalfWidth + 1);
}

void writeLoop(const Leads& leads, long start, long end, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  std::vector<double> slope;
  for (const auto& lead : leads) slope.push_back((level(lead, end) - level(lead, start)) / (end - start));
  for (long k = start; k < end; ++k) {
    for (std::size_t c = 0; c < leads.size(); ++c) {
      double value = leads[c][k] - slope[c] * (k - start);
      auto bits = std::bit_cast<std::uint64_t>(value);
      for (int b = 0; b < 8; ++b) out.put(static_cast<char>(bits >> (8 * b) & 0xFF));
    }
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_demo <record path without extension> <output file>\n");
    return 2;
  }
  try {
    std::string recordPath = argv[1];
    WfdbRecord record(recordPath);
    Leads leads = readLeads(record);
    auto middles = diastoleMiddles(readWfdbAnnotations(recordPath + ".ii"), record.frequency());
    if (middles.size() < 2) throw std::runtime_error("lead II has fewer than two annotated T-P segments");
    long start = middles.front(), end = middles.back();
    writeLoop(leads, start, end, argv[2]);
    std::printf("%ld frames (%.2f s, %zu beats) from sample %ld\n", end - start,
                static_cast<double>(end - start) / outputRate, middles.size() - 1, start);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
