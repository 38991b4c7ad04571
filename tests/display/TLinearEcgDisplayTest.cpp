// The ECG strip as a widget on the offscreen platform: keys, wheel, clicks, drags and the
// scroll bar, and exactly when OnSelectBeat fires.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "StripFixtures.h"
#include "TLinearEcgDisplay.h"
#include "TestApplication.h"

namespace {

// The host window: records the keys that reach it.
class Host : public QWidget {
 public:
  std::vector<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

class TLinearEcgDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testApplication(); }

  TLinearEcgDisplayTest() {
    QLocale::setDefault(QLocale::c());
    display = new TLinearEcgDisplay(&host);
    display->resize(1000, 420);  // a 1000 x 400 picture: 100 px/s over 10 s
    host.resize(1000, 420);
    host.show();
    display->setFocus();
    signal = flatSignal(60, 3);
    addRegularBeats(beats, signal.get(), 60);
    display->OnSelectBeat = [this](TLinearEcgDisplay* sender) {
      EXPECT_EQ(sender, display);
      selections.push_back(display->getSelectedBeatId());
    };
  }

  void attach() {
    display->setSignal(signal.get());
    display->setBeatList(&beats);
  }

  void wheel(int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF at(500, 200);
    QWheelEvent event(at, display->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(display, &event);
  }

  void move(QPoint to) {
    QMouseEvent event(QEvent::MouseMove, to, display->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(display, &event);
  }

  Host host;
  TLinearEcgDisplay* display;
  std::unique_ptr<TBufferedSignal<short>> signal;
  MemoryBeatList beats;
  std::vector<int> selections;
};

TEST_F(TLinearEcgDisplayTest, KeysWithoutASignalAreSwallowed) {
  QTest::keyClick(display, Qt::Key_Right);
  QTest::keyClick(display, Qt::Key_A);
  EXPECT_TRUE(host.keys.empty());
  attach();
  QTest::keyClick(display, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(display->getStartTime(), 1);
  EXPECT_EQ(host.keys, (std::vector<int>{Qt::Key_Right}));
}

TEST_F(TLinearEcgDisplayTest, KeypadZoomsAndTheScrollBarFollowsTheKeys) {
  attach();
  display->setStartTime(20);
  QTest::keyClick(display, Qt::Key_Plus);  // not the keypad's: no zoom
  EXPECT_DOUBLE_EQ(display->getViewTime(), 10);
  QTest::keyClick(display, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(display->getViewTime(), 7.5);
  EXPECT_DOUBLE_EQ(display->getStartTime(), 21.25);
  QTest::keyClick(display, Qt::Key_Minus, Qt::KeypadModifier);
  QTest::keyClick(display, Qt::Key_End);
  EXPECT_DOUBLE_EQ(display->getStartTime(), 50);
  EXPECT_EQ(display->getScrollBar()->maximum(), 510);
  EXPECT_EQ(display->getScrollBar()->value(), 500);
  EXPECT_EQ(display->getScrollBar()->pageStep(), 100);
  display->getScrollBar()->setValue(123);  // the user drags the bar
  EXPECT_DOUBLE_EQ(display->getStartTime(), 12.3);
  QTest::keyClick(display, Qt::Key_Down);
  EXPECT_EQ(display->getVerticalOffset(), 1);
}

TEST_F(TLinearEcgDisplayTest, WheelScrollsAndShiftWheelZooms) {
  wheel(120, Qt::NoModifier);  // no signal: nothing
  EXPECT_DOUBLE_EQ(display->getStartTime(), 0);
  attach();
  display->setStartTime(20);
  wheel(120, Qt::NoModifier);
  EXPECT_DOUBLE_EQ(display->getStartTime(), 21);
  wheel(-120, Qt::NoModifier);
  EXPECT_DOUBLE_EQ(display->getStartTime(), 20);
  wheel(120, Qt::ShiftModifier);
  EXPECT_DOUBLE_EQ(display->getViewDuration(), 7.5);
  EXPECT_DOUBLE_EQ(display->getStartTime(), 21.25);
  display->setSelectMode(true);  // the wheel scrolls in selection mode too
  wheel(-120, Qt::NoModifier);
  EXPECT_DOUBLE_EQ(display->getStartTime(), 20.5);
  EXPECT_TRUE(selections.empty());
}

TEST_F(TLinearEcgDisplayTest, ClicksInSelectionModeFireOnlyForANewBeat) {
  attach();
  display->setSelectMode(true);
  QTest::mouseClick(display, Qt::LeftButton, {}, QPoint(52, 100));   // 0.52 s: beat 0
  QTest::mouseClick(display, Qt::LeftButton, {}, QPoint(58, 100));   // beat 0 again
  QTest::mouseClick(display, Qt::LeftButton, {}, QPoint(90, 100));   // between beats
  QTest::mouseClick(display, Qt::LeftButton, {}, QPoint(215, 100));  // 2.15 s: beat 2
  EXPECT_EQ(selections, (std::vector<int>{0, 2}));
  EXPECT_FALSE(display->isCaliperActive());
  display->setSelectedBeatId(2);
  display->setSelectedBeatId(7);
  EXPECT_EQ(selections, (std::vector<int>{0, 2, 7}));
}

TEST_F(TLinearEcgDisplayTest, ArrowsAndPagingSelectInSelectionMode) {
  attach();
  display->setSelectMode(true);
  QTest::keyClick(display, Qt::Key_Right);  // nothing selected: nothing
  EXPECT_TRUE(selections.empty());
  QTest::keyClick(display, Qt::Key_Home);
  QTest::keyClick(display, Qt::Key_Right);
  QTest::keyClick(display, Qt::Key_Left);
  QTest::keyClick(display, Qt::Key_PageDown);  // last beat before 20 s: 19.7 s
  EXPECT_EQ(selections, (std::vector<int>{0, 1, 0, 24}));
  EXPECT_DOUBLE_EQ(display->getStartTime(), 10);
}

// At the recording's ends the view cannot move: paging used to select a beat without a
// redraw, so the box stood on the beat selected before, which a beat edit then missed.
TEST_F(TLinearEcgDisplayTest, PagingAtTheEndsRedrawsTheBoxOnTheNewSelection) {
  attach();
  display->setSelectMode(true);
  struct Case {
    double start;
    int click;  // a column of the beat selected first
    Qt::Key key;
    int selected;
  };
  for (const Case& c : {Case{51, 75, Qt::Key_PageDown, 74}, Case{0, 455, Qt::Key_PageUp, 0}}) {
    SCOPED_TRACE(c.key == Qt::Key_PageDown ? "Page Down at the end" : "Page Up at the start");
    display->setStartTime(c.start);
    QTest::mouseClick(display, Qt::LeftButton, {}, QPoint(c.click, 100));
    ASSERT_NE(display->getSelectedBeatId(), c.selected);
    QTest::keyClick(display, c.key);
    EXPECT_EQ(display->getSelectedBeatId(), c.selected);
    EXPECT_DOUBLE_EQ(display->getStartTime(), c.start);
    const QImage shown = display->picture();
    display->updateGraphic();
    EXPECT_EQ(shown, display->picture());
  }
}

// The caliper used to read 1000.50 ms. and 1.50 mV. for 100 px and 40 px at 100 px/s.
TEST_F(TLinearEcgDisplayTest, CaliperDragShowsUnbiasedReadings) {
  attach();
  QTest::mousePress(display, Qt::LeftButton, {}, QPoint(200, 100));
  EXPECT_TRUE(display->isCaliperActive());
  move(QPoint(300, 140));
  EXPECT_EQ(display->caliperTexts(QPoint(200, 100), QPoint(300, 140)), (QStringList{"1000 ms.", "1.00 mV."}));
  const QImage shown = display->grab().toImage();
  // The reading box lies beyond the end point: 310..390 x 90..150, white with text.
  EXPECT_EQ(shown.pixelColor(300 + 10 + 60, 140 + 5), QColor(Qt::white));
  int ink = 0;
  for (int y = 95; y < 130; ++y)
    for (int x = 315; x < 385; ++x) ink += shown.pixelColor(x, y) != QColor(Qt::white);
  EXPECT_GT(ink, 20);
  QTest::mouseRelease(display, Qt::LeftButton, {}, QPoint(300, 140));
  EXPECT_FALSE(display->isCaliperActive());
  EXPECT_TRUE(selections.empty());
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  EXPECT_EQ(display->caliperTexts(QPoint(0, 0), QPoint(-50, -60)), (QStringList{"500 ms.", "1,50 mV."}));
}

// A printer or PDF page: the same view drawn into a target of its own size.
TEST_F(TLinearEcgDisplayTest, RenderDrawsTheViewIntoAnyTargetWithoutTheScreensParts) {
  auto waves = makeSignal(60, 3, [](double t, int) { return std::sin(t * 6); });
  display->setSignal(waves.get());
  display->setBeatList(&beats);
  display->setSelectedBeatId(2);  // 2.1 .. 2.2 s
  QImage page(2100, 900, QImage::Format_RGB32);
  page.fill(Qt::magenta);
  QPainter painter(&page);
  display->render(painter, QRectF(50, 30, 2000, 800), {true, false});
  painter.end();
  EXPECT_EQ(page.pixelColor(20, 20), QColor(Qt::magenta));
  EXPECT_EQ(page.pixelColor(2070, 880), QColor(Qt::magenta));
  int trace = 0, box = 0;
  for (int y = 30; y < 830; ++y)
    for (int x = 50; x < 2050; ++x) {
      trace += page.pixelColor(x, y) == QColor(Qt::black);
      box += page.pixelColor(x, y) == QColor(0xD0, 0xD0, 0xD0);
    }
  EXPECT_GT(trace, 3 * 2000);  // a column or more per pixel and lead
  EXPECT_EQ(box, 0);
  EXPECT_EQ(display->picture().size(), QSize(1000, 400));
}

TEST_F(TLinearEcgDisplayTest, SettersRedrawThePictureAtOnce) {
  attach();
  const QImage before = display->picture();
  EXPECT_EQ(before.size(), QSize(1000, 400));
  display->setColorCode("Background", 0x000080);  // maroon
  EXPECT_EQ(display->picture().pixelColor(999, 2), QColor(0x80, 0, 0));
  display->setColorCode("background", 0xFFFFFF);  // the table only: the picture keeps it
  EXPECT_EQ(display->picture().pixelColor(999, 2), QColor(0x80, 0, 0));
  EXPECT_EQ(display->colorCodes().text("Background"), "16777215");
  display->setVisibleChannel(1, false);
  EXPECT_EQ(display->getVisibleChannelCount(), 2);
}

}  // namespace
