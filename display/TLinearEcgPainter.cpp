/*
 * Paints the ECG strip in layers: background, highlight and selected beat, grid, traces, time
 * labels, lead names and beat annotations. paint fixes that order and refreshes the cached traces
 * from the geometry before anything reads them. Beat colours are worked out per pixel column, then
 * either an envelope of minimum and maximum per column or a joined line through the samples is
 * drawn, depending on whether samples are fewer than columns. The geometry supplies the
 * coordinates and the scene the colours, beats and switches; two small batch classes gather lines
 * so that the painter is called per colour run.
 */
#include "TLinearEcgPainter.h"

#include <QDate>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLine>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QPolygon>

#include <cmath>

#include "BeatTypeLabels.h"
#include "ClockTime.h"
#include "ColorCode.h"
#include "TBeatClassification.h"
#include "TBeatList.h"
#include "TLinearEcgTraces.h"
#include "TSignal.h"
#include "interpolateChannel.h"

// Colours are 0x00BBGGRR codes for colorFromCode, so 0x0000FF is red for P and 0xFF0000 blue for
// Q.
const TLinearEcgPainter::WavePoint TLinearEcgPainter::wavePoints[5] = {{TBeat::pWaveTime, 'P', 0x0000FF},
                                                                       {TBeat::qWaveTime, 'Q', 0xFF0000},
                                                                       {TBeat::rWaveTime, 'R', 0x008000},
                                                                       {TBeat::sWaveTime, 'S', 0x000080},
                                                                       {TBeat::tWaveTime, 'T', 0x800080}};

namespace {

// Writes text with its top-left corner at (x, y), on a box of `box` when it is valid.
void textOut(QPainter& painter, int x, int y, const QString& text, const QColor& box = QColor()) {
  const QFontMetrics metrics = painter.fontMetrics();
  if (box.isValid()) painter.fillRect(x, y, metrics.horizontalAdvance(text), metrics.height(), box);
  // drawText places the baseline at its y, so the ascent is added to make y the top of the text.
  painter.drawText(x, y + metrics.ascent(), text);
}

QDate dateOfDays(double days) {
  // Day 0 is 30 December 1899, so day 2 is 1 January 1900; floor drops the time of day.
  return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(days)));
}

// Lines and single pixels of one colour, drawn in one call each when the colour changes.
class ColumnBatch {
 public:
  explicit ColumnBatch(QPainter& painter) : painter(painter) {}
  // Draws whatever is still gathered, so the painter must outlive the batch.
  ~ColumnBatch() { flush(); }
  void add(const QColor& color, int x, int ya, int yb) {
    // The gathered lines belong to the previous colour and must be drawn before current changes.
    if (color != current) {
      flush();
      current = color;
    }
    // A column whose two ends fall on the same row is kept as a single pixel rather than a line of
    // no length.
    if (ya == yb)
      points.emplace_back(x, ya);
    else
      lines.emplace_back(x, ya, x, yb);
  }
  void flush() {
    if (lines.empty() && points.empty()) return;
    painter.setPen(QPen(current, 0));
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    painter.drawPoints(points.data(), static_cast<int>(points.size()));
    lines.clear();
    points.clear();
  }

 private:
  QPainter& painter;
  QColor current;
  std::vector<QLine> lines;
  std::vector<QPoint> points;
};

// A trace of joined points, one polyline per run of one colour.
class PolylineBatch {
 public:
  // The start point makes the list non-empty from the outset, and flush leaves one point behind,
  // so points.back() there is valid.
  PolylineBatch(QPainter& painter, QPoint start) : painter(painter) { points.push_back(start); }
  ~PolylineBatch() { flush(); }
  void lineTo(const QColor& color, QPoint to) {
    if (color != current) {
      flush();
      current = color;
    }
    points.push_back(to);
  }
  void flush() {
    if (points.size() > 1) {
      painter.setPen(QPen(current, 0));
      painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    }
    // The last point opens the next run, so the trace stays joined where its colour changes.
    const QPoint last = points.back();
    points.assign(1, last);
  }

 private:
  QPainter& painter;
  QColor current;
  std::vector<QPoint> points;
};

}  // namespace

QColor TLinearEcgPainter::color(const char* name, const QColor& fallback) const {
  if (!scene.colors) return fallback;
  return scene.colors->color(name).value_or(fallback);
}

