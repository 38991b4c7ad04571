/*
 * Paints an ECG strip in layers: grid, traces, clock labels, lead names and beat marks, each over
 * the one before. The width stands for the whole strip length in either layout, so with two
 * columns each holds half of the width and shows the first half of the strip for its own leads.
 * The pixel width of 0.2 s, `bigSquare`, is worked out once and sets the grid, the trace scale and
 * the calibration pulse. The traces and lead names share the row helpers, which keeps every name
 * beside its trace.
 */
#include "TfrSignalView.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

#include "NumberSteps.h"
#include "ReportUnits.h"
#include "TSignal.h"
#include "ViewPainting.h"

namespace {

// Row height and rows per column of the two-column layout.
int twoColumnRowHeight(int height, int leads) {
  // Twelve leads in 780 pixels give 780 / 13 * 2 + 2 = 122 pixels per row.
  return (height / (leads + 1)) * 2 + 2;
}
int twoColumnRows(int leads) {
  // Rounds up, so that 3 leads take 2 rows and the second column may end one row early.
  return static_cast<int>(leads * 0.5 + 0.5);
}

}  // namespace

void TfrSignalView::CustomDraw(QPainter& canvas) {
  SetViewFont(canvas);
  const QRect rect = pixelRect();
  canvas.fillRect(rect, Qt::white);
  if (rect.width() <= 0 || rect.height() <= 0) return;
  // A strip of 10 s on 1000 pixels gives 20. Without a strip length it stays 0 and just the
  // background and the heart rate are painted.
  const double bigSquare = stripLength > 0.0 ? rect.width() / stripLength * 0.2 : 0.0;
  if (stripLength > 0.0) {
    views::drawEcgGrid(canvas, rect.left(), rect.top(), rect.width(), rect.height(), bigSquare,
                       lineWidthFor(0.1), Qt::black, Qt::black);
    drawTraces(canvas, rect, bigSquare);
  }
  drawTimeLabels(canvas, rect);
  if (stripLength > 0.0) drawLeadLabels(canvas, rect, bigSquare);
  drawMarks(canvas, rect);
}

// The trace stops one calibration window (0.2 s) and 5 samples before its column's end.
int TfrSignalView::tracedSamples(int m, double stripLength, bool twoColumns) {
  // 5000 samples over 10 s give 5000 - 100 - 5 = 4895 and so 4896 traced samples, or 2396 in two
  // columns. The callers must rule out m < 1, for which the clamp below has no valid range; a very
  // short strip still keeps one sample.
  const double limit = (twoColumns ? std::trunc(m / 2.0 + 0.5) : m) - 0.2 * m / stripLength - 5;
  return std::clamp(static_cast<int>(std::ceil(limit)) + 1, 1, m);
}

double TfrSignalView::secondsAcross(double width) {
  constexpr double paperSpeed = 25.0;  // mm/s
  // At this speed 250 mm of paper hold 10 s.
  return report_units::unitsToMm(width) / paperSpeed;
}

double TfrSignalView::tracedSeconds(const TSignal& signal, double stripLength, bool twoColumns) {
  const int m = signal.timeToSample(stripLength);
  if (m < 1) return stripLength;
  // At 500 samples per second, the 4896 samples of a full 10 s strip last 9.792 s.
  return static_cast<double>(tracedSamples(m, stripLength, twoColumns)) / signal.getSampleRate();
}

