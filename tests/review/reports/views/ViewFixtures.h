#pragma once
// Report views drawn into images for the tests: a view placed at (x, y) report units of
// a page drawn at a given scale, ink counted in regions, and small in-memory trends.
#include <QImage>
#include <QPainter>

#include <functional>

#include "GoldenImage.h"
#include "TTrend.h"
#include "TestApplication.h"
#include "TfrCustomGraphicView.h"

// The view drawn through Draw on a white page of pageWidth x pageHeight pixels; the view
// keeps its report-unit place.
inline QImage drawOnPage(TfrCustomGraphicView& view, int pageWidth, int pageHeight, double scale) {
  testApplication();
  QImage page(pageWidth, pageHeight, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  view.ScaleX = view.ScaleY = scale;
  view.OffsX = view.OffsY = 0;
  view.Draw(painter);
  return page;
}

// The view stretched over a new bitmap of width x height.
inline QImage drawBitmap(TfrCustomGraphicView& view, int width, int height) {
  testApplication();
  QImage bitmap(width, height, QImage::Format_RGB32);
  bitmap.fill(QColor(0, 255, 0));
  view.DrawToBitmap(bitmap);
  return bitmap;
}

inline void place(TfrCustomGraphicView& view, int x, int y, int dx, int dy) {
  view.x = x;
  view.y = y;
  view.dx = dx;
  view.dy = dy;
}

// Pixels of the rectangle that match the predicate.
inline int countPixels(const QImage& image, QRect area, const std::function<bool(QRgb)>& match) {
  area = area.intersected(image.rect());
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += match(image.pixel(x, y)) ? 1 : 0;
  return count;
}
inline int inkIn(const QImage& image, QRect area) {
  return countPixels(image, area, [](QRgb c) { return c != qRgb(255, 255, 255); });
}
inline int colorIn(const QImage& image, QRect area, QRgb color) {
  return countPixels(image, area, [color](QRgb c) { return c == color; });
}

// Golden images of the report views live beside their tests.
inline void expectViewGolden(const QImage& image, const std::string& name) {
  expectGolden(image, "tests/review/reports/views/data", name);
}

// A trend of (seconds, value) points.
inline TTrend trendOf(std::initializer_list<std::pair<double, double>> points) {
  TTrend trend;
  for (const auto& [time, value] : points) trend.add(time, value);
  return trend;
}
