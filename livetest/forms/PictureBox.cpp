/*
 * Keeps the last picture and repaints from it, so exposing the widget needs no new drawing by the
 * host.
 */
#include "PictureBox.h"

#include <QPainter>

void PictureBox::setPicture(const QImage& picture) {
  image = picture;
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}

void PictureBox::resizeEvent(QResizeEvent*) {
  if (OnResize) OnResize(this);
}
