/*
 * Keeps the chart picture in an off-screen image and shows it inside a bevelled panel with a
 * title. Whatever changes the picture ends in updateGraphic, which has the derived render redraw
 * the image and then schedules a paint; paintEvent only copies the image. The mouse handlers
 * convert positions to picture coordinates, and TrendScale computes the new window or the clicked
 * time. Handlers and drawing share window_, from which a fresh scale is built whenever one is
 * needed.
 */
#include "TrendPanel.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include "ClockTime.h"
#include "NumberSteps.h"

namespace {

constexpr int bevelWidth = 1;
constexpr int border = 2 * bevelWidth;
// 96 dots per inch / 0.0254 m = 3779.5, rounded up.
constexpr int dotsPerMeterAt96Dpi = 3780;

}  // namespace

TrendPanel::TrendPanel(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(300, 200);
  // Only the blank image is made here: updateGraphic would call the pure virtual render before the
  // derived chart exists. A panel of 300 × 200 gets a picture of 292 × 175.
  fitToSize();
}

void TrendPanel::setTimeLimits(double start, double end) {
  window_.start = start;
  window_.end = end;
}

void TrendPanel::setValueLimits(double minimum, double maximum) {
  window_.minimum = minimum;
  window_.maximum = maximum;
}

void TrendPanel::setScaleInterval(double time, double value) {
  timeScaleInterval_ = time;
  valueScaleInterval_ = value;
}

void TrendPanel::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  updateGraphic();
}

void TrendPanel::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  update();
}

void TrendPanel::updateGraphic() {
  draw();
  update();
}

void TrendPanel::draw() {
  fitToSize();
  QPainter painter(&bitmap_);
  render(painter, bitmap_.rect());
}

QRect TrendPanel::paintBoxRect() const {
  return {TrendScale::paintBoxLeft(border), TrendScale::titleHeight,
          TrendScale::paintBoxWidth(width(), border), TrendScale::paintBoxHeight(height())};
}

TrendScale TrendPanel::scaleFor(const QRect& area) const {
  return TrendScale(area.width(), area.height(), window_);
}

QFont TrendPanel::axisFont() {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Liberation Sans", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

// Draws a line on every second pixel, each 2 levels darker than the last, and leaves white between
// them. The fixed band sizes bound the ramp: 30 columns end at grey 225, 20 rows at 235.
void TrendPanel::shadeBands(QPainter& painter, const TrendScale& scale) const {
  const PixelBox& value = scale.valueBand();
  int grey = 0xFF;
  for (int x = value.left; x < value.right; x += 2) {
    grey -= 2;
    painter.setPen(QColor(grey, grey, grey));
    painter.drawLine(x, value.top, x, value.bottom);
  }
  const PixelBox& time = scale.timeBand();
  grey = 0xFF;
  for (int y = time.bottom; y > time.top; y -= 2) {
    grey -= 2;
    painter.setPen(QColor(grey, grey, grey));
    painter.drawLine(time.left, y, time.right, y);
  }
}

QString TrendPanel::valueText(double value) const {
  const QLocale locale;
  QString text = QString::fromStdString(formatFloat(numberFormat_, value));
  // Both separators change in a single pass, so a swapped one is not swapped back: 1,234.5 becomes
  // 1.234,5 where the comma is the decimal sign and the period groups.
  for (QChar& c : text) {
    if (c == u'.')
      c = locale.decimalPoint().front();
    else if (c == u',')
      c = locale.groupSeparator().front();
  }
  return text;
}

void TrendPanel::drawValueGrid(QPainter& painter, const TrendScale& scale,
                               const TrendScale::Grid& grid) const {
  const QFontMetrics metrics(painter.font(), painter.device());
  const int lineHeight = metrics.height() + 3;
  for (const TrendScale::GridLine& line : grid.lines) {
    painter.setPen(QColor(0xD0, 0xD0, 0xD0));
    painter.drawLine(scale.plot().left - 10, line.pixel, scale.plot().right, line.pixel);
    painter.setPen(Qt::black);
    // drawText takes the baseline. At row 100, with a line height of 16 and an ascent of 11, it is
    // 100 - 8 + 11 = 103, which centres the text line on the grid line.
    painter.drawText(scale.valueBand().left, line.pixel - lineHeight / 2 + metrics.ascent(),
                     valueText(line.at));
  }
}

void TrendPanel::drawTimeGrid(QPainter& painter, const TrendScale& scale,
                              const TrendScale::Grid& grid) const {
  const QFontMetrics metrics(painter.font(), painter.device());
  const int lineHeight = metrics.height() + 3;
  const int labelWidth = metrics.horizontalAdvance("00:00:00") + 10;
  for (const TrendScale::GridLine& line : grid.lines) {
    painter.setPen(QColor(0xD0, 0xD0, 0xD0));
    painter.drawLine(line.pixel, scale.plot().top, line.pixel, scale.plot().bottom + 10);
    painter.setPen(Qt::black);
    painter.drawText(line.pixel - labelWidth / 2, scale.timeBand().bottom - lineHeight + metrics.ascent(),
                     QString::fromStdString(formatClockTime(line.at)));
  }
}

void TrendPanel::drawMarker(QPainter& painter, const TrendScale& scale, const QString& readout) const {
  const int x = scale.column(selectedTime_);
  painter.save();
  // XOR keeps the line visible over the data: on white it gives 0x3F grey, on black 0xC0.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QColor(0xC0, 0xC0, 0xC0));
  painter.drawLine(x, scale.plot().top, x, scale.plot().bottom);
  painter.restore();
  const QFontMetrics metrics(painter.font(), painter.device());
  painter.setPen(Qt::black);
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(Qt::white);
  painter.drawText(x + 5, scale.plot().top + metrics.ascent(), readout);
  painter.setBackgroundMode(Qt::TransparentMode);
}

void TrendPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // WA_OpaquePaintEvent stops Qt from clearing the widget, so the whole rectangle has to be filled
  // here.
  painter.fillRect(rect(), palette().window());
  painter.setPen(palette().light().color());
  painter.drawLine(0, 0, width() - 1, 0);
  painter.drawLine(0, 0, 0, height() - 1);
  painter.setPen(palette().dark().color());
  painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  painter.drawImage(paintBoxRect().topLeft(), bitmap_);
  painter.setPen(palette().windowText().color());
  painter.drawText(5, 2 + painter.fontMetrics().ascent(), title_);
}