QColor TLinearEcgPainter::labelColor(const char* name) const {
  // An empty table stands in when the scene has none, so the label colour still goes through
  // visibleColor with the background.
  static const ColorCodeTable none;
  return (scene.colors ? *scene.colors : none).visibleColor(name, scene.backgroundColor);
}

void TLinearEcgPainter::paint(QPainter& painter, const Options& options) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(0, 0, g.width(), g.height(), scene.backgroundColor);
  TSignal* signal = g.getSignal();
  // A zero span would make pps() divide by zero, so the layers that depend on it are left out.
  const bool spanShown = signal && g.getViewDuration() != 0.0;
  // The highlight and the selection belong to the screen and are left out of print. They come
  // before the grid so that its lines and the traces stay on top of them.
  if (!options.print) {
    if (spanShown) drawHighlight(painter);
    drawSelection(painter, options.focused);
  }
  if (spanShown) g.paper().draw(painter, Qt::transparent, scene.gridColor);
  // Must precede drawTraces and drawAnnotation, which read the leads and the reference levels from
  // this cache.
  traces.update(g);
  if (spanShown) drawTraces(painter);
  drawTimeLabels(painter);
  if (spanShown && g.visibleChannelCount() > 0) {
    drawNameLabels(painter);
    if (scene.showAnnotations) drawAnnotation(painter);
  }
  painter.restore();
}

void TLinearEcgPainter::drawHighlight(QPainter& painter) {
  if (scene.highlightEnd <= scene.highlightStart) return;
  const double s = std::max(scene.highlightStart, g.startTime);
  const double e = std::min(scene.highlightEnd, g.startTime + g.getViewDuration());
  const int left = static_cast<int>((s - g.startTime) * g.pps());
  const int right = static_cast<int>((e - g.startTime) * g.pps());
  // A highlight wholly outside the view also ends here: 2 to 5 s in a view from 10 s is clipped to
  // start 10 and end 5, so right is below left.
  if (right > left)
    painter.fillRect(left, 0, right - left, g.height(), color("Highlight", QColor(0xE0, 0xF0, 0xF0)));
}

void TLinearEcgPainter::drawSelection(QPainter& painter, bool focused) {
  TBeat beat;
  if (!scene.beatList || scene.selectedBeatId < 0 || !scene.beatList->getBeat(scene.selectedBeatId, beat))
    return;
  const auto [left, right] = g.beatColumns(beat.time, beat.duration);
  if (right <= left) return;
  const QRect box(left, 0, right - left, g.height());
  const QColor fill = color("BackSelect", QColor(0xD0, 0xD0, 0xD0));
  painter.setPen(QPen(color("SignalSelect", QColor(0xF0, 0xF0, 0xF0)), 2));
  // An invalid beat can still be selected; the cross pattern sets it apart from a valid one.
  painter.setBrush(beat.valid ? QBrush(fill) : QBrush(fill, Qt::DiagCrossPattern));
  // Drawn one pixel inside the box to leave room for the 2 px pen.
  painter.drawRect(box.adjusted(1, 1, -1, -1));
  painter.setBrush(Qt::NoBrush);
  if (!focused) return;
  const QPalette palette = QGuiApplication::palette();
  // Three nested frames, light at the top and left and dark at the bottom and right, give the
  // focused beat a raised edge.
  for (int i = 0; i < 3; ++i) {
    const QRect r = box.adjusted(i, i, -i - 1, -i - 1);
    painter.setPen(QPen(palette.color(QPalette::Light), 0));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(QPen(palette.color(QPalette::Dark), 0));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
  }
}

// The entry under the class's translated type label, else the one under the type's fixed
// name, so that every language colours the same classes.
std::optional<QColor> TLinearEcgPainter::classColor(const TBeatClass& beatClass) const {
  const std::string& label = beatClass.getLabel();
  // The part of the label before a slash is the key; without a slash find returns npos and substr
  // keeps the whole label. A name that is empty, has no entry or has an unreadable colour falls
  // through to the next. scene.colors must not be null here; beatColors checks it.
  for (const std::string& name : {label.substr(0, label.find('/')), beatTypeColorName(beatClass.getType())}) {
    const auto text = scene.colors->text(name);
    QColor parsed;
    if (!name.empty() && text && !text->empty() && parseColorCode(*text, parsed)) return parsed;
  }
  return std::nullopt;
}

