#include "TfrRichView.h"

#include "ReportUnits.h"

#include <RtfReader.h>
#include <RtfWriter.h>
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Plain text as RTF: braces and backslashes escaped, characters beyond ASCII as \uN?.
std::string rtfEscaped(const std::string& text) {
  std::string out;
  for (const QChar c : QString::fromStdString(text)) {
    if (c == u'\\' || c == u'{' || c == u'}')
      out += std::string("\\") + char(c.unicode());
    else if (c.unicode() < 0x80)
      out += char(c.unicode());
    else
      out += "\\u" + std::to_string(static_cast<int16_t>(c.unicode())) + "?";
  }
  return out;
}

// A 72 dpi device: the document's pixels are points.
QPaintDevice* pointDevice() {
  static QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return image;
  }();
  return &device;
}

// The PDF export's first baseline lies this far below the top of its box (points).
constexpr double firstBaseline = 12.0;

// Each paragraph's lines one font size apart (the size of its largest run) and the first
// baseline 12 points below the top, as the PDF export sets them, so that what is measured
// here is what every output prints. The pitch is given in proportion to the line height of
// the laid-out document, which no screen setting scales.
void setLinePitch(QTextDocument& document) {
  document.documentLayout()->documentSize();    // lays the document out
  std::vector<std::pair<int, double>> pitches;  // block position, percent of its line height
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    double size = block.charFormat().font().pointSizeF();
    for (auto run = block.begin(); !run.atEnd(); ++run)
      size = std::max(size, run.fragment().charFormat().font().pointSizeF());
    double natural = 0;
    for (int i = 0; i < block.layout()->lineCount(); ++i)
      natural = std::max(natural, block.layout()->lineAt(i).height());
    if (size > 0 && natural > 0) pitches.emplace_back(block.position(), 100.0 * size / natural);
  }
  const QTextBlock first = document.begin();
  const double ascent = first.layout()->lineCount() > 0 ? first.layout()->lineAt(0).ascent() : firstBaseline;
  QTextCursor cursor(&document);
  for (const auto& [position, percent] : pitches) {
    cursor.setPosition(position);
    QTextBlockFormat format = cursor.blockFormat();
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    if (position == first.position()) format.setTopMargin(std::max(0.0, firstBaseline - ascent));
    cursor.setBlockFormat(format);
  }
}

// The source laid out in points at the width.
void layOut(QTextDocument& document, const std::string& source, double width) {
  document.documentLayout()->setPaintDevice(pointDevice());
  document.setDocumentMargin(0);
  RtfReader::read(source, document);
  document.setTextWidth(width);
  setLinePitch(document);
}

// The bottom of a line in points, with the room of one descent under it: the PDF export
// sets its first baseline deeper than the layout does.
double lineBottom(const QTextDocument& document, const QTextBlock& block, const QTextLine& line) {
  return document.documentLayout()->blockBoundingRect(block).top() + line.rect().bottom() + line.descent();
}

// The document position where the first line that ends below the height starts; 0 when
// every line fits. The first line always stays.
int firstOverflowingLine(const QTextDocument& document, double height) {
  bool first = true;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i, first = false) {
      const QTextLine line = layout->lineAt(i);
      if (!first && lineBottom(document, block, line) > height) return block.position() + line.textStart();
    }
  }
  return 0;
}

}  // namespace

std::string TfrRichView::SplitAt(int height) {
  QTextDocument document;
  layOut(document, RichText, dx * report_units::pointsPerUnit);
  const int cut = firstOverflowingLine(document, height * report_units::pointsPerUnit);
  if (cut == 0) return {};
  std::unique_ptr<QTextDocument> rest(document.clone());
  QTextCursor head(rest.get());
  head.setPosition(cut, QTextCursor::KeepAnchor);
  head.removeSelectedText();
  // A cut at a paragraph's start leaves no empty paragraph behind.
  QTextCursor tail(&document);
  tail.setPosition(document.findBlock(cut).position() == cut ? cut - 1 : cut);
  tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  tail.removeSelectedText();
  RichText = RtfWriter::write(document);
  return RtfWriter::write(*rest);
}

int TfrRichView::TextHeight() const {
  QTextDocument document;
  layOut(document, RichText, dx * report_units::pointsPerUnit);
  double bottom = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (int i = 0; i < block.layout()->lineCount(); ++i)
      bottom = std::max(bottom, lineBottom(document, block, block.layout()->lineAt(i)));
  return static_cast<int>(std::ceil(bottom * report_units::unitsPerPoint));
}

void TfrRichView::AddLine(const std::string& text) {
  const auto close = RichText.rfind('}');
  if (RichText.rfind("{\\rtf", 0) == 0 && close != std::string::npos) {
    RichText.insert(close, "{" + rtfEscaped(text) + "\\par}");
    return;
  }
  if (!RichText.empty()) RichText += '\n';
  RichText += text;
}

void TfrRichView::Draw(QPainter& canvas) {
  BeginDraw(canvas);
  CalcGaps();
  ShowBackGround();
  if (!RichText.empty()) {
    // The document is laid out in points at the width of the box, then scaled to the canvas.
    const double scaleX = ScaleX * report_units::unitsPerPoint;
    const double scaleY = ScaleY * report_units::unitsPerPoint;
    QTextDocument document;
    layOut(document, RichText, dx / scaleX);
    canvas.save();
    canvas.setClipRect(GetClipRgn(), Qt::IntersectClip);
    canvas.translate(x, y);
    canvas.scale(scaleX, scaleY);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, dx / scaleX, dy / scaleY);
    document.documentLayout()->draw(&canvas, context);
    canvas.restore();
  }
  ShowFrame();
  RestoreCoord();
}
