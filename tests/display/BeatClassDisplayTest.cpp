/*
 * Drives a real TBeatClassDisplay through its setters and through synthetic mouse, key and wheel
 * events, then checks its state, its picture and its notifications. The fixture owns the grid and
 * appends the selected class id to a shared list on each selection callback, so a test can tell a
 * change that was reported from one that was not. Tests build a MemoryClassification, hand it to
 * the grid, and clear the list when only later events matter. Expected ids follow from the grid's
 * order, largest class first, and from ids being given out from 1 in creation order.
 */
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "ChartTestSupport.h"
#include "ColorCode.h"
#include "TBeatClassDisplay.h"

namespace {

// A 300 × 250 grid: a 280 × 250 picture of 5 columns and 2 visible rows of 50 × 100 cells.
class BeatClassDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testApplication(); }
  void SetUp() override {
    grid.resize(300, 250);
    grid.OnSelectClass = [this](QWidget* sender) {
      EXPECT_EQ(sender, &grid);
      events.push_back(grid.selectedClassId);
    };
  }
  // The centre of the cell at a shown position, within the first visible row.
  QPoint cell(int position) const {
    // The position counts through the whole grid, so the scrolled-off rows are subtracted. With
    // first row 0, position 6 is column 1 of row 1 and gives the point (75, 150).
    const int row = position / 5 - grid.geometry().firstRow();
    return QPoint(position % 5 * 50 + 25, row * 100 + 50);
  }
  // Uses at(), so a position past the shown classes throws instead of reading beyond the vector.
  int idAt(int position) const { return grid.classIds().at(position); }

  TBeatClassDisplay grid;
  std::vector<int> events;
};

// Specs with member counts only: type 0 and no subtype. The class made from the entry at index i
// gets the id i + 1.
std::vector<MemoryClassification::ClassSpec> sizes(std::initializer_list<int> members) {
  std::vector<MemoryClassification::ClassSpec> specs;
  for (const int m : members) specs.push_back({m});
  return specs;
}

TEST_F(BeatClassDisplayTest, LargestClassFirstAndSelectedOnce) {
  MemoryClassification classes(sizes({12, 40, 3}));
  grid.setBeatClassification(classes.get());
  ASSERT_EQ(grid.classIds().size(), 3u);
  // The counts 12, 40 and 3 belong to the ids 1, 2 and 3; in descending order of members that is
  // 2, 1, 3.
  EXPECT_EQ(grid.classIds(), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(events, std::vector<int>{2});
  EXPECT_EQ(grid.selectedIndex, 0);
  EXPECT_GT(inkIn(grid.bitmap(), QRect(100, 0, 50, 100)), 0);  // the third class's templates
  // Cell 3 spans x 150 to 199. The rectangle is one pixel smaller on every side, so a frame or a
  // neighbour's edge does not count as ink.
  EXPECT_EQ(inkIn(grid.bitmap(), QRect(151, 1, 48, 98)), 0);   // an empty cell
  // Null detaches the classification: the picture must become blank and no marks may remain.
  grid.setBeatClassification(nullptr);
  EXPECT_EQ(inkIn(grid.bitmap(), grid.bitmap().rect()), 0);
  EXPECT_EQ(grid.getMultipleSelectionCount(), 0);
}

TEST_F(BeatClassDisplayTest, NoClassesSelectNothingAndIgnoreClicksAndKeys) {
  MemoryClassification empty({});
  grid.show();
  grid.setBeatClassification(empty.get());
  EXPECT_EQ(grid.selectedClassId, -1);
  EXPECT_EQ(grid.selectedIndex, -1);
  // An empty classification is still reported, once, with the id -1. Everything up to the next
  // classification must leave this list as it is.
  EXPECT_EQ(events, std::vector<int>{-1});
  QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(30, 30));
  QTest::mouseClick(&grid, Qt::LeftButton, Qt::ControlModifier, QPoint(30, 30));
  QTest::mouseClick(&grid, Qt::LeftButton, Qt::ShiftModifier, QPoint(80, 30));
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_PageDown,
                            Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End})
    QTest::keyClick(&grid, key);
  EXPECT_EQ(events, std::vector<int>{-1});
  EXPECT_EQ(grid.getMultipleSelectionCount(), 0);
  EXPECT_EQ(grid.selectedIndex, -1);

  // A filter that no label matches does the same.
  MemoryClassification classes(sizes({5, 9}));
  grid.setBeatClassification(classes.get());
  // Drops what loading the classification reported, so the list starts at the filter change.
  events.clear();
  grid.setSelectedTypeLabel("Fusión");
  EXPECT_EQ(events, std::vector<int>{-1});
  QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(30, 30));
  QTest::keyClick(&grid, Qt::Key_End);
  QTest::keyClick(&grid, Qt::Key_Home);
  EXPECT_EQ(events, std::vector<int>{-1});
  // An empty label lifts the filter. The selection goes to the first shown class, id 2 with its
  // nine members.
  grid.setSelectedTypeLabel("");
  EXPECT_EQ(events, (std::vector<int>{-1, 2}));
}

