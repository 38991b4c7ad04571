#pragma once
// Base of every object on a report page. Position and size are in report units
// (3.6 per millimetre) between drawings; while one drawing runs they hold device pixels
// of the target canvas, computed from the scale and offset that the drawer sets.
#include <QColor>
#include <QRect>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class TfrBand;

// Object types of the engine; program views are add-in objects.
enum TfrObjectType { gtMemo = 0, gtPicture = 1, gtBand = 2, gtLine = 5, gtAddIn = 10 };

// Frame sides, as bits of TfrView::FrameTyp.
enum TfrFrameSide { frRight = 1, frBottom = 2, frLeft = 4, frTop = 8, frAll = 15 };

// Frame styles (pen styles): 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
// 5 double, 6 inside frame.
enum TfrFrameStyle { fsSolid = 0, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble, fsInsideFrame };

class TfrView {
 public:
  TfrView() = default;
  TfrView(const TfrView&) = default;
  TfrView& operator=(const TfrView&) = default;
  virtual ~TfrView() = default;

  // A deep copy, as the engine makes one for every object it puts on a prepared page.
  virtual std::unique_ptr<TfrView> clone() const = 0;

  // Draws the object on the canvas with the current scale, offset and printing flag.
  virtual void Draw(QPainter& canvas) = 0;

  int Typ = gtMemo;
  std::string Name;
  TfrBand* Parent = nullptr;  // the template band the object belongs to; none on prepared pages
  bool Visible = true;
  // The object's text lines: a memo's text, a picture's expression. The rectangle callback
  // receives them; memo lines are expanded and laid out when the object is prepared.
  std::vector<std::string> Memo;
  // In a stretched band the object grows to hold its text.
  bool Stretched = true;
  // In a band that fills the page, the object's bottom keeps its distance to the band's.
  bool AnchorBottom = false;
  // In a band that fills the page, the object moves down with the band's bottom and prints
  // with the band's last part only (under the end of its rich texts).
  bool LastPartOnly = false;

  int x = 0, y = 0, dx = 0, dy = 0;

  int FrameTyp = 0;
  double FrameWidth = 1.0;  // report units
  QColor FrameColor = Qt::black;
  int FrameStyle = fsSolid;
  QColor FillColor;  // invalid: no fill

  // Set by whoever draws: device pixels per report unit, pixel offsets, printer canvas.
  double ScaleX = 1.0, ScaleY = 1.0;
  int OffsX = 0, OffsY = 0;
  bool IsPrinting = false;

  // The position and size kept while a drawing runs.
  int SaveX = 0, SaveY = 0, SaveDX = 0, SaveDY = 0;

 protected:
  void BeginDraw(QPainter& canvas);
  // Saves the position and size, then turns them into device pixels.
  void CalcGaps();
  // The pixel rectangle that the object may paint.
  QRect GetClipRgn() const;
  void ShowBackGround();
  void ShowFrame();
  void RestoreCoord();

  QPainter* Canvas = nullptr;
};
