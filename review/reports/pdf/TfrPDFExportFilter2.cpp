#include "TfrPDFExportFilter2.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ErgoError.h"
#include "PdfFont.h"
#include "ReportUnits.h"
#include "TRTF2PDF.h"
#include "TfrCustomGraphicView.h"
#include "TfrMemoView.h"
#include "TfrPictureView.h"
#include "TfrReport.h"
#include "TfrRichView.h"
#include "TfrShapeView.h"

namespace {

double points(double units) {
  return units * report_units::pointsPerUnit;
}

// Paper in tenths of a millimetre to whole points.
int paperPoints(int tenthsMm) {
  return static_cast<int>(std::lround(tenthsMm * 0.1 * 72 / report_units::mmPerInch));
}

// The dash pattern of a frame style in points; empty for a solid line. The double-line
// style has no pattern of its own and is drawn solid.
std::vector<double> dashPattern(int frameStyle) {
  switch (frameStyle) {
    case fsDash:
      return {16, 8};
    case fsDot:
      return {3, 3};
    case fsDashDot:
      return {8, 7, 2, 7};
    case fsDashDotDot:
      return {8, 4, 2, 4, 2, 4};
    default:
      return {};
  }
}

}  // namespace

TfrPDFExportFilter2::TfrPDFExportFilter2(QIODevice& stream, const std::string& title)
    : stream_(stream), writer_(&document_) {
  document_.open(QIODevice::WriteOnly);
  writer_.setResolution(72);
  writer_.setTitle(QString::fromStdString(title));
  writer_.setCreator(QString::fromLatin1(creator));
}

TfrPDFExportFilter2::~TfrPDFExportFilter2() {
  if (painter_.isActive()) painter_.end();
}

void TfrPDFExportFilter2::ExportToFile(TfrReport& report, const std::string& fileName) {
  QSaveFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::WriteOnly)) throw ErgoError(fileName + ": " + file.errorString().toStdString());
  TfrPDFExportFilter2 filter(file, report.Title);
  report.ExportTo(filter);
  if (!file.commit()) throw ErgoError(fileName + ": " + file.errorString().toStdString());
}

void TfrPDFExportFilter2::OnEndDoc() {
  if (!painter_.isActive()) painter_.begin(&writer_);
  painter_.end();
  const QByteArray& bytes = document_.data();
  if (stream_.write(bytes) != bytes.size()) {
    const auto* file = qobject_cast<const QFileDevice*>(&stream_);
    throw ErgoError((file ? file->fileName().toStdString() + ": " : std::string()) +
                    stream_.errorString().toStdString());
  }
}

void TfrPDFExportFilter2::OnBeginPage(int pageWidth, int pageHeight) {
  const QPageSize size(QSizeF(paperPoints(pageWidth), paperPoints(pageHeight)), QPageSize::Point, QString(),
                       QPageSize::ExactMatch);
  writer_.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
  if (pageCount_ == 0)
    painter_.begin(&writer_);
  else
    writer_.newPage();
  ++pageCount_;
  fills_.clear();
}

void TfrPDFExportFilter2::OnData(int x, int y, TfrView& view) {
  const double X = points(x), Y = points(y), W = points(view.dx), H = points(view.dy);
  if (view.FillColor.isValid()) {
    painter_.fillRect(QRectF(X, Y, W, H), view.FillColor);
    fills_.push_back({QRectF(X, Y, W, H), view.FillColor});
  }
  if (auto* picture = dynamic_cast<TfrPictureView*>(&view))
    DrawView(X, Y, W, H, *picture);
  else if (auto* rich = dynamic_cast<TfrRichView*>(&view))
    DrawView(X, Y, W, H, *rich);
  else if (auto* shape = dynamic_cast<TfrShapeView*>(&view))
    DrawView(X, Y, W, H, *shape);
  else if (auto* graphic = dynamic_cast<TfrCustomGraphicView*>(&view))
    DrawView(X, Y, W, H, *graphic);
  drawFrame(X, Y, W, H, view);
}

