/*
 * Turns a record into converter counts on demand. read takes frames from pending_ and calls fill
 * when none are left; fill reads ADC values, converts them to mV, subtracts the channel's offset
 * and passes them through the resampler, if there is one. The offsets need a full pass over the
 * record first, which is why the constructor rewinds before the real reading starts.
 */
#include "WfdbCountSource.h"

#include <cmath>
#include <map>

namespace {

constexpr double converterRange = 2.0;  // mV either side of 0

// Median ADC value of every channel (the mean of the two middle values for an even count).
std::vector<double> medians(WfdbRecord& record) {
  // Counting per ADC value avoids keeping or sorting all the samples.
  std::vector<std::map<int, long>> histograms(record.signalCount());
  std::vector<int> adc(record.signalCount());
  long frames = 0;
  while (record.readFrame(adc.data())) {
    for (int c = 0; c < record.signalCount(); ++c) ++histograms[c][adc[c]];
    ++frames;
  }
  // Without this the record would stay at its end and deliver nothing.
  record.rewind();
  std::vector<double> result;
  for (const auto& histogram : histograms) {
    auto valueAt = [&](long rank) {
      long seen = 0;
      for (auto [value, count] : histogram)
        if ((seen += count) > rank) return value;
      return 0;
    };
    // Ranks start at 0: 4 frames average ranks 1 and 2, while 5 frames use rank 2 twice.
    result.push_back(frames ? 0.5 * (valueAt((frames - 1) / 2) + valueAt(frames / 2)) : 0.0);
  }
  return result;
}

}  // namespace

WfdbCountSource::WfdbCountSource(const std::filesystem::path& record, Centring centring, int skip)
    : record_(record),
      offsets_(record_.signalCount(), 0.0),
      adc_(record_.signalCount()),
      input_(record_.signalCount()) {
  if (centring != Centring::none) {
    auto median = medians(record_);
    for (int c = 0; c < channelCount(); ++c) {
      const double offset = (median[c] - record_.signal(c).baseline) / record_.signal(c).gain;
      offsets_[c] = centring == Centring::all ? offset : offCentreOffset(offset, converterRange);
    }
  }
  // Skipping comes after the medians, so these cover the whole record whatever the skip.
  for (int k = 0; k < skip && record_.readFrame(adc_.data()); ++k) {
  }
  if (record_.frequency() != Rate)
    resampler_ =
        std::make_unique<PolyphaseResampler>(static_cast<int>(record_.frequency()), Rate, channelCount());
}

double WfdbCountSource::offCentreOffset(double median, double fullScale) {
  // For a full scale of 2.0, a median of 1.3 is removed entirely and one of 0.8 stays.
  return std::abs(median) > fullScale / 2 ? median : 0.0;
}

short WfdbCountSource::toCounts(double millivolts) {
  double x = millivolts * 256.0;
  // Clamping precedes the cast, which could not hold large values: 2.0 mV gives 512, hence 511.
  if (x < -512.0) return -512;
  if (x > 511.0) return 511;
  return static_cast<short>(x);
}

// Moves at least one more resampled frame into pending_, unless the record has ended.
bool WfdbCountSource::fill() {
  pending_.erase(pending_.begin(), pending_.begin() + pendingAt_);
  pendingAt_ = 0;
  // Loops because an input frame may complete no output, as when the rate is lowered.
  while (pending_.empty() && !ended_) {
    if (!record_.readFrame(adc_.data())) {
      // Once set, finish is not called again and later reads return 0.
      ended_ = true;
      if (resampler_) resampler_->finish(pending_);
      break;
    }
    for (int c = 0; c < channelCount(); ++c) input_[c] = record_.toPhysical(c, adc_[c]) - offsets_[c];
    if (resampler_)
      resampler_->push(input_.data(), pending_);
    else
      pending_.insert(pending_.end(), input_.begin(), input_.end());
  }
  return !pending_.empty();
}

int WfdbCountSource::read(short* counts, int frames) {
  const std::size_t channels = channelCount();
  int done = 0;
  while (done < frames && (pendingAt_ < pending_.size() || fill())) {
    for (std::size_t c = 0; c < channels; ++c)
      counts[done * channels + c] = toCounts(pending_[pendingAt_ + c]);
    pendingAt_ += channels;
    ++done;
  }
  return done;
}
