#pragma once
// Geometry of the scrolling ECG strip without a widget: the view (start, span, paper
// speed and gain units, vertical shift, shown leads, picture size) and every mapping the
// drawing and the input handling need: seconds and samples to pixel columns, amplitudes
// to rows, the paper grid regime, the scroll bar's tenths of a second, the time-label
// ladder, beat columns, caliper readings and the prematurity colours of beat marks.
//
// The picture is W x H pixels; its span is viewTime x widthUnit seconds and one paper
// millimetre is W / (25 x viewTime) pixels, whatever the paper speed.
#include <array>
#include <string>
#include <vector>

#include "EcgPaper.h"

class TSignal;

class TLinearEcgGeometry {
 public:
  static constexpr int maxChannels = 16;
  static constexpr int scrollBarHeight = 20;
  static constexpr int minimumControlSize = 40;

  struct ScrollRange {
    int maximum = 0;      // tenths of a second
    int smallChange = 1;  // tenths
    int largeChange = 0;  // tenths
    bool operator==(const ScrollRange&) const = default;
  };

  struct TimeLabel {
    int x = 0;        // left edge of the text
    int seconds = 0;  // time of day (or elapsed time) shown
    bool operator==(const TimeLabel&) const = default;
  };

  // Attached signal (borrowed; null detaches).
  void setSignal(TSignal* s) { signal = s; }
  TSignal* getSignal() const { return signal; }

  // The view time that shows the paper at its true size on a screen of that many dots
  // per inch: `width` pixels of 25 mm/s paper.
  static double trueSizeViewTime(int width, double dotsPerInch) {
    return width * 25.4 / (25.0 * dotsPerInch);
  }
  // Clamped to [1, 60]; not a number gives 1. The span follows the width unit.
  void setViewTime(double seconds);
  // 25 / (paper speed in mm/s); the span follows.
  void setWidthUnit(double unit);
  double getViewTime() const { return viewTime; }
  double getViewDuration() const { return viewDuration; }
  double getWidthUnit() const { return widthUnit; }

  // The picture for a control of that size: both raised to 40, the scroll bar's 20 rows
  // taken from the height.
  void setControlSize(int width, int height);
  // The picture directly (printing, images).
  void setPictureSize(int width, int height) {
    W = width;
    H = height;
  }
  int width() const { return W; }
  int height() const { return H; }

  // Channels outside 0..15 are never shown and cannot be set.
  bool getVisibleChannel(int channel) const {
    return channel >= 0 && channel < maxChannels && visible[channel];
  }
  void setVisibleChannel(int channel, bool shown) {
    if (channel >= 0 && channel < maxChannels) visible[channel] = shown;
  }
  // Shown leads below the signal's channel count; 0 without a signal.
  int visibleChannelCount() const;
  // Channel indices of the strips, top to bottom.
  std::vector<int> visibleChannels() const;

  // Pixels per second of recording.
  double pps() const { return W / viewDuration; }
  // A 5 mm square in pixels.
  double majorStep() const { return 0.2 * W * widthUnit / viewDuration; }
  // The paper under the picture.
  EcgPaper paper() const { return EcgPaper(W, H, viewTime, widthUnit, heightUnit); }
  // 10 mm in pixels: the height of 1 mV at 10 mm/mV.
  int pxPerMv() const;
  // Rows of 1 mV on the trace at the chosen gain: the calibration pulse's height and the
  // caliper's unit.
  double millivoltRows() const { return pxPerMv() / heightUnit; }
  // Amplitude factor: the physical range x 256 / heightUnit.
  int gain() const;

  // First sample of the view and samples in the span.
  int firstSample() const;
  int spanSamples() const;
  // More pixel columns than samples: samples are joined instead of enveloped.
  bool expanded() const { return spanSamples() < W; }

  int stripHeight() const;
  // Centre row of strip k (0 = top).
  int stripCentre(int k) const;
  // Row of a deviation from the lead's reference, in resolution steps.
  int sampleRow(int centre, int deviation) const;
  // Row of an interpolated value and reference.
  int valueRow(int centre, double value, double reference) const;
  // Half the height of a gap mark: 128 resolution steps.
  int gapMarkHalf() const;
  // Top of the name of strip k: 10 px below the strip's top, moved with the traces.
  int nameRow(int k) const;

  // Columns [left, right) of a beat clipped to the view; {0, 0} outside it.
  std::pair<int, int> beatColumns(double time, double duration) const;
  // Column of a time; may lie outside the picture.
  int column(double time) const;
  // Recording time under pixel x of a control `controlWidth` wide.
  double timeAt(int x, int controlWidth) const;

  // Scroll bar in tenths of a second for the attached signal.
  ScrollRange scrollRange() const;
  static int scrollPosition(double time);

  // The label step in seconds for `secondsPerLabel` seconds of text and gap.
  static int labelStep(double secondsPerLabel);
  // The clock labels across the picture for a text `textWidth` px wide and the
  // recording start as a day value (0 when unknown: elapsed time).
  std::vector<TimeLabel> timeLabels(int textWidth, double signalStart) const;
  static std::string clockText(int seconds);

  // Caliper readings of a drag dx, dy pixels: milliseconds and millivolts.
  double caliperMilliseconds(int dx) const;
  double caliperMillivolts(int dy) const;

  // Missing data: a sample at or below -128000.
  static constexpr int gapLimit = -128000;
  static bool isGap(int sample) { return sample <= gapLimit; }

  // Beat marks: RR lines, RR texts and wave points from 150 px/s on.
  bool detailMode() const { return pps() >= 150.0; }
  // Marker colour (0x00BBGGRR) from on time (dark green) to 0.5 s early (red).
  static long prematurityColor(double rr, double meanRr);
  // A beat without an RR interval (the first beat, an absent value) has no prematurity.
  static bool hasRR(double rr) { return rr > 0.0; }
  static constexpr long neutralMarkColor = 0x808080;

  double startTime = 0.0;       // recording time at the left edge, s
  double heightUnit = 1.0;      // 10 / (mm per mV)
  double verticalOffset = 0.0;  // strips' shift in paper mm, positive downwards

 private:
  TSignal* signal = nullptr;
  double viewTime = 10.0;
  double viewDuration = 10.0;
  double widthUnit = 1.0;
  int W = 40;
  int H = 20;
  std::array<bool, maxChannels> visible{true, true, true, true, true, true, true, true,
                                        true, true, true, true, true, true, true, true};
};
