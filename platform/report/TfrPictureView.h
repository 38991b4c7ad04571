#pragma once
// A picture from a file: bitmap, JPEG or another format Qt reads. Stretched pictures fill
// the box, with KeepRatio at their aspect ratio; Centered centres them in the box.
#include "TfrView.h"

#include <QImage>
#include <string>

enum TfrPictureKind { pkNone = 0, pkBitmap, pkJpeg, pkOther };

class TfrPictureView : public TfrView {
 public:
  TfrPictureView() { Typ = gtPicture; }
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrPictureView>(*this); }
  void Draw(QPainter& canvas) override;

  // Reads the file; false (and an empty picture) when it cannot be read or decoded.
  bool LoadFromFile(const std::string& path);
  // Takes a picture from bytes of a file; false when they cannot be decoded.
  bool LoadFromData(const std::string& bytes);
  void Clear();

  // The part of the box (device pixels) that the picture covers. Unstretched, one picture
  // pixel spans scaleX by scaleY device pixels, that is one report unit.
  QRectF PictureRect(const QRectF& box, double scaleX, double scaleY) const;

  QImage Picture;
  int Kind = pkNone;
  std::string Data;  // the file's bytes, kept for exports that embed JPEG as it stands
  bool Stretch = true;
  bool KeepRatio = true;
  bool Centered = false;
};