TEST_F(BeatClassDisplayTest, FilterShowsOnlyWholeLabels) {
  // Ids 3 and 4 share basic type 4, but only 3 has no subtype, so the plain label finds it alone.
  // Ids 2 and 5 have the same full label and both stay, the larger first.
  MemoryClassification classes({{10, 0}, {20, 1}, {30, 4}, {40, 4, "RR prematuro"}, {5, 1}});
  grid.setBeatClassification(classes.get());
  grid.setSelectedTypeLabel("otro");
  EXPECT_EQ(grid.classIds(), std::vector<int>{3});
  grid.setSelectedTypeLabel("VENTRICULAR");
  EXPECT_EQ(grid.classIds(), (std::vector<int>{2, 5}));
  EXPECT_EQ(events.back(), 2);
}

TEST_F(BeatClassDisplayTest, ClicksSelectAndMarkPositions) {
  // Counts already descend, so position p holds id p + 1. Eight classes fill the first row and
  // three cells of the second.
  MemoryClassification classes(sizes({90, 80, 70, 60, 50, 40, 30, 20}));
  grid.show();
  grid.setBeatClassification(classes.get());
  events.clear();

  QTest::mouseClick(&grid, Qt::LeftButton, {}, cell(2));
  EXPECT_EQ(events, std::vector<int>{idAt(2)});
  QTest::mouseClick(&grid, Qt::LeftButton, {}, cell(2));  // the selected class again: no event
  EXPECT_EQ(events.size(), 1u);
  // Shift extends from the selected position 2 to the clicked 6, both ends included, and moves the
  // selection to 6.
  QTest::mouseClick(&grid, Qt::LeftButton, Qt::ShiftModifier, cell(6));
  EXPECT_EQ(grid.getMultipleSelectionClasses(),
            (std::vector<int>{idAt(2), idAt(3), idAt(4), idAt(5), idAt(6)}));
  EXPECT_EQ(grid.selectedIndex, 6);
  QTest::mouseClick(&grid, Qt::LeftButton, Qt::ShiftModifier, cell(6));  // on the selected cell: all cleared
  EXPECT_EQ(grid.getMultipleSelectionCount(), 0);

  for (const int p : {7, 0, 4}) QTest::mouseClick(&grid, Qt::LeftButton, Qt::ControlModifier, cell(p));
  // Clicked in the order 7, 0, 4 but returned in grid order.
  EXPECT_EQ(grid.getMultipleSelectionClasses(), (std::vector<int>{idAt(0), idAt(4), idAt(7)}));
  EXPECT_EQ(grid.bitmap().pixelColor(2, 2), QColor(0xE8, 0xE8, 0xE8));  // marked, not selected
  QTest::mouseDClick(&grid, Qt::LeftButton, {}, cell(1));
  EXPECT_EQ(grid.getMultipleSelectionCount(), 0);

  // The point falls in column 4 of row 1, which would be position 9. Only 0 to 7 exist, so the
  // last class is taken; the right button selects as well.
  QTest::mouseClick(&grid, Qt::RightButton, {}, QPoint(230, 150));  // after the last class
  EXPECT_EQ(grid.selectedIndex, 7);
  EXPECT_EQ(events.back(), idAt(7));
}

