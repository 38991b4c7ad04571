/*
 * Keeps the latest rates in a fixed array and paints them as bars with two mark lines on top.
 * addRate and setMarks change the state and request a repaint; paintEvent only reads it. The mark
 * labels are child widgets, so they are placed by placeLabels and not painted.
 */
#include "HeartRateBars.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "ColorCode.h"

namespace {
constexpr long barColor = 0x00AFAF00;
constexpr long submaximalColor = 0x00000080;
constexpr long maximumColor = 0x000000FF;
}  // namespace

HeartRateBars::HeartRateBars(QWidget* parent)
    : QWidget(parent), lbMx(new QLabel(this)), lbSmx(new QLabel(this)) {
  setObjectName("Chart1");
  lbMx->setObjectName("lbMx");
  lbSmx->setObjectName("lbSmx");
  // Fills the labels from the default marks, so it must follow their creation.
  setMarks(maximum, submaximal);
}

void HeartRateBars::setMarks(int maximumMark, int submaximalMark) {
  maximum = maximumMark;
  submaximal = submaximalMark;
  lbMx->setText(QString::number(maximum));
  lbSmx->setText(QString::number(submaximal));
  placeLabels();
  update();
}

void HeartRateBars::addRate(int rate) {
  // The ranges overlap, so the move has to run from the end; the oldest rate drops out.
  std::move_backward(bars.begin(), bars.end() - 1, bars.end());
  bars[0] = rate;
  update();
}

// Height 320 and mark 120 give 320 * 80 / 170 = 150.6, rounded to 151, so the top is 320 - 151 -
// 15 = 154.
int HeartRateBars::markTop(int height, int mark) {
  return height - static_cast<int>(std::floor(height * (mark - axisMin) / 170.0 + 0.5)) - 15;
}

// Clamping keeps values outside the axis on the chart's edge: at height 320, a rate of 120 gives
// row 160 and 220 gives row 0.
double HeartRateBars::valueY(double value) const {
  const double clamped = std::clamp(value, double(axisMin), double(axisMax));
  return height() - height() * (clamped - axisMin) / (axisMax - axisMin);
}

void HeartRateBars::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const double width = double(this->width()) / barCount;
  for (int i = 0; i < barCount; ++i) {
    // Slots not filled yet hold 0 and are skipped here too.
    if (bars[i] <= axisMin) continue;
    const double top = valueY(bars[i]);
    painter.fillRect(QRectF(i * width, top, width, height() - top), colorFromCode(barColor));
  }
  // Drawn after the bars to stay visible; the maximum comes last and covers the submaximal line
  // where both coincide.
  for (const auto& [mark, code] :
       {std::pair{submaximal, submaximalColor}, std::pair{maximum, maximumColor}}) {
    painter.setPen(QPen(colorFromCode(code), 1));
    const double y = valueY(mark);
    painter.drawLine(QPointF(0, y), QPointF(this->width(), y));
  }
}

// Label positions depend on the height, and no layout moves them.
void HeartRateBars::resizeEvent(QResizeEvent*) {
  placeLabels();
}

void HeartRateBars::placeLabels() {
  for (auto [label, mark] : {std::pair{lbMx, maximum}, std::pair{lbSmx, submaximal}}) {
    label->adjustSize();
    label->move(2, markTop(height(), mark));
  }
}
