/*
 * Draws the leads of an ECG strip in columns and rows over a grid, with optional calibration
 * pulses and time labels, lead names and the heart rate. traces() works out the polylines once;
 * drawTraces paints them and clearPlace searches the same points for a spot where the heart rate
 * covers no trace. Every column shows the same time span. The view font is set first because the
 * text measurements depend on it, and the rate comes last because its place depends on the traces.
 */
#include "TfrEcgView.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

#include "ViewPainting.h"

// Whole division: 12 leads in 2 columns give 6 rows. The minimum of 1 keeps later divisions by the
// row count valid when there are fewer leads than columns.
int TfrEcgView::rowsPerColumn() const {
  return std::max(1, leadCount() / columns());
}

void TfrEcgView::CustomDraw(QPainter& canvas) {
  SetViewFont(canvas);
  const QRect rect = pixelRect();
  if (rect.width() <= 0 || rect.height() <= 0) return;
  const std::vector<Trace> drawn = stripLength > 0.0 ? traces(rect) : std::vector<Trace>{};
  if (stripLength > 0.0) {
    if (showGrid) drawGrid(canvas, rect);
    drawTraces(canvas, rect, drawn);
  }
  if (showTimeScale == 1) drawTimeLabels(canvas, rect);
  if (stripLength > 0.0) drawLeadLabels(canvas, rect);
  const std::string rate = heartRateText();
  if (rate.empty()) return;
  canvas.save();
  // Bold must be on before the text is measured, as drawHeartRate writes it in bold.
  views::setBold(canvas, true);
  const QSize label(views::textWidth(canvas, rate), views::textHeight(canvas));
  const QPoint at = clearPlace(rect, label, drawn);
  drawHeartRate(canvas, at.x(), at.y(), rate);
  canvas.restore();
}

QPoint TfrEcgView::clearPlace(QRect rect, QSize size, const std::vector<Trace>& traces) const {
  const int margin = size.height() / 2;
  const auto clear = [&](QPoint at, int gap) {
    const QRect box = QRect(at, size).adjusted(-gap, -gap, gap, gap);
    for (const Trace& trace : traces) {
      // Without a calibration pulse this rectangle is null, and a null QRect intersects nothing.
      if (trace.pulse().intersects(box)) return false;
      const QPolygon& p = trace.points;
      // The binary search needs points in rising x order, which traces() ensures by adding q at
      // each step. Going back one point then includes the segment that enters the box from the
      // left.
      auto k =
          std::lower_bound(p.begin(), p.end(), box.left(), [](const QPoint& q, int x) { return q.x() < x; });
      if (k != p.begin()) --k;
      for (; k != p.end() && k->x() <= box.right(); ++k) {
        const QPoint& next = k + 1 != p.end() ? *(k + 1) : *k;
        // Tests the segment's bounding box, not the line itself, so a slanted segment may count as
        // touching though it passes beside the text.
        const QRect segment = QRect(*k, next).normalized().adjusted(0, 0, 1, 1);
        if (segment.intersects(box)) return false;
      }
    }
    return true;
  };
  const int right = rect.right() - margin - size.width(), middle = rect.left() + rect.width() / 2;
  const int top = rect.top() + margin / 2, bottom = rect.bottom() - margin / 2 - size.height();
  // At least 1, or the loops over x below would never end for a very narrow text.
  const int step = std::max(1, size.width() / 4);
  std::vector<QPoint> places;  // the top of the right half, leftwards, then the bottom of the left half
  for (int x = right; x >= middle; x -= step) places.emplace_back(x, top);
  for (int x = middle - size.width(); x >= rect.left() + margin; x -= step) places.emplace_back(x, bottom);
  // A quarter of the text's height from the traces where they leave that room, else a pen's width.
  for (const int gap : {std::max(lineWidthFor(0.2) + 1, size.height() / 4), lineWidthFor(0.2) + 1})
    for (const QPoint& at : places)
      if (clear(at, gap)) return at;
  // No place is clear, so the text goes to the top right corner, over the traces.
  return {right, top};
}

void TfrEcgView::drawGrid(QPainter& canvas, QRect rect) const {
  const int x0 = rect.left(), y0 = rect.top(), w = rect.width(), h = rect.height();
  const double bigSquare = (w * 0.5 / stripLength) * 0.2;
  const int g = lineWidthFor(0.1);
  const QColor grey(128, 128, 128);
  views::drawEcgGrid(canvas, x0, y0, w, h, bigSquare, g, Qt::black, grey);
  if (columns() == 2) {
    canvas.save();
    QPen pen(grey);
    pen.setWidth(2 * g);
    canvas.setPen(pen);
    canvas.drawLine(x0 + w / 2, y0, x0 + w / 2, y0 + h);
    canvas.restore();
  }
}

