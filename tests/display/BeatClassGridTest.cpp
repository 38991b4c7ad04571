/*
 * Checks the grid's arithmetic without a widget: order and filter of the classes, columns and rows
 * for a size, clicks, keys, scrolling and the reduction of lead traces. Most tests give the grid a
 * picture size and a class count through resize, then set the first visible row, because positions
 * and key moves depend on both. Key moves come back as a new index with a new first row, and the
 * tests set the grid's row themselves before each case. The trace test draws the reduced line and
 * the full one and compares the pixels.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

#include "BeatClassGrid.h"

namespace {

using Key = BeatClassGrid::Key;

TEST(BeatClassGridTest, ShowsTheLargestClassFirstAndFiltersWholeLabels) {
  const std::vector<BeatClassGrid::ClassEntry> classes = {{1, 12, "Normal"},
                                                          {2, 40, "Ventricular"},
                                                          {3, 3, "Normal"},
                                                          {4, 7, "Otro/RR prematuro"},
                                                          {5, 9, "otro"}};
  // By members, 40, 12, 9, 7, 3 belong to the ids 2, 1, 5, 4, 3. The empty label filters nothing.
  EXPECT_EQ(BeatClassGrid::shownClassIds(classes, ""), (std::vector<int>{2, 1, 5, 4, 3}));
  EXPECT_EQ(BeatClassGrid::shownClassIds(classes, "NORMAL"), (std::vector<int>{1, 3}));
  EXPECT_EQ(BeatClassGrid::shownClassIds(classes, "Otro"), (std::vector<int>{5}));  // not the subtype's
  EXPECT_EQ(BeatClassGrid::shownClassIds(classes, "otro/rr prematuro"), (std::vector<int>{4}));
  EXPECT_TRUE(BeatClassGrid::shownClassIds(classes, "Fusión").empty());
}

// Columns are width / cell size and visible rows height / (2 x cell size), both rounded down but
// at least 1; rows are rounded up. For 280 x 250 at 50 with 23 classes: 5 columns, 2 visible rows,
// 5 rows, and a scroll maximum of 5 - 2 = 3. At 30 x 60 both divisions give 0, so one column and
// one row remain.
TEST(BeatClassGridTest, SizingFitsCellsTwiceAsTallAsWide) {
  struct Case {
    int width, height, cellSize, classes;
    int columns, visibleRows, rowCount, scrollMaximum;
  };
  // A 300 × 250 control has a 280 × 250 picture.
  for (const Case& c : {Case{280, 250, 50, 23, 5, 2, 5, 3}, Case{280, 250, 40, 23, 7, 3, 4, 1},
                        Case{280, 250, 100, 3, 2, 1, 2, 1}, Case{30, 60, 50, 4, 1, 1, 4, 3},
                        Case{280, 250, 50, 0, 5, 2, 0, 0}, Case{1900, 1080, 50, 400, 38, 10, 11, 1}}) {
    BeatClassGrid grid;
    grid.setCellSize(c.cellSize);
    grid.resize(c.width, c.height, c.classes);
    EXPECT_EQ(grid.columns(), c.columns) << c.width << "x" << c.height << "/" << c.cellSize;
    EXPECT_EQ(grid.visibleRows(), c.visibleRows) << c.width << "x" << c.height << "/" << c.cellSize;
    EXPECT_EQ(grid.rowCount(), c.rowCount) << c.classes;
    EXPECT_EQ(grid.scrollMaximum(), c.scrollMaximum) << c.classes;
  }
}

TEST(BeatClassGridTest, CellSizeStaysWithinFortyAndOneHundred) {
  BeatClassGrid grid;
  EXPECT_EQ(grid.cellSize(), 50);
  EXPECT_EQ(grid.cellHeight(), 100);
  // 50 is within the range but already set: false means that the size did not change, not only
  // that it was out of range.
  for (const int refused : {39, 101, 50, 0, -10}) EXPECT_FALSE(grid.setCellSize(refused)) << refused;
  EXPECT_TRUE(grid.setCellSize(40));
  EXPECT_TRUE(grid.setCellSize(100));
  EXPECT_EQ(grid.cellSize(), 100);
}

TEST(BeatClassGridTest, ClickPositions) {
  BeatClassGrid grid;
  grid.resize(280, 250, 8);  // 5 columns, 2 visible rows of 50 × 100 cells
  struct Case {
    int x, y;
    int firstRow;
    // Empty when the point hits no cell, as right of the last column or below the last visible
    // row.
    std::optional<int> position;
  };
  // (60, 120) is column 1 of row 1, so 1 x 5 + 1 = 6. In the last case first row 1 adds five
  // positions, although the scroll maximum for eight classes is 0: the row is used as given.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{49, 99, 0, 0}, Case{50, 0, 0, 1}, Case{60, 120, 0, 6},
                        Case{230, 150, 0, 7},  // an empty cell after the last class: the last class
                        Case{250, 10, 0, std::nullopt}, Case{10, 200, 0, std::nullopt},
                        Case{-1, 10, 0, std::nullopt}, Case{10, 10, 1, 5}}) {
    grid.setFirstRow(c.firstRow);
    EXPECT_EQ(grid.positionAt(c.x, c.y), c.position) << c.x << "," << c.y;
  }
  grid.resize(280, 250, 0);
  EXPECT_EQ(grid.positionAt(10, 10), std::nullopt);  // no classes: nothing to select
}

TEST(BeatClassGridTest, NavigationKeys) {
  // 23 classes in 5 columns: rows 0..4, 2 visible.
  struct Case {
    Key key;
    int index, firstRow;
    // Empty when the key changes nothing; the row after it is then a filler that is not compared.
    std::optional<int> newIndex;
    int newFirstRow;
  };
  // Down from 7 gives 12, in row 2, so the first row moves by just one, to 1. Down from 20 would
  // be 25 and stops at 22. A page is two rows: 1 + 2 x 5 = 11, and from 21 back to 11.
  const Case cases[] = {
      {Key::down, 0, 0, 5, 0},
      {Key::down, 7, 0, 12, 1},
      {Key::down, 20, 3, 22, 3},
      {Key::down, 22, 3, std::nullopt, 0},
      {Key::up, 12, 1, 7, 1},
      {Key::up, 7, 1, 2, 0},
      {Key::up, 3, 0, 0, 0},
      {Key::up, 0, 0, std::nullopt, 0},
      {Key::right, 9, 0, 10, 1},
      {Key::right, 22, 3, std::nullopt, 0},
      {Key::left, 5, 1, 4, 0},
      {Key::left, 0, 0, std::nullopt, 0},
      {Key::pageDown, 1, 0, 11, 1},
      {Key::pageDown, 15, 2, 22, 3},
      {Key::pageDown, 22, 3, std::nullopt, 0},
      {Key::pageUp, 21, 3, 11, 2},
      {Key::pageUp, 4, 0, 0, 0},
      {Key::pageUp, 0, 0, std::nullopt, 0},
      {Key::home, 17, 3, 0, 0},
      {Key::home, 0, 0, std::nullopt, 0},
      {Key::end, 3, 0, 22, 3},
      {Key::end, 22, 3, std::nullopt, 0},
  };
  BeatClassGrid grid;
  grid.resize(280, 250, 23);
  for (const Case& c : cases) {
    grid.setFirstRow(c.firstRow);
    const auto moved = grid.navigate(c.key, c.index);
    // An assertion, because the lines below dereference both optionals.
    ASSERT_EQ(moved.has_value(), c.newIndex.has_value()) << int(c.key) << " from " << c.index;
    if (!moved) continue;
    EXPECT_EQ(moved->index, *c.newIndex) << int(c.key) << " from " << c.index;
    EXPECT_EQ(moved->firstRow, c.newFirstRow) << int(c.key) << " from " << c.index;
  }
  // Without classes both "nothing selected" (-1) and a stale index 0 must give no move.
  grid.resize(280, 250, 0);
  for (const Key key :
       {Key::down, Key::up, Key::right, Key::left, Key::pageDown, Key::pageUp, Key::home, Key::end})
    for (const int index : {-1, 0}) EXPECT_FALSE(grid.navigate(key, index)) << int(key);
}

TEST(BeatClassGridTest, ShowingTheSelectionScrollsOnlyWhenHidden) {
  BeatClassGrid grid;
  grid.resize(280, 250, 23);
  // Position 7 is in row 1, already visible, so the row stays 0. Position 12 is in hidden row 2,
  // which becomes the top row; a key move would scroll only as far as needed.
  EXPECT_EQ(grid.rowShowing(7), 0);
  EXPECT_EQ(grid.rowShowing(12), 2);
  EXPECT_EQ(grid.rowShowing(22), 3);  // no further than rowCount - visibleRows
  grid.setFirstRow(3);
  EXPECT_EQ(grid.rowShowing(17), 3);
  EXPECT_EQ(grid.rowShowing(2), 0);
  // Coordinates are relative to the first visible row: position 17 is column 2 of row 3, the top
  // row now, hence (100, 0).
  EXPECT_EQ(grid.cellY(17), 0);
  EXPECT_EQ(grid.cellX(17), 100);
  EXPECT_EQ(grid.visiblePositions().front(), 15);
  EXPECT_EQ(grid.visiblePositions().back(), 22);
}

// The reduced trace may drop samples only where the drawing stays the same. At cell size 50, 125
// samples share 40 pixel columns, about three to each.
TEST(BeatClassGridTest, LeadTracesDrawThePixelsOfTheFullPolyline) {
  // Smooth waves, noise, flat runs and steps, in cells of 40 to 100 pixels.
  const int n = 125;
  std::vector<std::vector<double>> templates(4, std::vector<double>(n));
  for (int j = 0; j < n; ++j) {
    templates[0][j] =
        0.4 * std::exp(-(j - 25) * (j - 25) / 8.0) - 0.1 * std::exp(-(j - 80) * (j - 80) / 60.0);
    templates[1][j] = ((j * 7919) % 23 - 11) / 25.0;
    templates[2][j] = j < 40 ? 0.0 : j < 41 ? 0.9 : j < 90 ? -0.3 : 0.0;
    templates[3][j] = (j / 9 % 2 ? 0.2 : -0.2) + 0.01 * j;
  }
  for (const int cellSize : {40, 50, 70, 100}) {
    BeatClassGrid grid;
    grid.setCellSize(cellSize);
    // 45 is odd on purpose of the arithmetic: strip / 2 is an integer division giving 22, and the
    // trace must round the same way.
    for (const int strip : {6, 45, 190}) {
      for (const auto& v : templates) {
        std::vector<QPointF> full, reduced;
        // The reference keeps all samples. Its integer division for x and truncation for y must
        // match leadTrace exactly, or the lines would differ by a pixel.
        for (int j = 0; j < n; ++j)
          full.emplace_back(j * (cellSize - 10) / n + 7,
                            static_cast<int>((1 - 2 * v[j]) * (strip / 2) + strip + 12));
        grid.leadTrace(v.data(), n, 2, 7, strip, 1, reduced);
        const auto draw = [](const std::vector<QPointF>& line) {
          QImage image(120, 600, QImage::Format_RGB32);
          image.fill(Qt::white);
          QPainter painter(&image);
          painter.drawPolyline(line.data(), static_cast<int>(line.size()));
          return image;
        };
        // Qt may leave out the end pixel of a polyline that ends in a repeated point: the
        // first and last columns may differ by that pixel.
        const QImage a = draw(reduced), b = draw(full);
        const int first = 7, last = (n - 1) * (cellSize - 10) / n + 7;
        // Differences are counted apart: none are allowed between the end columns, and at most two
        // in them, one for each end.
        int inside = 0, ends = 0;
        for (int py = 0; py < a.height(); ++py)
          for (int px = 0; px < a.width(); ++px)
            if (a.pixel(px, py) != b.pixel(px, py)) ++(px == first || px == last ? ends : inside);
        EXPECT_EQ(inside, 0) << cellSize << " / " << strip;
        EXPECT_LE(ends, 2) << cellSize << " / " << strip;
        EXPECT_LE(reduced.size(), full.size());
      }
    }
  }
}

}  // namespace