void TrendPanel::resizeEvent(QResizeEvent*) {
  // A changed size leaves a blank white image that must be redrawn; an unchanged one, as when a
  // side stays below 50, needs nothing.
  if (fitToSize()) updateGraphic();
}

bool TrendPanel::fitToSize() {
  const QSize box = paintBoxRect().size();
  if (box == bitmap_.size()) return false;
  bitmap_ = QImage(box, QImage::Format_RGB32);
  // The fixed resolution gives the 8-point axis text the same pixel size on any screen.
  bitmap_.setDotsPerMeterX(dotsPerMeterAt96Dpi);
  bitmap_.setDotsPerMeterY(dotsPerMeterAt96Dpi);
  bitmap_.fill(Qt::white);
  return true;
}

QPoint TrendPanel::boxPosition(const QPointF& widgetPosition) const {
  return widgetPosition.toPoint() - paintBoxRect().topLeft();
}

void TrendPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  const QPoint at = boxPosition(event->position());
  const TrendScale scale = scaleFor(bitmap_.rect());
  const PixelBox& plot = scale.plot();
  // Only a press strictly outside the plot starts a drag. The click test in insidePlot is strict
  // too, so the plot's edge pixels do neither.
  if (at.x() < plot.left || at.x() > plot.right || at.y() < plot.top || at.y() > plot.bottom) {
    dragging_ = true;
    last_ = at;
  }
}

void TrendPanel::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint at = boxPosition(event->position());
  // Each move applies just the pixels since the previous one to the current window, so last_ must
  // advance with it.
  window_ = TrendScale::dragged(window_, interaction_ == giScroll ? TrendDrag::scroll : TrendDrag::zoom,
                                at.x() - last_.x(), at.y() - last_.y(), bitmap_.width(), bitmap_.height());
  last_ = at;
  updateGraphic();
}

void TrendPanel::mouseReleaseEvent(QMouseEvent* event) {
  // The release of any button ends a drag, hence the reset before the tests. The selection then
  // goes by the release position alone.
  dragging_ = false;
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  const QPoint at = boxPosition(event->position());
  const TrendScale scale = scaleFor(bitmap_.rect());
  if (scale.insidePlot(at.x(), at.y())) setSelectedTime(scale.timeAtColumn(at.x()));
}

// Replaces Qt's default, which handles the second click as another press and could start a drag.
void TrendPanel::mouseDoubleClickEvent(QMouseEvent*) {
  if (OnDblClick) OnDblClick(this);
}

void TrendPanel::keyPressEvent(QKeyEvent* event) {
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  if (!keypad || (event->key() != Qt::Key_Plus && event->key() != Qt::Key_Minus)) return;
  if (const auto zoomed = TrendScale::keypadZoom(window_, selectedTime_, event->key() == Qt::Key_Plus)) {
    window_ = *zoomed;
    updateGraphic();
  }
}
