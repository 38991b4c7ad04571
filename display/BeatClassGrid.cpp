#include "BeatClassGrid.h"

#include <algorithm>

#include "TextCompare.h"

std::vector<int> BeatClassGrid::shownClassIds(std::vector<ClassEntry> classes, const std::string& filter) {
  std::stable_sort(classes.begin(), classes.end(),
                   [](const ClassEntry& a, const ClassEntry& b) { return a.members > b.members; });
  std::vector<int> ids;
  for (const ClassEntry& entry : classes)
    if (filter.empty() || text::equalsIgnoringCase(entry.label, filter)) ids.push_back(entry.id);
  return ids;
}

bool BeatClassGrid::setCellSize(int size) {
  if (size < minCellSize || size > maxCellSize || size == cellSize_) return false;
  cellSize_ = size;
  return true;
}

void BeatClassGrid::resize(int width, int height, int classCount) {
  visibleRows_ = std::max(height / cellHeight(), 1);
  columns_ = std::max(width / cellWidth(), 1);
  setClassCount(classCount);
  firstRow_ = 0;
}

void BeatClassGrid::setClassCount(int classCount) {
  classCount_ = classCount;
  rowCount_ = (classCount + columns_ - 1) / columns_;
}

int BeatClassGrid::scrollMaximum() const {
  return std::max(rowCount_ - visibleRows_, 0);
}

int BeatClassGrid::cellX(int position) const {
  return (position % columns_) * cellWidth();
}

int BeatClassGrid::cellY(int position) const {
  return (position / columns_ - firstRow_) * cellHeight();
}

bool BeatClassGrid::isVisible(int position) const {
  const int row = position / columns_;
  return position >= 0 && row >= firstRow_ && row < firstRow_ + visibleRows_;
}

std::vector<int> BeatClassGrid::visiblePositions() const {
  std::vector<int> positions;
  for (int p = firstRow_ * columns_; p < std::min((firstRow_ + visibleRows_) * columns_, classCount_); ++p)
    positions.push_back(p);
  return positions;
}

std::optional<int> BeatClassGrid::positionAt(int x, int y) const {
  if (classCount_ < 1 || x < 0 || y < 0) return std::nullopt;
  const int column = x / cellWidth(), row = y / cellHeight();
  if (column >= columns_ || row >= visibleRows_) return std::nullopt;
  return std::min((firstRow_ + row) * columns_ + column, classCount_ - 1);
}

std::optional<BeatClassGrid::Selection> BeatClassGrid::navigate(Key key, int index) const {
  if (classCount_ < 1) return std::nullopt;
  const int last = classCount_ - 1;
  const int page = columns_ * visibleRows_;
  int row = firstRow_;
  switch (key) {
    case Key::down:
    case Key::right:
    case Key::pageDown: {
      if (key == Key::right ? index + 1 >= classCount_ : index >= last) return std::nullopt;
      const int step = key == Key::down ? columns_ : key == Key::right ? 1 : page;
      index = std::min(index + step, last);
      if (index >= (firstRow_ + visibleRows_) * columns_)
        row = key == Key::pageDown ? index / columns_ - visibleRows_ + 1 : firstRow_ + 1;
      return Selection{index, row};
    }
    case Key::up:
    case Key::left:
    case Key::pageUp: {
      if (index <= 0) return std::nullopt;
      const int step = key == Key::up ? columns_ : key == Key::left ? 1 : page;
      index = std::max(index - step, 0);
      if (index < firstRow_ * columns_) row = key == Key::pageUp ? index / columns_ : firstRow_ - 1;
      return Selection{index, row};
    }
    case Key::home:
      if (index <= 0) return std::nullopt;
      return Selection{0, 0};
    case Key::end:
      if (index >= last) return std::nullopt;
      return Selection{last, std::max(rowCount_ - visibleRows_, 0)};
  }
  return std::nullopt;
}

int BeatClassGrid::rowShowing(int selectedIndex) const {
  if (isVisible(selectedIndex)) return firstRow_;
  return std::max(std::min(selectedIndex / columns_, rowCount_ - visibleRows_), 0);
}

void BeatClassGrid::leadTrace(const double* v, int n, int x, int y, int strip, int m,
                              std::vector<QPointF>& trace) const {
  trace.clear();
  const int half = strip / 2;
  const double base = strip * m + y + 5;
  const int width = cellWidth() - 10;
  // Adds a point unless it repeats the last one or extends a vertical run of the last two
  // in the same direction, or a horizontal one to the right. The last two points are
  // (ax, ay) and (bx, by); the last one reaches the trace only when the next one is added,
  // so that runs grow in registers.
  int kept = 0, ax = 0, ay = 0, bx = 0, by = 0;
  const auto add = [&](int px, int py) __attribute__((always_inline)) {
    if (kept > 0 && bx == px && by == py) return;
    if (kept > 1 && ax == px && bx == px && ((ay <= by && by <= py) || (ay >= by && by >= py))) {
      by = py;
      return;
    }
    if (kept > 1 && ay == py && by == py && ax < bx) {
      bx = px;
      return;
    }
    if (kept > 0) trace.emplace_back(bx, by);
    ax = bx;
    ay = by;
    bx = px;
    by = py;
    ++kept;
  };
  // Points of one column join into one vertical stroke from their lowest to their highest
  // row, entered at the first point and left at the last: first, extremes, last. Column c
  // holds the points from ceil(c n / width) on: q = n div width of them or one more.
  const auto row = [&](int j) { return static_cast<int>((1 - 2 * v[j]) * half + base); };
  const int q = n / width;
  for (int c = 0, start = 0; c < width && start < n; ++c) {
    const int end = ((c + 1) * n + width - 1) / width;
    if (end == start) continue;
    const int first = row(start), last = row(end - 1);
    int low = std::min(first, last), high = std::max(first, last);
    const int lowEnds = low, highEnds = high;
    for (int j = start + 1; j < start + q; ++j) {
      const int r = row(j);
      low = std::min(low, r);
      high = std::max(high, r);
    }
    const int column = x + 5 + c;
    start = end;
    add(column, first);
    if (low < lowEnds || high > highEnds) {
      add(column, low);
      add(column, high);
    }
    add(column, last);
  }
  if (kept > 0) trace.emplace_back(bx, by);
}