std::vector<TfrEcgView::Trace> TfrEcgView::traces(QRect rect) const {
  const int n = leadCount(), m = samplesPerLead();
  // Each trace starts at sample 10, so a strip of 10 samples or fewer has nothing to draw.
  if (n == 0 || m <= 10) return {};
  const int x0 = rect.left(), y0 = rect.top(), w = rect.width(), h = rect.height();
  const int c = columns(), r = rowsPerColumn();
  const double rowHeight = static_cast<double>(h) / r;
  const double columnWidth = static_cast<double>(w) / c;
  const double q = columnWidth / m;
  const double bigSquare = (w / stripLength) * 0.2;
  const TraceScale scale = traceScale(bigSquare);
  const double window = showCalibration == 1 ? bigSquare * 0.5 : 0.0;
  const int halfHeight =
      static_cast<int>(views::shiftDown(static_cast<std::int64_t>(scale.rangeFactor * window), resolution));
  // Leaves room for the pulse and five samples more at the column's end. With 2500 samples, q 0.2
  // and a window of 10 pixels the limit is 2445, so the trace ends at 489 of 500 pixels.
  const double limit = m - window / q - 5;
  std::vector<Trace> out(n);
  for (int i = 0; i < n; ++i) {
    const std::vector<short>& lead = samples[i];
    const int baseline = y0 + static_cast<int>(scale.pixelsPerMillivolt * 0.1 * baselineOffset +
                                               rowHeight / 2 + (i % r) * rowHeight);
    const int mean = meanOf(lead, 0, m);
    double x = (i / r) * columnWidth + 10 * q;
    QPolygon& trace = out[i].points;
    // The pixels per millivolt come from the full width, so dividing by the column count fits the
    // height to the column's narrower time scale: 40 become 20 in two columns.
    trace << QPoint(x0 + static_cast<int>(x), baseline - scale.displacement(lead[10], mean) / c);
    for (int j = 10; j < limit && j + 1 < m;) {
      ++j;
      x += q;
      trace << QPoint(x0 + static_cast<int>(x), baseline - scale.displacement(lead[j], mean) / c);
    }
    // Kept unrounded and relative to the rectangle's left edge, unlike the points; drawTraces
    // passes that edge separately.
    out[i].end = x;
    out[i].baseline = baseline;
    out[i].window = window;
    out[i].halfHeight = halfHeight;
  }
  return out;
}

QRect TfrEcgView::Trace::pulse() const {
  if (!(window > 0.0) || points.isEmpty()) return {};
  const int left = points.last().x();
  return QRect(left, baseline - halfHeight, static_cast<int>(window) + 2, 2 * halfHeight + 1);
}

void TfrEcgView::drawTraces(QPainter& canvas, QRect rect, const std::vector<Trace>& traces) const {
  if (traces.empty()) return;
  const int m = samplesPerLead();
  // Must match the pixels per sample in traces(). A trace exists only with more than 10 samples,
  // so m is not 0 here.
  const double q = static_cast<double>(rect.width()) / columns() / m;
  QPen pen(Qt::black);
  pen.setWidth(lineWidthFor(0.2));
  canvas.save();
  canvas.setPen(pen);
  canvas.setBrush(Qt::NoBrush);
  for (const Trace& trace : traces) {
    canvas.drawPolyline(trace.points);
    if (trace.window > 0.0)
      views::drawCalibrationPulse(canvas, rect.left(), trace.end, q, trace.baseline, trace.window,
                                  trace.halfHeight);
  }
  canvas.restore();
}

void TfrEcgView::drawTimeLabels(QPainter& canvas, QRect rect) const {
  if (!(stripLength > 0.0)) return;
  const int x0 = rect.left(), w = rect.width();
  canvas.save();
  canvas.setPen(QColor(128, 128, 128));
  views::setBold(canvas, true);
  const int labelWidth = views::textWidth(canvas, "00:00:00");
  const int t = views::textHeight(canvas);
  const int step = views::stripLabelStep((labelWidth + 10) * stripLength / w / columns());
  const int bottom = rect.top() + rect.height();
  // Stands one text line above the clock labels and relies on the grey pen and bold font set
  // above.
  drawDate(canvas, x0 + 5, bottom - 2 * t - 5);
  const double c0 = startClock();
  const long long last = static_cast<long long>(c0 + stripLength);
  for (long long s = views::ceilToMultiple(static_cast<long long>(c0), step); s <= last; s += step) {
    const int xo = static_cast<int>(w * 0.5 * (s - c0) / stripLength) - labelWidth / 2;
    // The first label can lie before the strip's start, since c0 is cut to whole seconds. Labels
    // reaching more than 20 pixels past the left edge are left out.
    if (xo < -20) continue;
    views::textOut(canvas, x0 + xo, bottom - t - 5, views::clockLabel(s));
    views::textOut(canvas, x0 + xo + w / 2, bottom - t - 5, views::clockLabel(s));
  }
  canvas.restore();
}

// Uses the same column (i / r) and row (i % r) as traces(), so both must change together. Divides
// by stripLength, which the caller has checked to be above 0.
void TfrEcgView::drawLeadLabels(QPainter& canvas, QRect rect) const {
  const int n = leadCount();
  if (n == 0) return;
  const int c = columns(), r = rowsPerColumn();
  const double rowHeight = static_cast<double>(rect.height()) / r;
  const double columnWidth = static_cast<double>(rect.width()) / c;
  const int g2 = static_cast<int>(c * (rect.width() / stripLength) * 0.2);
  canvas.save();
  canvas.setPen(Qt::black);
  views::setBold(canvas, true);
  for (int i = 0; i < n; ++i) {
    if (leadNames[i].empty()) continue;
    views::textOut(canvas, static_cast<int>(rect.left() + (i / r) * columnWidth + g2 / 6),
                   rect.top() + g2 / 12 + static_cast<int>(g2 * 0.1 * baselineOffset + (i % r) * rowHeight),
                   leadNames[i]);
  }
  canvas.restore();
}
