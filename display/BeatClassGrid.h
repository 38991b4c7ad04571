#pragma once
// Geometry of the beat-class grid, without a widget: which classes are shown and in what
// order, cell sizing, rows and scrolling, cell positions, the position under a click, the
// navigation keys and the strips of the leads inside a cell.
#include <QPointF>

#include <optional>
#include <string>
#include <vector>

class BeatClassGrid {
 public:
  static constexpr int minCellSize = 40;
  static constexpr int maxCellSize = 100;

  struct ClassEntry {
    int id;
    int members;
    std::string label;  // basic type, or basic type "/" subtype
  };
  enum class Key { down, up, right, left, pageDown, pageUp, home, end };
  struct Selection {
    int index;
    int firstRow;
  };

  // Largest class first (ties keep their order); with a filter, only the classes whose
  // whole label equals it without regard to case.
  static std::vector<int> shownClassIds(std::vector<ClassEntry> classes, const std::string& filter);

  int cellSize() const { return cellSize_; }
  int cellWidth() const { return cellSize_; }
  int cellHeight() const { return 2 * cellSize_; }
  // False, changing nothing, outside 40 to 100 or when unchanged.
  bool setCellSize(int size);

  // Fits the cells into a picture of width × height and counts the rows of classCount
  // classes; the view returns to the top row.
  void resize(int width, int height, int classCount);
  int visibleRows() const { return visibleRows_; }
  int columns() const { return columns_; }
  int rowCount() const { return rowCount_; }
  int classCount() const { return classCount_; }
  int firstRow() const { return firstRow_; }
  void setFirstRow(int row) { firstRow_ = row; }
  int scrollMaximum() const;
  // A new count of shown classes; the view stays where it is.
  void setClassCount(int classCount);

  // Top-left corner of the cell at a shown position, in picture pixels.
  int cellX(int position) const;
  int cellY(int position) const;
  bool isVisible(int position) const;
  // Shown positions of the visible cells that hold a class, row by row.
  std::vector<int> visiblePositions() const;

  // The position a click at (x, y) selects: a click after the last class means the last
  // class; nullopt outside the cells or without classes.
  std::optional<int> positionAt(int x, int y) const;
  // The selection after a navigation key; nullopt when the key does not act (always so
  // without classes).
  std::optional<Selection> navigate(Key key, int selectedIndex) const;
  // The first row that shows the selected cell's row: unchanged when it is visible.
  int rowShowing(int selectedIndex) const;

  // Each visible lead's strip height inside a cell.
  int stripHeight(int visibleLeads) const { return (cellHeight() - 10) / visibleLeads; }
  // The polyline of a lead's template v[0..n-1] in the cell at (x, y), lead m of strips of
  // height strip: point j at (j × (W − 10) div n + x + 5, trunc((1 − 2 v[j]) × (strip div 2)
  // + strip × m + y + 5)). Points that add no pixel to a one-pixel polyline are left out:
  // repeats, middles of monotonic runs within one column and of level runs.
  void leadTrace(const double* v, int n, int x, int y, int strip, int m, std::vector<QPointF>& trace) const;

 private:
  int cellSize_ = 50;
  int visibleRows_ = 1;
  int columns_ = 1;
  int rowCount_ = 0;
  int classCount_ = 0;
  int firstRow_ = 0;
};