std::vector<QColor> TLinearEcgPainter::beatColors() const {
  // Columns start as invalid colours, which the trace drawing replaces with the signal colour;
  // gaps between beats and invalid beats stay that way.
  std::vector<QColor> colors(std::max(g.width(), 0));
  if (!scene.beatList || !g.getSignal()) return colors;
  TBeat beat;
  // Begins with the beat under the left edge, so one that started before the view still colours
  // its visible part.
  bool found =
      scene.beatList->findBeatAt(g.startTime, beat) || scene.beatList->findFirstBeatAfter(g.startTime, beat);
  const double end = g.startTime + g.getViewDuration();
  while (found && beat.time < end) {
    if (beat.valid) {
      QColor beatColor = scene.signalColor;
      TBeatClass* beatClass =
          scene.classification && beat.classId != 0 ? scene.classification->getClass(beat.classId) : nullptr;
      if (beatClass && scene.colors) beatColor = classColor(*beatClass).value_or(beatColor);
      const auto [left, right] = g.beatColumns(beat.time, beat.duration);
      // Where two beats cover the same column, the later one in the list wins.
      for (int x = std::max(left, 0); x < std::min(right, g.width()); ++x) colors[x] = beatColor;
    }
    found = scene.beatList->getNext(beat.id, beat);
  }
  return colors;
}

void TLinearEcgPainter::drawTraces(QPainter& painter) {
  if (traces.leads().empty()) return;
  const std::vector<QColor> colors = beatColors();
  if (traces.isExpanded())
    drawExpanded(painter, colors);
  else
    drawCompressed(painter, colors);
}

void TLinearEcgPainter::drawCompressed(QPainter& painter, const std::vector<QColor>& colors) {
  const int W = g.width();
  // The calibration pulse takes the last 0.2 s of columns from the trace: at 100 px/s that is 20,
  // so a picture 1000 wide has its trace end at column 979.
  const double cw = scene.showCalibrator ? 0.2 * g.pps() : 0.0;
  int k = 0;
  for (const TLinearEcgTraces::Lead& lead : traces.leads()) {
    const int yc = g.stripCentre(k++);
    ColumnBatch batch(painter);
    // Declared outside the loop because its final value is the first column of the calibration
    // pulse.
    int x = 0;
    for (; x < W - cw; ++x) {
      // The stored extremes are relative to the lead's mean, which is added back because the gap
      // limit applies to raw samples.
      if (!TLinearEcgGeometry::isGap(lead.mins[x] + lead.mean) &&
          !TLinearEcgGeometry::isGap(lead.maxs[x] + lead.mean)) {
        const QColor& beatColor = colors[x].isValid() ? colors[x] : scene.signalColor;
        batch.add(beatColor, x, g.sampleRow(yc, lead.mins[x]), g.sampleRow(yc, lead.maxs[x]));
      } else if (x + 1 < W && lead.mins[x] != lead.mins[x + 1]) {
        // Reached where the next column's minimum differs, so a run of equal gap columns gets its
        // mark at the last one. Flushing first puts the mark over the columns drawn so far.
        batch.flush();
        drawGapMark(painter, x, Qt::DashLine);
      }
    }
    batch.flush();
    if (cw > 0) drawCalibration(painter, yc, x);
  }
}

void TLinearEcgPainter::drawCalibration(QPainter& painter, int centre, int firstColumn) {
  const int W = g.width();
  const double cw = 0.2 * g.pps();
  // 1 mV at the trace's own scale, whatever the amplifier's range.
  const int rows = static_cast<int>(std::lround(g.millivoltRows()));
  const int low = centre + rows / 2;
  // Derived from low rather than from the centre so that an odd height stays exact: 41 rows give
  // 20 below the centre and 21 above.
  const int high = low - rows;
  // The pulse fills the middle half of the reserved width: with W = 1000 and 20 columns it rises
  // at 985 and falls at 995.
  const int rise = W - static_cast<int>(0.75 * cw);
  const int fall = W - static_cast<int>(0.25 * cw);
  painter.setPen(QPen(scene.signalColor, 0));
  int level = low;
  std::vector<QPoint> points;
  for (int x = firstColumn; x < W; ++x) {
    // The vertical stroke joins the two levels; the pixels gathered from this column on use the
    // new one.
    if (x == rise || x == fall) {
      const int to = x == rise ? high : low;
      painter.drawLine(x, level, x, to);
      level = to;
    }
    points.emplace_back(x, level);
  }
  painter.drawPoints(points.data(), static_cast<int>(points.size()));
}