void TfrPDFExportFilter2::drawFrame(double x, double y, double w, double h, const TfrView& view) {
  if ((view.FrameTyp & frAll) == 0) return;
  // A width that rounds to no report unit gives the thinnest line the reader can draw.
  const double width = points(std::round(view.FrameWidth));
  QPen pen(view.FrameColor, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  if (const auto dashes = dashPattern(view.FrameStyle); !dashes.empty()) {
    // Qt measures dashes in pen widths; a zero-width pen counts as one point wide.
    const double unit = width > 0 ? width : 1;
    QList<qreal> pattern;
    for (const double dash : dashes) pattern << dash / unit;
    pen.setDashPattern(pattern);
  }
  painter_.save();
  painter_.setPen(pen);
  painter_.setBrush(Qt::NoBrush);
  const double right = x + w, bottom = y + h;
  if (view.FrameTyp & frRight) painter_.drawLine(QPointF(right, y), QPointF(right, bottom));
  if (view.FrameTyp & frLeft) painter_.drawLine(QPointF(x, y), QPointF(x, bottom));
  if (view.FrameTyp & frTop) painter_.drawLine(QPointF(x, y), QPointF(right, y));
  if (view.FrameTyp & frBottom) painter_.drawLine(QPointF(x, bottom), QPointF(right, bottom));
  painter_.restore();
}

void TfrPDFExportFilter2::OnText(int x, int y, const std::string& text, TfrView& view) {
  const auto* memo = dynamic_cast<const TfrMemoView*>(&view);
  if (!memo) return;
  const double size = memo->Font.Size;
  const double X = points(x), Y = points(y);
  painter_.save();
  painter_.setFont(pdfArial(size, memo->Font.Bold, memo->Font.Italic));
  painter_.setPen(memo->Font.Color);
  if (memo->Rotated) {
    // The text runs upwards from (X, Y) with its baseline one font size to the right.
    painter_.translate(X + size, Y);
    painter_.rotate(-90);
    painter_.drawText(QPointF(0, 0), QString::fromStdString(text));
  } else {
    painter_.drawText(QPointF(X, Y + size), QString::fromStdString(text));
  }
  painter_.restore();
}

void TfrPDFExportFilter2::DrawView(double x, double y, double w, double h, TfrPictureView& view) {
  if (view.Picture.isNull()) return;
  const double iw = points(view.Picture.width()), ih = points(view.Picture.height());
  QRectF target(x, y, iw, ih);
  if (view.Stretch && view.KeepRatio) {
    // At the top-left corner of the box, whatever the centring.
    const double k = std::min(w / iw, h / ih);
    target = QRectF(x, y, std::round(iw * k), std::round(ih * k));
  } else if (view.Stretch) {
    target = QRectF(x, y, w, h);
  }
  painter_.save();
  // JPEG pictures are stored as JPEG; every other format stays exact.
  painter_.setRenderHint(QPainter::LosslessImageRendering, view.Kind != pkJpeg);
  painter_.drawImage(target, view.Picture);
  painter_.restore();
}

void TfrPDFExportFilter2::DrawView(double x, double y, double w, double h, TfrRichView& view) {
  TRTF2PDF(view.RichText, painter_, QRectF(x, y, w, h)).Execute();
}

void TfrPDFExportFilter2::DrawView(double, double, double, double, TfrShapeView&) {}

void TfrPDFExportFilter2::DrawView(double x, double y, double w, double h, TfrCustomGraphicView& view) {
  const double pixelsPerUnit = report_units::pixelsPerUnit(graphicDpi);
  QImage bitmap(static_cast<int>(std::lround(pixelsPerUnit * view.dx)),
                static_cast<int>(std::lround(pixelsPerUnit * view.dy)), QImage::Format_RGB32);
  if (bitmap.isNull()) return;
  // The fills under the view (the resting report's grey band under its rhythm strip) show
  // through, as in the preview and the print; an opaque image keeps the PDF small and quick.
  bitmap.fill(Qt::white);
  const QRectF box(x, y, w, h);
  if (std::any_of(fills_.begin(), fills_.end(), [&box](const auto& fill) {
        return fill.second != QColor(Qt::white) && fill.first.intersects(box);
      })) {
    QPainter under(&bitmap);
    under.scale(bitmap.width() / w, bitmap.height() / h);
    under.translate(-x, -y);
    for (const auto& [rect, color] : fills_)
      if (rect.intersects(box)) under.fillRect(rect.intersected(box), color);
  }
  view.DrawToBitmap(bitmap);
  painter_.save();
  painter_.setRenderHint(QPainter::LosslessImageRendering);
  painter_.drawImage(QRectF(x, y, w, h), bitmap);
  painter_.restore();
}
