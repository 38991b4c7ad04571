#pragma once
// The character format in force at a run of RTF text, resolved against the document's
// font and colour tables.
#include <QColor>
#include <QString>

struct RtfCharFormat {
  // The sizes kept, in half-points: 1 to 1638 points.
  static constexpr int minHalfPoints = 2;
  static constexpr int maxHalfPoints = 3276;

  QString family;       // empty when the font table does not name the font
  int halfPoints = 24;  // \fs: font size in half-points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QColor color;  // invalid: automatic (the reader's default text colour)

  bool operator==(const RtfCharFormat&) const = default;
};
