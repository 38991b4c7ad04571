/*
 * Paints a progress bar with an optional percentage. The setters store a value and ask for a
 * repaint; paintEvent derives both the bar's width and the text from percent, so the two agree.
 */
#include "Gauge.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

Gauge::Gauge(QWidget* parent, bool showText) : QWidget(parent), showText(showText) {
  setMinimumHeight(14);
}

void Gauge::setMaxValue(int value) {
  if (value == maxValue) return;
  maxValue = value;
  update();
}

void Gauge::setProgress(int value) {
  if (value == progress) return;
  progress = value;
  update();
}

void Gauge::setShowText(bool show) {
  showText = show;
  update();
}

int Gauge::percent() const {
  if (maxValue <= 0) return 0;
  // Progress 2 of 3 gives 67; progress beyond the maximum stays at 100 and negative progress at 0.
  return std::clamp(static_cast<int>(std::lround(100.0 * progress / maxValue)), 0, 100);
}

void Gauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A one-pixel outline reaches one pixel past the rectangle's width and height, so the frame is
  // shrunk to keep its right and bottom edges visible.
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  painter.fillRect(rect(), Qt::white);
  const int filled = frame.width() * percent() / 100;
  painter.fillRect(QRect(frame.left(), frame.top(), filled, frame.height()), QColor(0, 0, 128));
  painter.setPen(Qt::black);
  painter.drawRect(frame);
  if (!showText) return;
  const QString text = QStringLiteral("%1%").arg(percent());
  // The text is white where the bar lies under it and black elsewhere.
  painter.setClipRect(QRect(frame.left(), frame.top(), filled, frame.height()));
  painter.setPen(Qt::white);
  painter.drawText(frame, Qt::AlignCenter, text);
  // The extra pixel takes in the frame's right edge.
  painter.setClipRect(QRect(frame.left() + filled, frame.top(), frame.width() - filled + 1, frame.height()));
  painter.setPen(Qt::black);
  painter.drawText(frame, Qt::AlignCenter, text);
}
