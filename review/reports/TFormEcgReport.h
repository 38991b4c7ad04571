#pragma once
// The resting-ECG report of one study: the options it prints with, the PR, QRS, QT and QTc
// of the dominant beats of the last 20 s of the recording over the twelve leads, the
// ST-slope mean of the same 20 s (first lead), and the value callback
// that answers every bracketed name of its template; the rectangle callback feeds its ECG
// views from the strip the study window shows.
#include <array>
#include <string>
#include <vector>

#include "EcgConclusion.h"
#include "TRestingIntervals.h"
#include "TfrReport.h"

class EcgStripStart;
class TErgoStudy;
class TfrView;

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

  // Page indexes of the template.
  enum TemplatePage { ecgPage = 0, cardPage = 1 };

  TFormEcgReport();
  TFormEcgReport(const TFormEcgReport&) = delete;
  TFormEcgReport& operator=(const TFormEcgReport&) = delete;

  // Binds the study (not owned), reads the options, puts the ECG views in place, measures
  // the beats and translates the template into the language of "language/report".
  void setStudy(TErgoStudy* reported);
  void readOptions();
  void createViews();
  void accumulateMeasures();
  // Prepares the report in the language of "language/report" and the text domain
  // "ErgoReport" (values included), restoring both on every exit. A conclusion longer than
  // its box continues on pages after page 1.
  void prepare();

  // The value of a bracketed name; an unknown name leaves `value` as it was.
  void reportGetValue(const std::string& name, std::string& value);
  // Loads pictures and the conclusion and feeds the three ECG views before they print.
  void reportEnterRect(std::vector<std::string>& memo, TfrView& view);

  TfrReport report;
  // Where the strip the user looks at starts (not owned); none: the recording's start.
  const EcgStripStart* stripStart = nullptr;
  // Pictures that could not be loaded during the last preparation, one message each.
  std::vector<std::string> warnings;

  TErgoStudy* study = nullptr;
  TRestingIntervals::Intervals intervals;
  Accumulator stSlope;  // mm/s
  std::array<bool, maxLeads> printLead{};
  int rhythmIndex = 0;
  bool hideMeasurements = false;
  double mainStripLength = 0.0;  // seconds of the 12-lead strip, which the rhythm strip centres on
  EcgConclusion conclusion;      // as cut for the last preparation

 private:
  std::string measureText(const std::string& name, const char* pattern, std::optional<double> seconds,
                          const char* none) const;
  std::string pressureText(const std::string& name, const char* pattern, const char* missing) const;
  int channelCount() const;
  void replaceMemoByView(int pageIndex, const std::string& memo, const std::string& className,
                         const std::string& viewName);
  void feedEcgView(TfrView& view);
};