void TLinearEcgPainter::drawGapMark(QPainter& painter, int x, Qt::PenStyle style) {
  const int half = g.gapMarkHalf();
  // Code 128 sets just the lowest byte, which is red in this colour format, so marks are dark red.
  painter.setPen(QPen(colorFromCode(128), 0, style));
  // Marks the strips of all shown leads at this column, not just the lead in which the gap was
  // found.
  for (int k = 0; k < static_cast<int>(traces.leads().size()); ++k) {
    const int yc = g.stripCentre(k);
    painter.drawLine(x, yc - half, x, yc + half);
  }
}

void TLinearEcgPainter::drawExpanded(QPainter& painter, const std::vector<QColor>& colors) {
  const int W = g.width();
  const int n = g.spanSamples();
  const double p = static_cast<double>(W) / n;
  const auto columnColor = [&](int x) {
    // The bounds check matters because callers pass computed columns that may reach W.
    return x >= 0 && x < W && colors[x].isValid() ? colors[x] : scene.signalColor;
  };
  int k = 0;
  std::vector<double> values;
  for (const TLinearEcgTraces::Lead& lead : traces.leads()) {
    const int yc = g.stripCentre(k++);
    if (scene.interpolateMode == imLinear) {
      PolylineBatch batch(painter, QPoint(0, g.sampleRow(yc, lead.samples[0] - lead.mean)));
      double x = 0.0;
      for (int u = 0; u < n; ++u) {
        const QColor beatColor = columnColor(static_cast<int>(x));
        // Together with the look at u + 2 below, this needs n + 2 entries in samples.
        const int next = lead.samples[u + 1];
        if (!TLinearEcgGeometry::isGap(next)) {
          x += p;
          batch.lineTo(beatColor, QPoint(static_cast<int>(x), g.sampleRow(yc, next - lead.mean)));
        } else if (lead.samples[u + 2] != next) {
          batch.flush();
          drawGapMark(painter, static_cast<int>(x), Qt::SolidLine);
        }
      }
    } else {
      // One value per pixel column, refilled for each lead.
      values.assign(W, 0.0);
      interpolateChannel(g.getSignal()->getChannel(lead.channel), g.firstSample(), n, 0, W, values.data());
      // Interpolated values have fractions, so valueRow is used instead of sampleRow. Each segment
      // then takes the colour of the column at its left end.
      PolylineBatch batch(painter, QPoint(0, g.valueRow(yc, values[0], lead.mean)));
      for (int x = 1; x < W; ++x)
        batch.lineTo(columnColor(x - 1), QPoint(x, g.valueRow(yc, values[x], lead.mean)));
    }
  }
  // Marks need at least 4 px per sample to stay apart: 250 samples across 1000 columns just
  // qualify.
  if (!scene.sampleMarks || p < 4) return;
  painter.setPen(QPen(scene.signalColor, 0));
  painter.setBrush(scene.backgroundColor);
  // A second pass over the leads, after the traces are finished, so that no trace covers a mark.
  // The background brush makes the squares look hollow.
  k = 0;
  for (const TLinearEcgTraces::Lead& lead : traces.leads()) {
    const int yc = g.stripCentre(k++);
    for (int u = 0; u < n; ++u) {
      const int x = static_cast<int>(u * p);
      painter.drawRect(x - 1, g.sampleRow(yc, lead.samples[u] - lead.mean) - 1, 2, 2);
    }
  }
  painter.setBrush(Qt::NoBrush);
}

void TLinearEcgPainter::drawTimeLabels(QPainter& painter) {
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(labelColor("TimeLabel"));
  const QFontMetrics metrics = painter.fontMetrics();
  // One fixed text sets the width for the whole row, so the label spacing does not depend on the
  // digits shown.
  const int tw = metrics.horizontalAdvance(QStringLiteral("00:00:00"));
  const int th = metrics.height();
  const int H = g.height();
  if (scene.signalStart > 0) {
    // The date belongs to the left edge of the view, so it changes as scrolling passes midnight.
    const QDate date = dateOfDays(daysFromSeconds(g.startTime, scene.signalStart));
    // One row above the time labels: with H = 300 and a text height of 15 the date is at 265 and
    // the times at 280.
    textOut(painter, 5, H - 2 * th - 5, QLocale().toString(date, QLocale::ShortFormat));
  }
  for (const auto& label : g.timeLabels(tw, scene.signalStart))
    textOut(painter, label.x, H - th - 5,
            QString::fromStdString(TLinearEcgGeometry::clockText(label.seconds)));
}

