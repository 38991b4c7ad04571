/*
 * Draws one trend as a line or as bars over shaded axes and grids. The setters store their state
 * and call updateGraphic, which comes back to render through the panel's draw. Render builds a
 * scale for the area, draws axes and grids, has the series functions turn points into strokes and
 * paints these inside the plot. It also writes the grid bases it chose into the panel's interval
 * fields, and normalize takes its margin from there.
 */
#include "TTrendGraphic.h"

#include <QPainter>

#include "ClockTime.h"
#include "TrendSeries.h"

TTrendGraphic::TTrendGraphic(QWidget* parent) : TrendPanel(parent) {
  // values_ is still null here, so both limits become 0 and the picture stays white until the host
  // sets a time window.
  window_.start = startTime();
  window_.end = endTime();
}

void TTrendGraphic::setValues(ITrendValues* values) {
  values_ = values;
  updateGraphic();
}

void TTrendGraphic::setStyle(TGraphStyle style) {
  style_ = style;
  updateGraphic();
}

void TTrendGraphic::setLongestJoin(double days) {
  longestJoin_ = days;
  updateGraphic();
}

void TTrendGraphic::setSelectedTime(double time) {
  if (!values_ || values_->getCount() < 1 || time == selectedTime_) return;
  // The selection snaps to the point's own time, so a later click beside the same point passes the
  // test above and raises the event again.
  const int i = pointAtOrBefore(values_->getCount(), time, [this](int k) { return values_->getTime(k); });
  selectedTime_ = values_->getTime(i);
  selectedValue_ = values_->getValue(i);
  updateGraphic();
  if (OnSelectTime) OnSelectTime(this);
}

void TTrendGraphic::normalize() {
  // The margin is the base of the last drawn value grid: data from 2 to 7 with a base of 1 gives a
  // range of 1 to 8.
  const ValueRange range = fittedRange(values_, valueScaleInterval_);
  setValueLimits(range.minimum, range.maximum);
}

double TTrendGraphic::startTime() {
  return values_ && values_->getCount() > 0 ? values_->getTime(0) : 0.0;
}

double TTrendGraphic::endTime() {
  return values_ && values_->getCount() > 0 ? values_->getTime(values_->getCount() - 1) : 0.0;
}

void TTrendGraphic::render(QPainter& painter, const QRect& area) {
  painter.save();
  painter.translate(area.topLeft());
  painter.setClipRect(QRect(QPoint(0, 0), area.size()));
  painter.fillRect(QRect(QPoint(0, 0), area.size()), Qt::white);
  const TrendScale scale = scaleFor(area);

  if (scale.drawable()) {
    shadeBands(painter, scale);
    painter.setFont(axisFont());
    const QFontMetrics metrics(painter.font(), painter.device());
    const int lineHeight = metrics.height() + 3;
    const int labelWidth = metrics.horizontalAdvance("00:00:00") + 10;
    const TrendScale::Grid values = scale.valueGrid(scale.autoValueBase(lineHeight), lineHeight);
    valueScaleInterval_ = values.base;
    drawValueGrid(painter, scale, values);
    const TrendScale::Grid times = scale.timeGrid(labelWidth);
    timeScaleInterval_ = times.base;
    drawTimeGrid(painter, scale, times);

    if (values_) {
      const TrendStrokes strokes =
          style_ == gsLine ? lineStrokes(*values_, scale, longestJoin_) : barStrokes(*values_, scale);
      const PixelBox& plot = scale.plot();
      painter.save();
      painter.setClipRect(QRect(plot.left, plot.top, plot.right - plot.left, plot.bottom - plot.top));
      painter.setPen(color());
      painter.drawLines(strokes.lines.data(), int(strokes.lines.size()));
      painter.drawPoints(strokes.pixels.data(), int(strokes.pixels.size()));
      // Without a pen the polygons fill just their own columns; an outline would widen each band.
      painter.setPen(Qt::NoPen);
      painter.setBrush(color());
      for (const QPolygon& band : barBands(strokes.bars, plot.left, plot.right))
        painter.drawPolygon(band, Qt::OddEvenFill);
      painter.restore();
    }
  }

  // A window without length is ruled out first, since limits of 0 would match the initial selected
  // time of 0.
  if (window_.length() > 0 && window_.start <= selectedTime_ && selectedTime_ <= window_.end) {
    painter.setFont(axisFont());
    drawMarker(painter, scale,
               QString::fromStdString(formatClockTime(selectedTime_) + " -> ") + valueText(selectedValue_));
  }
  painter.restore();
}
