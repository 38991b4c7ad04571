#pragma once
// Lays a rich-text (RTF) string out as text on the current page of a PDF painter, inside
// a box of the page: paragraphs broken into lines no wider than the box, with bold,
// italic and font size per run, in black Arial. Font and colour choices, underline and
// paragraph formatting of the RTF are not honoured; the text is not clipped to the box.
// A text that is not RTF is written as plain text, one paragraph per line.
// Coordinates are points from the page's top-left corner (a QPdfWriter at 72 dpi).
#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

#include "RtfHandler.h"

class QPainter;

// The character attributes of a run that the layout honours.
struct TRTFTextAttributes {
  int FontSize = 24;  // half-points
  bool Bold = false;
  bool Italic = false;
};

struct TRTFTextSegment {
  QString Text;
  TRTFTextAttributes Attributes;
};

class TRTF2PDF final : private RtfHandler {
 public:
  // The box in points; only its top-left corner and width are used: the text is not
  // clipped to its height.
  TRTF2PDF(std::string_view rtf, QPainter& page, const QRectF& box);

  void Execute();

  // The font of a run: the Arial family, the size in whole points (half-points / 2).
  static QFont pdfFont(const TRTFTextAttributes& attributes);

 private:
  // A place in the paragraph: segment index and character index (0-based).
  struct Position {
    int segment = 0;
    int index = 0;
    bool operator==(const Position&) const = default;
  };

  void text(const QString& run, const RtfCharFormat& format) override;
  void tab(const RtfCharFormat& format) override;
  void paragraphEnd(const RtfCharFormat& format) override;

  void writePlainText();
  void addSegment(const QString& text, const RtfCharFormat& format);
  void flushPara();
  // Applies a segment's font and gives the width of a stretch of text in it.
  double width(const TRTFTextAttributes& attributes, const QString& text);
  // How many leading characters of text fit in the width.
  int fitting(const TRTFTextAttributes& attributes, const QString& text, double room);
  // Writes [from, to) of the paragraph on the current baseline, then moves to the next.
  void writeLine(Position from, Position to);
  void setPDFFont(const TRTFTextAttributes& attributes);

  std::string_view rtf_;
  QPainter& page_;
  QRectF box_;
  std::vector<TRTFTextSegment> segments_;
  double baseline_ = 0;
  double leading_ = 0;       // the size of the last font applied, in points
  TRTFTextAttributes font_;  // the last font applied, and its metrics on the page
  std::optional<QFontMetricsF> metrics_;
};
