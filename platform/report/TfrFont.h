#pragma once
// The font of a memo: face name, size in points, style and colour. Faces map to metric
// twins installed on every machine ("Arial" to Liberation Sans), so text lays out alike
// everywhere.
#include <QColor>
#include <QFont>
#include <string>

struct TfrFont {
  std::string Name = "Arial";
  double Size = 10.0;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  QColor Color = Qt::black;

  // The Qt font of this face and style with the given pixel size, hinting off so that
  // widths scale with the size.
  QFont toQFont(double pixelSize) const;
};