void TfrSignalView::drawTraces(QPainter& canvas, QRect rect, double bigSquare) const {
  const int n = leadCount(), m = samplesPerLead();
  if (n == 0 || m == 0) return;
  const int x0 = rect.left(), y0 = rect.top(), w = rect.width(), h = rect.height();
  const TraceScale scale = traceScale(bigSquare);
  const double q = static_cast<double>(w) / m;
  const int halfHeight = static_cast<int>(
      views::shiftDown(static_cast<std::int64_t>(scale.rangeFactor * bigSquare), resolution));
  // The offset counts tenths of a millivolt and moves the baseline down: 5 at 40 pixels per
  // millivolt is 20 pixels.
  const double shift = scale.pixelsPerMillivolt * 0.1 * baselineOffset;
  const bool two = twoColumns != 0;
  const int rowHeight = two ? twoColumnRowHeight(h, n) : h / n;
  const int rows = twoColumnRows(n);
  const int traced = tracedSamples(m, stripLength, two);
  QPen pen(Qt::black);
  pen.setWidth(lineWidthFor(0.2));
  canvas.save();
  canvas.setPen(pen);
  for (int i = 0; i < n; ++i) {
    const std::vector<short>& lead = samples[i];
    // Splits the leads at the middle, an odd one going to the first column: of 5 leads, 0 to 2
    // stand left and 3 and 4 right.
    const int column = two ? (2 * i) / n : 0;
    const int row = two ? i % rows : i;
    const int baseline = y0 + static_cast<int>(shift + rowHeight / 2.0) + row * rowHeight;
    // The mean covers the whole strip, including samples that are not traced, and puts the lead's
    // average on its baseline.
    const int mean = meanOf(lead, 0, m);
    // Half of the samples at q pixels each is w / 2, the start of the second column.
    double x = two ? (m * 0.5) * q * column : 0.0;
    QPolygon trace;
    trace << QPoint(x0 + static_cast<int>(x), baseline - scale.displacement(lead[0], mean));
    for (int k = 1; k < traced; ++k) {
      x += q;
      trace << QPoint(x0 + static_cast<int>(x), baseline - scale.displacement(lead[k], mean));
    }
    canvas.drawPolyline(trace);
    // `x` still holds the place of the last traced sample, so the pulse follows directly on the
    // trace.
    views::drawCalibrationPulse(canvas, x0, x, q, baseline, bigSquare, halfHeight);
  }
  if (two) {
    canvas.setBrush(Qt::white);
    // A white bar 7 pixels wide with a black outline parts the columns; it comes after the traces
    // to cover what reaches into it.
    canvas.drawRect(QRect(QPoint(x0 + w / 2 - 3, y0), QPoint(x0 + w / 2 + 3, y0 + h + 1)));
  }
  canvas.restore();
}

void TfrSignalView::drawTimeLabels(QPainter& canvas, QRect rect) const {
  if (!(stripLength > 0.0)) return;
  const int x0 = rect.left(), w = rect.width();
  canvas.save();
  canvas.setPen(QColor(128, 128, 128));
  views::setBold(canvas, true);
  const int labelWidth = views::textWidth(canvas, "00:00:00") + 10;
  const int t = views::textHeight(canvas);
  // Passes the time one label covers: 70 pixels on a 10 s strip of 1000 pixels are 0.7 s. The bold
  // font is set before measuring, since it changes the width.
  const int step = views::stripLabelStep(labelWidth * stripLength / w);
  const int bottom = rect.top() + rect.height();
  drawDate(canvas, x0 + 5, bottom - 2 * t - 5);
  const double c0 = startClock();
  const int columns = twoColumns ? 2 : 1;
  const long long last = static_cast<long long>(stripLength / columns + c0);
  // The labels fall on multiples of the step, not on the strip's start: from 43 s with a step of 5
  // the first is 45, drawn 2 s into the strip.
  for (long long s = views::ceilToMultiple(static_cast<long long>(c0), step); s <= last; s += step) {
    const int x = x0 + static_cast<int>(w * (s - c0) / stripLength);
    views::textOut(canvas, x, bottom - t - 5, views::clockLabel(s));
    if (twoColumns) views::textOut(canvas, x + w / 2, bottom - t - 5, views::clockLabel(s));
  }
  canvas.restore();
}

