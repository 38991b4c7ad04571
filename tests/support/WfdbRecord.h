#pragma once
// Reader of WFDB records for tests and benchmarks: the header (".hea") and the
// samples of formats 212 and 16, read frame by frame. Every signal of a record
// must share one sample file and one format.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct WfdbSignal {
  std::string fileName;
  int format = 0;
  double gain = 200.0;  // ADC units per physical unit
  int baseline = 0;     // ADC value of physical 0
  std::string units = "mV";
  std::string description;
};

class WfdbRecord {
 public:
  // `record` is the record's path without extension; throws std::runtime_error.
  explicit WfdbRecord(const std::filesystem::path& record);

  int signalCount() const { return static_cast<int>(signals_.size()); }
  double frequency() const { return frequency_; }
  // Samples per signal as the header gives it; 0 when the header leaves it out.
  long sampleCount() const { return sampleCount_; }
  const WfdbSignal& signal(int i) const { return signals_.at(i); }

  // Reads the next frame of ADC values (one per signal); false at the end of the data.
  bool readFrame(int* adc);
  // Goes back to the first frame.
  void rewind();
  double toPhysical(int signal, int adc) const {
    return (adc - signals_[signal].baseline) / signals_[signal].gain;
  }

 private:
  bool readSample(int& value);

  double frequency_ = 250.0;
  long sampleCount_ = 0;
  std::vector<WfdbSignal> signals_;
  std::ifstream data_;
  int pendingHigh_ = 0;  // format 212: the second sample of the last 3-byte group
  bool hasPending_ = false;
};
