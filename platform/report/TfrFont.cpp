/*
 * Turns a report font into a Qt font: common face names are swapped, whatever their case, for
 * metrically matching Liberation families, and any other name passes through unchanged.
 */
#include "TfrFont.h"

#include <QString>
#include <algorithm>
#include <cctype>

namespace {

QString installedFamily(const std::string& name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "arial" || lower == "helvetica" || lower.empty()) return QStringLiteral("Liberation Sans");
  if (lower == "times new roman" || lower == "times") return QStringLiteral("Liberation Serif");
  if (lower == "courier new" || lower == "courier") return QStringLiteral("Liberation Mono");
  return QString::fromStdString(name);
}

}  // namespace

QFont TfrFont::toQFont(double pixelSize) const {
  QFont font(installedFamily(Name));
  // Rounds to a whole pixel and never goes below 1, since Qt rejects a pixel size of zero or less:
  // 0.3 gives 1 and 12.5 gives 13.
  font.setPixelSize(std::max(1, static_cast<int>(pixelSize + 0.5)));
  font.setBold(Bold);
  font.setItalic(Italic);
  font.setUnderline(Underline);
  font.setStrikeOut(StrikeOut);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  return font;
}
