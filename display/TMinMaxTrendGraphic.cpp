/*
 * Draws low/high pairs against time from a borrowed value source. The setters store their value
 * and call updateGraphic(); render() derives a scale from the area and paints bands, grids,
 * strokes and the selection's marker in that order, so later layers lie on top. The selection is
 * held as copies of one point's time and values, which the marker shows without asking the source
 * again.
 */
#include "TMinMaxTrendGraphic.h"

#include <QPainter>

#include "ClockTime.h"
#include "TrendSeries.h"

TMinMaxTrendGraphic::TMinMaxTrendGraphic(QWidget* parent) : TrendPanel(parent) {
  // No values are attached yet, so both calls return 0.0 and the window starts out empty.
  window_.start = startTime();
  window_.end = endTime();
}

void TMinMaxTrendGraphic::setValues(IMinMaxTrendValues* values) {
  values_ = values;
  updateGraphic();
}

void TMinMaxTrendGraphic::setStyle(TGraphStyle style) {
  style_ = style;
  updateGraphic();
}

void TMinMaxTrendGraphic::setSelectedTime(double time) {
  if (!values_ || values_->getCount() < 1 || time == selectedTime_) return;
  // The time stored is that of the point found, not the one asked for: with points at 10 and 20, a
  // request for 17 stores 10. OnSelectTime runs last, so its handler reads the new selection.
  const int i = pointAtOrBefore(values_->getCount(), time, [this](int k) { return values_->getTime(k); });
  selectedTime_ = values_->getTime(i);
  selectedLow_ = values_->getLowValue(i);
  selectedHigh_ = values_->getHighValue(i);
  updateGraphic();
  if (OnSelectTime) OnSelectTime(this);
}

void TMinMaxTrendGraphic::normalize() {
  const ValueRange range = fittedRange(values_, valueScaleInterval_);
  setValueLimits(range.minimum, range.maximum);
}

double TMinMaxTrendGraphic::startTime() {
  return values_ && values_->getCount() > 0 ? values_->getTime(0) : 0.0;
}

double TMinMaxTrendGraphic::endTime() {
  return values_ && values_->getCount() > 0 ? values_->getTime(values_->getCount() - 1) : 0.0;
}

void TMinMaxTrendGraphic::draw() {
  if (style_ == gsPoint) TrendPanel::draw();
}

void TMinMaxTrendGraphic::render(QPainter& painter, const QRect& area) {
  if (style_ != gsPoint) return;
  painter.save();
  // The origin moves before the clip is set, so clip and fill are given from (0, 0).
  painter.translate(area.topLeft());
  painter.setClipRect(QRect(QPoint(0, 0), area.size()));
  painter.fillRect(QRect(QPoint(0, 0), area.size()), Qt::white);
  const TrendScale scale = scaleFor(area);
  if (values_ && scale.drawable()) {
    shadeBands(painter, scale);
    painter.setFont(axisFont());
    // Measured for the painter's own device, because a printer's resolution gives other text sizes
    // than the screen.
    const QFontMetrics metrics(painter.font(), painter.device());
    const int lineHeight = metrics.height() + 3;
    const int labelWidth = metrics.horizontalAdvance("00:00:00") + 10;
    drawValueGrid(painter, scale, scale.valueGrid(valueScaleInterval_, lineHeight));
    const TrendScale::Grid times = scale.timeGrid(labelWidth);
    timeScaleInterval_ = times.base;
    drawTimeGrid(painter, scale, times);

    const int count = values_->getCount();
    // When the last point lies before the window, neither strokes nor marker are drawn.
    if (count > 0 && values_->getTime(count - 1) >= window_.start) {
      painter.setPen(QPen(color(), 2));
      painter.setBrush(Qt::NoBrush);
      for (const MinMaxMark& mark : minMaxMarks(*values_, scale)) {
        painter.drawLine(mark.x, mark.y1, mark.x, mark.y2);
        // The 4 x 4 box is centred on the stroke's end: x 50 and y1 20 give a box from (48, 18).
        painter.drawEllipse(QRect(mark.x - 2, mark.y1 - 2, 4, 4));
        painter.drawEllipse(QRect(mark.x - 2, mark.y2 - 2, 4, 4));
      }
      if (window_.start <= selectedTime_ && selectedTime_ <= window_.end)
        drawMarker(painter, scale,
                   QString::fromStdString(formatClockTime(selectedTime_) + " -> ") + valueText(selectedLow_) +
                       QStringLiteral(" / ") + valueText(selectedHigh_));
    }
  }
  painter.restore();
}
