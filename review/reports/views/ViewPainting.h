#pragma once
// Internal to the report views: text placed by its top-left corner, pixel rounding,
// raw-sample arithmetic, clock labels and the ECG paper grid and calibration pulse that
// the strip, ECG and single-beat views share.
#include <QColor>
#include <QPainter>

#include <cstdint>
#include <string>

namespace views {

// Text measured and drawn as the views lay it out: width, line height, top-left corner.
int textWidth(const QPainter& canvas, const std::string& text);
int textHeight(const QPainter& canvas);
void textOut(QPainter& canvas, int x, int y, const std::string& text);
// The same with the background behind the text filled.
void textOutOpaque(QPainter& canvas, int x, int y, const std::string& text, const QColor& background);
void setBold(QPainter& canvas, bool bold);

// trunc(v + 0.5), kept within the pixel range.
int roundPixel(double v);
// A shift right of a raw product; counts outside 0..62 leave nothing or the value.
std::int64_t shiftDown(std::int64_t value, int bits);
// "hh:nn:ss" of a whole number of seconds.
std::string clockLabel(long long seconds);
// The smallest multiple of step not below value (step > 0).
long long ceilToMultiple(long long value, long long step);
// The label step of the strip views: 1, 5, 10, 30 or 60 s for the seconds a label spans.
int stripLabelStep(double seconds);
// A label in a chart format: a time of day of the day value v when the format holds
// "hh", "nn" or "ss" (or one letter of them), else the number by its digit pattern.
std::string formatLabel(const std::string& format, double v);

// The short date of a day value (days since 30 December 1899).
std::string shortDate(double days);

// ECG paper on (x0, y0, w, h) with 5 mm squares of `bigSquare` pixels: squares of
// `dotSize` pixels every 1 mm from 20 px up, dotted lines every 5 mm from 10 px up.
void drawEcgGrid(QPainter& canvas, int x0, int y0, int w, int h, double bigSquare, int lineWidth,
                 const QColor& dotColor, const QColor& lineColor);

// A calibration pulse after a trace ending at x (pixels from x0): over a window of
// `window` pixels in steps of q, a level from halfHeight below the baseline up at a
// quarter of the window and back down at three quarters.
void drawCalibrationPulse(QPainter& canvas, int x0, double x, double q, int baseline, double window,
                          int halfHeight);

}  // namespace views