TEST_F(BeatClassDisplayTest, KeysMoveTheSelectionAndScrollRows) {
  std::vector<MemoryClassification::ClassSpec> specs;
  // Strictly falling counts, 100 to 78, leave no ties, so the order of positions is certain. The
  // 23 classes take five rows, the last with three cells.
  for (int i = 0; i < 23; ++i) specs.push_back({100 - i});
  MemoryClassification classes(specs);
  grid.show();
  grid.setBeatClassification(classes.get());
  events.clear();

  // Each press moves by one row of five: 0, 5, 10. Position 10 is in row 2, while rows 0 and 1 are
  // visible.
  QTest::keyClick(&grid, Qt::Key_Down);
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.selectedIndex, 10);
  EXPECT_EQ(grid.geometry().firstRow(), 1);  // past the last visible row: one row down
  QTest::keyClick(&grid, Qt::Key_End);
  EXPECT_EQ(grid.selectedIndex, 22);
  EXPECT_EQ(grid.geometry().firstRow(), 3);  // the last row at the bottom
  QTest::keyClick(&grid, Qt::Key_Right);     // nothing further
  QTest::keyClick(&grid, Qt::Key_Home);
  EXPECT_EQ(grid.geometry().firstRow(), 0);
  // Five keys but four events, as Right on the last class changes nothing.
  EXPECT_EQ(events, (std::vector<int>{idAt(5), idAt(10), idAt(22), idAt(0)}));

  // The first press goes from 50 to the minimum of 40; the second finds no smaller size allowed.
  QTest::keyClick(&grid, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(grid.cellSize(), 40);
  QTest::keyClick(&grid, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(grid.cellSize(), 40);
  grid.setCellSize(100);
  QTest::keyClick(&grid, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(grid.cellSize(), 100);
}

TEST_F(BeatClassDisplayTest, WheelScrollsRowsAndWithShiftZooms) {
  // Equal counts are enough here, since only rows and cell size are checked and not which class is
  // where.
  std::vector<MemoryClassification::ClassSpec> specs(23, {10});
  MemoryClassification classes(specs);
  grid.show();
  grid.setBeatClassification(classes.get());
  // Builds one wheel event by hand; 120 is one notch and a negative delta scrolls down. sendEvent
  // delivers it before returning, so the expectations can follow directly.
  const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(30, 30), grid.mapToGlobal(QPointF(30, 30)), {}, QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&grid, &event);
  };
  wheel(-120, {});
  wheel(-120, {});
  EXPECT_EQ(grid.geometry().firstRow(), 2);
  wheel(120, {});
  EXPECT_EQ(grid.geometry().firstRow(), 1);
  // With Shift the notch changes the size from 50 to 60 instead of moving the rows.
  wheel(120, Qt::ShiftModifier);
  EXPECT_EQ(grid.cellSize(), 60);
  EXPECT_EQ(grid.geometry().firstRow(), 0);  // a new size returns to the top
}

