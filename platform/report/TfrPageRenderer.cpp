/*
 * Paints prepared pages through a painter, or into a white image that can be saved as PNG. Render
 * works out the scale from the resolution and hands over to Draw, which has the objects draw
 * themselves in list order, so later ones cover earlier ones.
 */
#include "TfrPageRenderer.h"

#include "ReportUnits.h"
#include "TfrPreparedPage.h"

#include <QPainter>
#include <cmath>

void TfrPageRenderer::Draw(const TfrPreparedPage& page, QPainter& painter, double scale, QPoint offset,
                           bool printing) {
  for (const auto& object : page.Objects) {
    // The page is const but its objects are not: they keep the scale and offset of the latest
    // drawing.
    object->ScaleX = scale;
    object->ScaleY = scale;
    object->OffsX = offset.x();
    object->OffsY = offset.y();
    object->IsPrinting = printing;
    painter.save();
    object->Draw(painter);
    painter.restore();
  }
}

QImage TfrPageRenderer::Render(const TfrPreparedPage& page, double dpi) {
  const double scale = report_units::pixelsPerUnit(dpi);
  QImage image(static_cast<int>(std::lround(page.Width * scale)),
               static_cast<int>(std::lround(page.Height * scale)), QImage::Format_RGB32);
  // An inch is 0.0254 m, so 96 dpi becomes 3780 dots per metre.
  const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);
  QPainter painter(&image);
  Draw(page, painter, scale);
  return image;
}

bool TfrPageRenderer::SavePng(const TfrPreparedPage& page, double dpi, const std::string& path) {
  return Render(page, dpi).save(QString::fromStdString(path), "PNG");
}
