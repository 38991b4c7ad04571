#pragma once
// A text object: lines of text with bracketed names that preparation expands, a font,
// alignment, optional word wrap and a quarter turn. Preparation lays the text out once
// (Lines); drawing and export use those lines.
#include "TfrFont.h"
#include "TfrView.h"

#include <string>
#include <vector>

enum TfrHAlign { haLeft = 0, haRight = 1, haCenter = 2 };
enum TfrVAlign { vaTop = 0, vaCenter = 1, vaBottom = 2 };

// One laid-out line: its top-left corner relative to the memo's top-left corner, in
// report units. For a rotated memo the point is where the upward-running text starts: the
// left edge of its line and the bottom of its run.
struct TfrTextLine {
  int x = 0;
  int y = 0;
  std::string Text;
};

class TfrMemoView : public TfrView {
 public:
  TfrMemoView() { Typ = gtMemo; }
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrMemoView>(*this); }
  void Draw(QPainter& canvas) override;

  // Splits the (expanded) memo into lines and wraps and places them in the box; sets
  // Lines and LineHeight. Needs a QGuiApplication for the font metrics.
  void LayoutText();
  // The height in report units that the laid-out text needs, gaps included.
  int TextHeight() const;

  TfrFont Font;
  int Alignment = haLeft;
  int VAlignment = vaTop;
  bool WordWrap = true;
  bool Rotated = false;  // a quarter turn: the text runs upwards

  // Space between the box and its text, report units.
  static constexpr int GapX = 2;
  static constexpr int GapY = 1;

  std::vector<TfrTextLine> Lines;
  double LineHeight = 0;  // report units
};