void TfrSignalView::drawLeadLabels(QPainter& canvas, QRect rect, double bigSquare) const {
  const int n = leadCount();
  if (n == 0) return;
  const int x0 = rect.left(), y0 = rect.top();
  const int p = traceScale(bigSquare).pixelsPerMillivolt;
  const int o = p / 3;
  canvas.save();
  canvas.setPen(Qt::black);
  views::setBold(canvas, true);
  const int rowHeight = twoColumnRowHeight(rect.height(), n);
  const int rows = twoColumnRows(n);
  for (int i = 0; i < n; ++i) {
    // Skipping an unnamed lead leaves its row free, because the places follow from the index.
    if (leadNames[i].empty()) continue;
    if (twoColumns)
      views::textOut(canvas, x0 + ((2 * i) / n) * (rect.width() / 2) + o,
                     y0 + o + (i % rows) * rowHeight + static_cast<int>(p * 0.1 * baselineOffset + 9),
                     leadNames[i]);
    else
      views::textOut(canvas, x0 + o,
                     y0 + o + static_cast<int>(p * 0.1 * baselineOffset) + i * (rect.height() / n),
                     leadNames[i]);
  }
  canvas.restore();
}

std::vector<int> TfrSignalView::labelPlaces(const std::vector<int>& marks, const std::vector<int>& widths,
                                            bool centred, int left, int right, int a) {
  std::vector<int> places;
  int free = left;
  const int count = static_cast<int>(marks.size());
  for (int k = 0; k < count; ++k) {
    const int m = marks[k], w = widths[k];
    int x = -1;
    if (centred) {
      if (m - w / 2 >= free && m - w / 2 + w <= right) x = m - w / 2;
    } else if (m + a + 1 + w <= (k + 1 < count ? marks[k + 1] - a - 1 : right)) {
      x = m + a + 1;
    } else if (m - a - 1 - w >= std::max(free, k > 0 ? marks[k - 1] + a + 1 : left)) {
      x = m - a - 1 - w;
    }
    // Later labels may start only after this one and a gap of `a`; the marks must therefore come
    // in ascending order.
    if (x >= free) free = x + w + a;
    // -1 stands for no room. An entry is added for it too, so that places keep the same indices as
    // marks and widths.
    places.push_back(x >= 0 && x >= left ? x : -1);
  }
  return places;
}

void TfrSignalView::drawMarks(QPainter& canvas, QRect rect) const {
  const int x0 = rect.left(), y0 = rect.top(), w = rect.width();
  canvas.save();
  views::setBold(canvas, false);
  const int a = views::textWidth(canvas, "0") / 2, e = views::textHeight(canvas) / 2;
  if (stripLength > 0.0) {
    const double pps = w / stripLength;
    const int columns = twoColumns ? 2 : 1;
    // Two columns use the first half of the marks by count, rounded down: 5 of 11.
    const int drawn = static_cast<int>(marks.size()) / columns;
    std::vector<int> at;
    std::vector<std::string> times;
    std::vector<int> widths;
    for (int k = 0; k < drawn; ++k) {
      const double x = (marks[k].time - stripStart) * pps;
      // Skipping here keeps `at`, `times` and `widths` parallel, as labelPlaces requires.
      if (!(x >= 0.0 && x < w)) continue;
      at.push_back(static_cast<int>(x));
      times.push_back(formatFloat("0.00", marks[k].rr));
      widths.push_back(views::textWidth(canvas, times.back()));
    }
    canvas.setPen(Qt::black);
    canvas.setBrush(Qt::black);
    // The times first: a time reaching over the next mark leaves that mark whole.
    for (int c = 0; c < columns; ++c) {
      std::vector<int> marksAt;
      for (int p : at) marksAt.push_back(x0 + c * (w / 2) + p);
      // In the first column the times stand level with the triangles and so must go beside them;
      // in the second they start at the triangles' tips and can be centred.
      const auto places = labelPlaces(marksAt, widths, c == 1, c == 0 ? x0 : x0 + w / 2, x0 + w, a);
      for (std::size_t k = 0; k < places.size(); ++k)
        if (places[k] >= 0)
          views::textOutOpaque(canvas, places[k], c == 0 ? y0 + 2 : y0 + e + 2, times[k], Qt::white);
      for (int m : marksAt) {
        const QPoint corners[] = {{m - a, y0 + 2}, {m, y0 + e + 2}, {m + a, y0 + 2}};
        canvas.drawPolygon(corners, 3);
      }
    }
  }
  // Drawn even without a strip length, ten digit widths from the right edge and just below the
  // second column's times.
  drawHeartRate(canvas, x0 + w - 20 * a, y0 + 3 * e + 2, heartRateText());
  canvas.restore();
}