TEST_F(BeatClassDisplayTest, ColoursFollowTheBasicTypeWithOrWithoutSubtype) {
  MemoryClassification classes({{30, 1}, {20, 1, "RR prematuro"}});
  grid.setBeatClassification(classes.get());
  // Counts pure red pixels in a first-row cell: position 1 covers x 50 to 99. Blended shades are
  // not counted.
  const auto redIn = [&](int position) {
    const QImage& image = grid.bitmap();
    int red = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = position * 50; x < position * 50 + 50; ++x)
        red += image.pixelColor(x, y) == QColor(Qt::red);
    return red;
  };
  // The name is given in lower case here and capitalised below, yet both reach the same entry.
  // Position 1 has a subtype and must still take its basic type's colour.
  grid.setColorCode("ventricular", codeFromColor(Qt::red));
  EXPECT_GT(redIn(0), 100);
  EXPECT_GT(redIn(1), 100);
  // -1 removes the entry, so the red must disappear.
  grid.setColorCode("Ventricular", -1);
  EXPECT_EQ(redIn(0), 0);
}

TEST_F(BeatClassDisplayTest, HiddenLeadsLeaveTheGridBlankButSelectable) {
  MemoryClassification classes(sizes({4, 8}), 2);
  grid.setBeatClassification(classes.get());
  EXPECT_EQ(grid.getVisibleChannelCount(), 2);
  grid.setVisibleChannel(0, false);
  grid.setVisibleChannel(1, false);
  EXPECT_EQ(grid.getVisibleChannelCount(), 0);
  EXPECT_EQ(inkIn(grid.bitmap(), grid.bitmap().rect()), 0);
  // With 4 and 8 members the order is 2, 1, so id 1 sits at position 1. The unknown id 77 below
  // must leave that selection alone.
  grid.setSelectedClassId(1);
  EXPECT_EQ(grid.selectedIndex, 1);
  EXPECT_EQ(events.back(), 1);
  grid.setSelectedClassId(77);
  EXPECT_EQ(grid.selectedIndex, 1);
}

TEST_F(BeatClassDisplayTest, KeptTemplatesMatchADirectRenderingAndFollowChanges) {
  MemoryClassification classes({{30, 0}, {20, 1}, {10, 3}}, 3);
  grid.setBeatClassification(classes.get());
  // Renders into a new image that copies the bitmap's dots per metre, because text sized in points
  // depends on the resolution. QImage does not initialise its pixels, so equality also needs
  // render to paint the whole background.
  const auto direct = [&] {
    QImage page(grid.bitmap().size(), QImage::Format_RGB32);
    page.setDotsPerMeterX(grid.bitmap().dotsPerMeterX());
    page.setDotsPerMeterY(grid.bitmap().dotsPerMeterY());
    QPainter painter(&page);
    grid.render(painter, page.rect());
    return page;
  };
  EXPECT_EQ(grid.bitmap(), direct());
  // A copy by value: QImage shares data only until one side is written, so later drawing leaves
  // these pixels as they were.
  const QImage before = grid.bitmap();

  // New sums for a class, the member count unchanged: the cell is drawn anew. (A trace
  // that leaves the picture would differ where the edge cuts it.)
  TBeatClass* c = classes.get()->getClass(2);
  // A flat lead with one downward spike at sample 60, so the template must hold more than 60
  // samples.
  std::vector<double> spike(c->getTemplateLength(), 0.0);
  spike[60] = -1.0;
  c->setTemplate(1, spike.data());
  // The template was changed on the class itself, not through the grid, so the redraw is requested
  // before comparing.
  grid.updateGraphic();
  EXPECT_NE(grid.bitmap(), before);
  EXPECT_EQ(grid.bitmap(), direct());

  grid.setVisibleChannel(0, false);
  const QImage d = direct();
  // Prints the place and both values of each differing pixel, which the image comparison below
  // would not show.
  for (int y = 0; y < d.height(); ++y)
    for (int x = 0; x < d.width(); ++x)
      if (d.pixel(x, y) != grid.bitmap().pixel(x, y))
        std::printf("%d,%d %08x %08x\n", x, y, d.pixel(x, y), grid.bitmap().pixel(x, y));
  EXPECT_EQ(grid.bitmap(), direct());
}

}  // namespace
