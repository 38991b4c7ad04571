#pragma once
// The resting-ECG report of one study: the options it prints with, the PR, QRS, QT, QTc
// and ST-slope means of the last 20 s of the recording (first lead), and the value callback
// that answers every bracketed name of its template.
#include <array>
#include <string>

class TErgoStudy;

class TFormEcgReport {
 public:
  static constexpr int maxLeads = 16;
  // Length of the stretch whose beats are measured, in seconds.
  static constexpr double measuredLength = 20.0;

  struct Accumulator {
    int count = 0;
    double sum = 0.0;
    void add(double value) {
      ++count;
      sum += value;
    }
    double mean() const { return sum / count; }
  };

  TFormEcgReport() = default;
  TFormEcgReport(const TFormEcgReport&) = delete;
  TFormEcgReport& operator=(const TFormEcgReport&) = delete;

  // Binds the study (not owned), reads the options and measures the beats.
  void setStudy(TErgoStudy* reported);
  void readOptions();
  void accumulateMeasures();

  // The value of a bracketed name; an unknown name leaves `value` as it was.
  void reportGetValue(const std::string& name, std::string& value);

  TErgoStudy* study = nullptr;
  Accumulator prInterval, qrsDuration, qtInterval, qtcInterval, stSlope;  // seconds; mm/s
  std::array<bool, maxLeads> printLead{};
  int rhythmIndex = 0;
  bool hideMeasurements = false;

 private:
  std::string measureText(const std::string& name, const char* pattern, const Accumulator& measure,
                          const char* none) const;
  std::string pressureText(const std::string& name, const char* pattern, const char* missing) const;
  int channelCount() const;
};
