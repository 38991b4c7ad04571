#pragma once
// Draws prepared pages on any QPainter: preview images, printers, PNG files. Each object
// gets the scale and offset of the target and draws itself.
#include <QImage>
#include <QPoint>
#include <string>

class QPainter;
struct TfrPreparedPage;

class TfrPageRenderer {
 public:
  // Draws the page with its top-left corner at offset (device pixels) and scale device
  // pixels per report unit; printing tells the objects that the canvas is a printer's.
  static void Draw(const TfrPreparedPage& page, QPainter& painter, double scale, QPoint offset = {},
                   bool printing = false);
  // The page as a white image at the resolution in dots per inch.
  static QImage Render(const TfrPreparedPage& page, double dpi);
  static bool SavePng(const TfrPreparedPage& page, double dpi, const std::string& path);
};
