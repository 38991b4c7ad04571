#pragma once
// A WFDB record as the live chain receives it from the demonstration source: every
// channel of the record in mV, resampled to 250 Hz when the record has another
// rate, converted to counts of a 10-bit converter over +-2 mV (value x 256, clamped
// to -512..511, truncated toward zero). A channel's median may be removed first, as an
// AC-coupled amplifier removes a DC offset.
#include <filesystem>
#include <memory>
#include <vector>

#include "PolyphaseResampler.h"
#include "WfdbRecord.h"

class WfdbCountSource {
 public:
  static constexpr int Rate = 250;

  // Which channels' medians are removed: none, those outside the middle half of the
  // converter's range (the offset a DC-coupled recorder kept and no amplifier of ours
  // delivers), or all.
  enum class Centring { none, offCentre, all };

  // The record's first `skip` frames are left out: the same heart sampled at another phase.
  WfdbCountSource(const std::filesystem::path& record, Centring centring, int skip = 0);

  int channelCount() const { return record_.signalCount(); }
  // Fills up to `frames` interleaved frames of counts; returns how many, 0 at the end.
  int read(short* counts, int frames);

  static short toCounts(double millivolts);
  // What an AC-coupled amplifier of a +-`fullScale` input removes from a lead whose median
  // is `median`: all of it outside the middle half of the range, nothing within.
  static double offCentreOffset(double median, double fullScale);

 private:
  bool fill();

  WfdbRecord record_;
  std::vector<double> offsets_;  // mV removed from each channel
  std::unique_ptr<PolyphaseResampler> resampler_;
  std::vector<int> adc_;
  std::vector<double> input_;
  std::vector<double> pending_;  // resampled frames not yet read
  std::size_t pendingAt_ = 0;
  bool ended_ = false;
};
