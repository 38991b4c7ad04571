#pragma once
// The twelve leads' samples around a resting ECG's beats, read once from the signal at 250 Hz
// and conditioned as the intervals are measured on them: less mains hum, levelled as the
// program's baseline filter levels them, or through a moving average; and the stretches of
// them that beats are compared on.
#include <vector>

class TSignal;

// Appends a lead's stretch less its mean: leads are compared by shape, not by level.
void appendCentred(std::vector<double>& out, const std::vector<double>& part);

// A series through a moving average of `width` samples (odd), its ends standing for the samples
// beyond them.
std::vector<double> movingAverage(const std::vector<double>& in, int width);

// Samples from..to of a lead, relative to a point.
struct Stretch {
  int lead, from, to;
};

class RestingRecording {
 public:
  // The signal's samples are whole steps of the recording's resolution.
  static constexpr double sampleStep = 1.0;

  using Append = void (*)(std::vector<double>&, const std::vector<double>&);

  // The samples first..last as recorded, as far as the signal has them.
  RestingRecording(TSignal& signal, int leads, int first, int last);
  int leads() const { return static_cast<int>(samples_.size()); }

  // Samples first..last less their baseline, as the program's baseline filter takes it out
  // (the beats' waves are found on a level line), the recording's first and last samples
  // standing for those beyond it.
  RestingRecording levelled(int first, int last) const;
  double at(int lead, int sample) const { return samples_[lead][sample - first_]; }

  // Takes mains hum at `mains` Hz of at least a step of the recording's resolution out of the
  // leads, fitted outside samples -before..after of each of `qrs` (the QRS complexes hold much
  // near 50 and 60 Hz).
  void takeOutMainsHum(double mains, const std::vector<int>& qrs, int before, int after);

  // The recording through a moving average of `width` samples (odd).
  RestingRecording smoothed(int width) const;

  // The stretches around `centre`, each appended as `append` does, in one series.
  std::vector<double> span(int centre, const std::vector<Stretch>& stretches,
                           Append append = appendCentred) const;

 private:
  RestingRecording() = default;

  int first_ = 0;
  std::vector<std::vector<double>> samples_;
};
