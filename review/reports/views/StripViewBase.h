#pragma once
// The common part of the signal strip and ECG report views: a copy of the chosen leads
// for the strip's time span as 16-bit samples, the signal's scale, the lead names and one
// mark per valid beat of the strip, with the trace scaling both views share.
#include <cstdint>
#include <string>
#include <vector>

#include "TfrCustomGraphicView.h"

class TBeatList;
class TSignal;

// A beat of the strip: its time on the recording's time line and its RR interval (s).
struct StripMark {
  double time = 0.0;
  double rr = 0.0;
  bool quietBefore = false;  // a lead was quiet since the beat before (SteepNoise)
};

class StripViewBase : public TfrCustomGraphicView {
 public:
  StripViewBase();

  // Lengths below 0.1 s are ignored.
  void setStripLength(double seconds) {
    if (seconds >= 0.1) stripLength = seconds;
  }
  void setStripStart(double seconds) { stripStart = seconds; }
  void setDateTime(double days) { dateTime = days; }
  // Copies the leads flagged in `leads` (by lead index; missing flags are off) over the
  // strip set before, the signal's scale and names, and the valid beats of the strip
  // when a beat list is given. No signal leaves the view without leads.
  void setSignal(TSignal* signal, TBeatList* beats, const std::vector<bool>& leads);

  int leadCount() const { return static_cast<int>(samples.size()); }
  int samplesPerLead() const { return samples.empty() ? 0 : static_cast<int>(samples.front().size()); }

  std::vector<std::vector<short>> samples;  // lead after lead
  std::vector<StripMark> marks;
  std::vector<double> beatsBefore;  // fiducial times of the valid beats of the seconds before the marks
  std::vector<double> rejected;     // fiducial times of the strip's rejected detections
  std::vector<double> steepNoise;   // noise as steep as a QRS between the beats (SteepNoise), s
  int samplingRate = 0;
  int resolution = 0;
  double rangeMinimum = 0.0;
  double rangeMaximum = 0.0;
  std::vector<std::string> leadNames;  // at most 31 characters each
  double stripStart = 0.0;
  double stripLength = 10.0;
  double baselineOffset = 0.0;  // tenths of a millivolt of the grid
  double amplitudeScale = 1.0;  // millivolts per 10 grid millimetres
  double dateTime = 0.0;        // the recording's start; 0: times since the start
  std::string heartRateUnit;    // after the heart rate; "lpm" in the language current at construction

 protected:
  // The trace scale for a strip of `width` pixels: P pixels per millivolt (10 mm) and the
  // range factor G.
  struct TraceScale {
    int pixelsPerMillivolt = 0;
    int rangeFactor = 0;
    int resolution = 0;
    // P x (s - mean) raw units, in pixels.
    int displacement(int sample, int mean) const;
  };
  TraceScale traceScale(double bigSquare) const;
  static int meanOf(const std::vector<short>& lead, int first, int count);
  // Clock of the strip start in seconds: the recording start's time of day plus the start.
  double startClock() const;
  // Grey bold date of the strip start when the recording start is set.
  void drawDate(QPainter& canvas, int x, int y) const;
  // "N lpm": the rate of the marks' beats, counted as the live heart rate counts them, the
  // first one's RR reaching back to the beat before it; empty when none gives a rate.
  std::string heartRateText() const;
  // The heart-rate text in bold at (x, y); nothing when it is empty.
  static void drawHeartRate(QPainter& canvas, int x, int y, const std::string& text);
};
