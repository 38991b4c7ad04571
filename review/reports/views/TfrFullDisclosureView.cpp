/*
 * Copies one lead's page of samples as 16-bit values and paints it as stacked rows, fitting each
 * row's samples to the pixel width. setSignal sizes the page from the start time, row length and
 * row count, so these must be set before it; changing them later copies nothing anew. Painting
 * clears the view, writes the clock labels and then lays the traces over them. A row with fewer
 * samples than pixels is joined as a line, while other rows go through decimateMinMax.
 */
#include "TfrFullDisclosureView.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdint>

#include "ClockTime.h"
#include "TSignal.h"
#include "ViewPainting.h"

void TfrFullDisclosureView::setSignal(TSignal* signal, int lead) {
  samples.clear();
  // The old page is already gone here, so a null signal or a bad lead leaves `samples` empty and
  // drawTraces paints nothing.
  if (!signal || lead < 0 || lead >= signal->getChannelCount()) return;
  // The default 40 rows of 30 s ask for 1200 s of samples in one block.
  const int m = std::max(0, signal->timeToSample(rowCount * rowLength));
  std::vector<double> buffer(m);
  signal->getSamples(lead, signal->timeToSample(startTime), m, buffer.data());
  std::vector<short>& page = samples.emplace_back(m);
  for (int i = 0; i < m; ++i) page[i] = TSignal::toSample16(buffer[i]);
  samplingRate = signal->getSampleRate();
  resolution = signal->getResolution();
  rangeMinimum = signal->getMinimum();
  rangeMaximum = signal->getMaximum();
}

void TfrFullDisclosureView::decimateMinMax(const short* samples, int count, int columns, short* minima,
                                           short* maxima) {
  if (count <= 0 || columns <= 0 || count < columns) return;
  const int perColumn = count / columns;
  const int remainder = count % columns;
  // Up to 16 samples per column are all read; with 17 to 32 every second one is read, with 40
  // every third, which bounds the reads per column.
  const int step = ((perColumn - 1) >> 4) + 1;
  int end = 0, spread = 0, read = 0;
  short last = samples[0];
  for (int k = 0; k < columns; ++k) {
    end += perColumn;
    spread += remainder;
    // Carrying the remainder makes the columns use up exactly `count` samples: 10 samples in 4
    // columns end at 2, 5, 7 and 10.
    if (spread >= columns) {
      spread -= columns;
      ++end;
    }
    // Starting from the last value read makes the ranges of neighbouring columns meet, so the
    // strokes join into one trace.
    short low = last, high = last;
    for (; read < end && read < count; read += step) {
      const short v = samples[read];
      if (v > high)
        high = v;
      else if (v < low)
        low = v;
      last = v;
    }
    minima[k] = low;
    maxima[k] = high;
    // The next column begins on this column's final sample, which a step above 1 may have jumped
    // over.
    read = end - 1;
  }
}

void TfrFullDisclosureView::CustomDraw(QPainter& canvas) {
  SetViewFont(canvas);
  const QRect rect = pixelRect();
  canvas.fillRect(rect, Qt::white);
  drawRowLabels(canvas, rect);
  drawTraces(canvas, rect);
}

void TfrFullDisclosureView::drawRowLabels(QPainter& canvas, QRect rect) const {
  if (rowCount <= 0) return;
  canvas.save();
  canvas.setPen(QColor(192, 192, 192));
  views::setBold(canvas, true);
  if (dateTime > 0)
    views::textOut(canvas, rect.left() + static_cast<int>(1.3 * views::textWidth(canvas, "00:00:00")),
                   rect.top(), views::shortDate(daysFromSeconds(startTime, dateTime)));
  const double h = static_cast<double>(rect.height()) / rowCount;
  const double c0 = secondsFromDays(dateTime - std::trunc(dateTime)) + startTime;
  long long s = static_cast<long long>(c0);
  // Rounds up to a full ten seconds: 43 becomes 50, while 40 stays.
  s = (s + 9) / 10 * 10;
  for (int i = 0; i < rowCount; ++i) {
    views::textOut(canvas, rect.left() + 5, rect.top() + static_cast<int>(i * h), views::clockLabel(s));
    s = static_cast<long long>(s + rowLength);
  }
  canvas.restore();
}

void TfrFullDisclosureView::drawTraces(QPainter& canvas, QRect rect) const {
  const int n = static_cast<int>(samples.size());
  const int m = n > 0 ? static_cast<int>(samples.front().size()) : 0;
  const int w = rect.width();
  if (rowCount <= 0 || n <= 0 || w <= 0) return;
  const int r = m / rowCount;
  if (r <= 0) return;
  const int x0 = rect.left(), y0 = rect.top();
  const double h = static_cast<double>(rect.height()) / rowCount;
  const int l = static_cast<int>(h / n);
  // The factor 256 keeps the fraction of the gain in integer arithmetic, and the 8 extra bits of
  // `shift` take it out again. With l = 20, gain 2.5 and 12 bits, a value of 4096 gives 4096 *
  // 12800 / 2^20 = 50 pixels.
  const std::int64_t amplitude = static_cast<std::int64_t>(l * 256 * gain);
  const int shift = resolution + 8;
  const auto pixels = [&](std::int64_t value) {
    return static_cast<int>(views::shiftDown(value * amplitude, shift));
  };
  canvas.save();
  canvas.setPen(QPen(Qt::black, 1));
  std::vector<short> minima(r < w ? 0 : w), maxima(r < w ? 0 : w);
  std::vector<QLine> strokes;
  std::vector<QPoint> dots;
  for (int j = 0; j < n; ++j) {
    const std::vector<short>& lead = samples[j];
    for (int i = 0; i < rowCount; ++i) {
      const int baseline = y0 + static_cast<int>(h * i) + l / 2 + j * l;
      const int first = i * r;
      if (r < w) {
        std::int64_t sum = 0;
        for (int k = first; k < first + r; ++k) sum += lead[k];
        // Each row is centred on its own mean, so a slow drift of the signal does not carry the
        // trace out of its row.
        const std::int64_t mean = sum / r;
        // The line runs on to the next row's first sample to reach the right edge; the last row
        // has no such sample and stops one step short.
        const int lastIndex = std::min(first + r, m - 1);
        const double step = static_cast<double>(w) / r;
        double x = 0.0;
        QPolygon row;
        row << QPoint(x0, baseline - pixels(lead[first] - mean));
        for (int k = first + 1; k <= lastIndex; ++k) {
          x += step;
          row << QPoint(x0 + static_cast<int>(x), baseline - pixels(lead[k] - mean));
        }
        canvas.drawPolyline(row);
        continue;
      }
      // Here r >= w holds, which decimateMinMax needs: with fewer samples than columns it would
      // leave the previous row's values in both buffers.
      decimateMinMax(lead.data() + first, r, w, minima.data(), maxima.data());
      std::int64_t sum = 0;
      for (int k = 0; k < w; ++k) sum += (minima[k] + maxima[k]) >> 1;
      const std::int64_t mean = sum / w;
      for (int k = 0; k < w; ++k) {
        const int a = pixels(minima[k] - mean), b = pixels(maxima[k] - mean);
        // Equal ends give a stroke without length, so such a column is kept as a point.
        if (a == b)
          dots.emplace_back(x0 + k, baseline - a);
        else
          strokes.emplace_back(x0 + k, baseline - a, x0 + k, baseline - b);
      }
    }
  }
  canvas.drawLines(strokes.data(), static_cast<int>(strokes.size()));
  canvas.drawPoints(dots.data(), static_cast<int>(dots.size()));
  canvas.restore();
}
