/*
 * Loads a picture from a file or from bytes, works out the part of the box it covers and draws it
 * clipped. The raw bytes are kept beside the decoded image, and both are set only after decoding
 * succeeds, so a failed load leaves the object empty instead of showing the previous picture.
 */
#include "TfrPictureView.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <fstream>
#include <iterator>

bool TfrPictureView::LoadFromFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    Clear();
    return false;
  }
  return LoadFromData(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

bool TfrPictureView::LoadFromData(const std::string& bytes) {
  Clear();
  QByteArray array(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&array);
  QImageReader reader(&buffer);
  // The bytes carry no file name, so the format comes from their content.
  const QByteArray format = reader.format();
  QImage image = reader.read();
  if (image.isNull()) return false;
  Picture = std::move(image);
  Data = bytes;
  if (format == "bmp")
    Kind = pkBitmap;
  else if (format == "jpeg" || format == "jpg")
    Kind = pkJpeg;
  else
    Kind = pkOther;
  return true;
}

void TfrPictureView::Clear() {
  Picture = QImage();
  Data.clear();
  Kind = pkNone;
}

QRectF TfrPictureView::PictureRect(const QRectF& box, double scaleX, double scaleY) const {
  double width = Picture.width() * scaleX;
  double height = Picture.height() * scaleY;
  if (Stretch) {
    if (!KeepRatio || width <= 0 || height <= 0) return box;
    // The smaller ratio fits both sides: at scale 1, a 200 by 100 picture in a 100 by 100 box gets
    // k = 0.5 and covers 100 by 50.
    const double k = std::min(box.width() / width, box.height() / height);
    width *= k;
    height *= k;
  }
  QPointF corner = box.topLeft();
  if (Centered) corner += QPointF((box.width() - width) / 2, (box.height() - height) / 2);
  return QRectF(corner, QSizeF(width, height));
}

void TfrPictureView::Draw(QPainter& canvas) {
  BeginDraw(canvas);
  CalcGaps();
  ShowBackGround();
  if (!Picture.isNull()) {
    canvas.save();
    canvas.setClipRect(GetClipRgn(), Qt::IntersectClip);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.drawImage(PictureRect(QRectF(x, y, dx, dy), ScaleX, ScaleY), Picture);
    canvas.restore();
  }
  ShowFrame();
  RestoreCoord();
}
