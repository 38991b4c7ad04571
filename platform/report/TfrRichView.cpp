#include "TfrRichView.h"

#include "ReportUnits.h"

#include <RtfReader.h>
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextDocument>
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

}  // namespace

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
    // A 72 dpi device makes the document's pixels points.
    static QImage pointDevice = [] {
      QImage device(1, 1, QImage::Format_ARGB32);
      device.setDotsPerMeterX(2835);
      device.setDotsPerMeterY(2835);
      return device;
    }();
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&pointDevice);
    document.setDocumentMargin(0);
    RtfReader::read(RichText, document);
    const double scaleX = ScaleX * report_units::unitsPerPoint;
    const double scaleY = ScaleY * report_units::unitsPerPoint;
    document.setTextWidth(dx / scaleX);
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
