#pragma once
// A document as the reader sees it: per paragraph, its runs of equally styled text as
// "text|styles", where styles are b, i, u, the point size, the family and the colour.
// Unset families and sizes read as the document's default font.
#include <string>
#include <vector>

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

inline std::string describeFormat(const QTextDocument& document, const QTextCharFormat& format) {
  const QStringList families = format.fontFamilies().toStringList();
  const QString family = families.isEmpty() ? document.defaultFont().family() : families.first();
  const double points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                       : document.defaultFont().pointSizeF();
  std::string styles;
  if (format.fontWeight() > QFont::Medium) styles += "b ";
  if (format.fontItalic()) styles += "i ";
  if (format.fontUnderline()) styles += "u ";
  styles += QString::number(points).toStdString() + " " + family.toStdString();
  if (format.hasProperty(QTextFormat::ForegroundBrush))
    styles += " " + format.foreground().color().name().toStdString();
  return styles;
}

inline std::vector<std::vector<std::string>> documentRuns(const QTextDocument& document) {
  std::vector<std::vector<std::string>> paragraphs;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    std::vector<std::string> runs;
    std::string lastStyles;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const std::string styles = describeFormat(document, fragment.charFormat());
      const std::string text = fragment.text().toStdString();
      if (!runs.empty() && styles == lastStyles) {
        runs.back().insert(runs.back().rfind('|'), text);
      } else {
        runs.push_back(text + "|" + styles);
        lastStyles = styles;
      }
    }
    paragraphs.push_back(runs);
  }
  return paragraphs;
}
