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
#include <cmath>
#include <cstdint>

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

// The source laid out in points at the width: a 72 dpi device makes the document's pixels
// points.
void layOut(QTextDocument& document, const std::string& source, double width) {
  static QImage pointDevice = [] {
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(2835);
    device.setDotsPerMeterY(2835);
    return device;
  }();
  document.documentLayout()->setPaintDevice(&pointDevice);
  document.setDocumentMargin(0);
  RtfReader::read(source, document);
  document.setTextWidth(width);
}

// The document position where the first line that ends below the height starts; 0 when
// every line fits. The first line always stays.
int firstOverflowingLine(const QTextDocument& document, double height) {
  bool first = true;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const double top = document.documentLayout()->blockBoundingRect(block).top();
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i, first = false) {
      const QTextLine line = layout->lineAt(i);
      if (!first && top + line.rect().bottom() > height) return block.position() + line.textStart();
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
  return static_cast<int>(
      std::ceil(document.documentLayout()->documentSize().height() * report_units::unitsPerPoint));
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
