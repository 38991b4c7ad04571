#pragma once
// Internal header: the one sans-serif family of the PDF export. Text is written in Arial
// (Liberation Sans on every machine) chosen by style alone; sizes are points, which are
// the page's units at 72 dpi.
#include <QFont>

inline QFont pdfArial(double points, bool bold, bool italic) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(points > 0 ? points : 1);
  font.setBold(bold);
  font.setItalic(italic);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  return font;
}