void TLinearEcgPainter::drawNameLabels(QPainter& painter) {
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(labelColor("NameLabel"));
  int k = 0;
  for (int channel : g.visibleChannels()) {
    const std::string& name = g.getSignal()->getChannel(channel)->getName();
    if (!name.empty()) textOut(painter, 5, g.nameRow(k), QString::fromStdString(name));
    // Advances for unnamed leads too, so each name stays beside its own strip.
    ++k;
  }
}

void TLinearEcgPainter::drawAnnotation(QPainter& painter) {
  if (!scene.beatList) return;
  TSignal* signal = g.getSignal();
  const int W = g.width();
  const double pps = g.pps();
  const bool detail = g.detailMode();
  QFont font = painter.font();
  font.setBold(false);
  painter.setFont(font);
  const QLocale locale;
  // Measured in the current locale, whose decimal sign may differ; the width places the RR text to
  // the left of its marker.
  const int rrw = painter.fontMetrics().horizontalAdvance(QStringLiteral(" RR ") +
                                                          locale.toString(0.0, 'f', 2) + QStringLiteral(" "));
  const std::vector<int> channels = g.visibleChannels();
  TBeat beat;
  bool found =
      scene.beatList->findBeatAt(g.startTime, beat) || scene.beatList->findFirstBeatAfter(g.startTime, beat);
  const double end = g.startTime + g.getViewDuration();
  for (; found && beat.time < end; found = scene.beatList->getNext(beat.id, beat)) {
    // The step to the next beat sits in the loop header, so continue still advances.
    if (!beat.valid) continue;
    const double rr = beat.getGlobalValue(TBeat::rrInterval);
    const bool hasRR = TLinearEcgGeometry::hasRR(rr);
    const QColor mark =
        colorFromCode(hasRR ? TLinearEcgGeometry::prematurityColor(rr, beat.getGlobalValue(TBeat::meanRR))
                            : TLinearEcgGeometry::neutralMarkColor);
    const int x = static_cast<int>((beat.getMeasure(0, TBeat::fiducialTime) - g.startTime) * pps);
    if (x >= 0 && x < W) {
      painter.setPen(QPen(mark, 0));
      painter.setBrush(mark);
      const QPoint triangle[3] = {{x - 3, 2}, {x, 10}, {x + 3, 2}};
      painter.drawPolygon(triangle, 3);
      if (detail && hasRR) {
        // The line reaches back over the RR interval but stops 2 px short: 0.75 s at 200 px/s
        // gives 150 - 2 = 148 px.
        const int r = static_cast<int>(rr * pps) - 2;
        painter.setPen(QPen(mark, 2));
        painter.drawLine(x - r, 6, x, 6);
        painter.setPen(mark);
        textOut(painter, x - rrw - 5, 8,
                QStringLiteral(" RR ") + locale.toString(rr, 'f', 2) + QStringLiteral(" "),
                scene.backgroundColor);
      }
    }
    // Outside the marker's column test, so a beat whose marker lies off the picture can still show
    // wave points inside it.
    if (!detail) continue;
    for (int k = 0; k < static_cast<int>(channels.size()); ++k) {
      const int c = channels[k];
      for (const WavePoint& point : wavePoints) {
        // A missing measure gets a time one second left of the view. Detail mode means at least
        // 150 px/s, so its column is -150 or less and the test below skips it.
        const double t =
            beat.hasMeasure(c, point.measure) ? beat.getMeasure(c, point.measure) : g.startTime - 1;
        const int px = static_cast<int>((t - g.startTime) * pps);
        if (px < 0 || px >= W) continue;
        // c selects the channel's data while k selects its strip; the two differ as soon as a lead
        // above is hidden.
        const int s = signal->getSample(c, signal->timeToSample(t)) - traces.reference(c);
        const int y = g.sampleRow(g.stripCentre(k), s);
        const QColor pointColor = colorFromCode(point.color);
        painter.setPen(QPen(pointColor, 0));
        painter.setBrush(pointColor);
        // A 5 px box from px - 2 to px + 2 centres the dot on the sample's pixel.
        painter.drawEllipse(QRect(px - 2, y - 2, 5, 5));
        textOut(painter, px - 2, y + 15, QString(QChar(point.letter)), scene.backgroundColor);
      }
    }
  }
  painter.setBrush(Qt::NoBrush);
}
