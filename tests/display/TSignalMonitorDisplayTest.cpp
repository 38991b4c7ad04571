/*
 * Checks a sweep monitor widget through its setters, keys, mouse and drawn pixels. A fixture shows
 * a 900 x 360 monitor with a 5 s view and keeps one signal beside it; a test adds samples,
 * attaches the signal with setSignal() and then reads picture() or the getters. The central rule
 * is that the picture kept up to date piece by piece by updateGraphic() equals, pixel for pixel,
 * what render() draws afresh. The pixel positions in the other tests follow from that size, 250
 * samples a second and three strips of equal height.
 */
#include "TSignalMonitorDisplay.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include <cmath>
#include <vector>

#include "MonitorSignal.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"
#include "TestApplication.h"

namespace {

// Two sines of different periods, at most 210 counts from zero. The value depends on the sample
// index alone, so a failing comparison can be repeated exactly.
short wave(int i) {
  return static_cast<short>(150 * std::sin(i * 0.07) + 60 * std::sin(i * 0.31));
}

const QColor silver(0xC0, 0xC0, 0xC0);

class SignalMonitorDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    monitor.resize(900, 360);
    monitor.show();
    monitor.setViewTime(5);
  }

  // What render() draws at the monitor's size.
  QImage rendered() const {
    // Filled with black first, so that a spot render() leaves unpainted shows up against the white
    // paper of picture().
    QImage image(monitor.picture().size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    monitor.render(painter, QRectF(QPointF(0, 0), image.size()));
    return image;
  }

  // Must stay above the monitor: members are built in the order of declaration, and a QWidget
  // needs a living QApplication.
  QApplication& application = testApplication();
  TSignalMonitorDisplay monitor;
  MonitorSignal signal;
};

// The view time is held within 1 to 60 s, and the duration is the view time times the width unit:
// 5 s at unit 2 shows 10 s, at unit 0.5 it shows 2.5 s. Changing the unit leaves the view time
// alone.
TEST_F(SignalMonitorDisplay, ViewTimeAndUnits) {
  monitor.setViewTime(0.5);
  EXPECT_EQ(monitor.getViewTime(), 1);
  monitor.setViewTime(100);
  EXPECT_EQ(monitor.getViewDuration(), 60);
  monitor.setWidthUnit(2);
  monitor.setViewTime(5);
  EXPECT_EQ(monitor.getViewDuration(), 10);
  monitor.setWidthUnit(0.5);
  EXPECT_EQ(monitor.getViewDuration(), 2.5);
  EXPECT_EQ(monitor.getViewTime(), 5);
}

// Channels start visible, but the count covers those the signal has: of its three, hiding channel
// 1 leaves 2. Channel 15 keeps its flag without being counted, and index 16 reads as hidden.
TEST_F(SignalMonitorDisplay, VisibleChannelCount) {
  EXPECT_EQ(monitor.getVisibleChannelCount(), 0);
  monitor.setSignal(&signal);
  EXPECT_EQ(monitor.getVisibleChannelCount(), 3);
  monitor.setVisibleChannel(1, false);
  monitor.setVisibleChannel(15, true);
  monitor.setVisibleChannel(16, false);
  EXPECT_EQ(monitor.getVisibleChannelCount(), 2);
  EXPECT_FALSE(monitor.getVisibleChannel(1));
  EXPECT_TRUE(monitor.getVisibleChannel(15));
  EXPECT_FALSE(monitor.getVisibleChannel(16));
}

TEST_F(SignalMonitorDisplay, ImageIsAtLeastFortyPixels) {
  monitor.resize(300, 30);
  EXPECT_EQ(monitor.picture().size(), QSize(300, 40));
}

// A new view time would change the paper's grid, so an equal picture shows that nothing was drawn;
// render() likewise leaves the target's black untouched.
TEST_F(SignalMonitorDisplay, NothingIsDrawnWithoutASignal) {
  const QImage empty = monitor.picture();
  monitor.setViewTime(3);
  EXPECT_EQ(monitor.picture(), empty);
  QImage target(200, 100, QImage::Format_RGB32);
  target.fill(Qt::black);
  QPainter painter(&target);
  monitor.render(painter, QRectF(0, 0, 200, 100));
  EXPECT_EQ(target.pixelColor(50, 50), Qt::black);
}

TEST_F(SignalMonitorDisplay, TheScreenPictureIsWhatRenderDraws) {
  // 900 px for 1250 samples: compressed; 1400 px: expanded, linear or interpolated, with marks at 1 s.
  const struct {
    int width;
    double viewTime;
    TSignalMonitorDisplay::TInterpolateMode mode;
    bool marks;
  } cases[] = {{900, 5, TSignalMonitorDisplay::imLinear, false},
               {1400, 5, TSignalMonitorDisplay::imLinear, false},
               {1400, 5, TSignalMonitorDisplay::imCubic, false},
               {1100, 1, TSignalMonitorDisplay::imLinear, true}};
  for (const auto& c : cases) {
    MonitorSignal growing;
    growing.add(2100, wave);
    // 2100 samples end 850 into the second page of 1250. The 60 hand-overs reach 2700 and so pass
    // the page end at 2500; with the 1 s view, pages of 250 samples turn at 2250 and 2500.
    monitor.resize(c.width, 360);
    monitor.setViewTime(c.viewTime);
    monitor.setInterpolateMode(c.mode);
    monitor.setSampleMarks(c.marks);
    monitor.setSignal(&growing);
    ASSERT_EQ(monitor.picture(), rendered()) << c.width << " px";
    // Hand-overs of 10 samples redraw only what changed, across a page change.
    for (int i = 0; i < 60; ++i) {
      growing.add(10, wave);
      monitor.updateGraphic();
      ASSERT_EQ(monitor.picture(), rendered()) << c.width << " px, hand-over " << i;
    }
  }
}

TEST_F(SignalMonitorDisplay, FlatLeadsAndPaper) {
  // These 100 samples reach column 71, so the black points checked from column 400 on lie ahead of
  // the sweep.
  signal.add(100, [](int) { return 0; });
  monitor.setSignal(&signal);
  const QImage& picture = monitor.picture();
  // 900 px over 5 s: 36 px squares, 7.2 px dots; strips of 120 px with baselines at 60, 180, 300.
  for (int x : {400, 600, 899}) {
    EXPECT_EQ(picture.pixelColor(x, 60), Qt::black) << x;
    EXPECT_EQ(picture.pixelColor(x, 300), Qt::black) << x;
  }
  EXPECT_EQ(picture.pixelColor(396, 100), silver);  // 5 mm line at 11 x 36 px
  // 56 and 14 are no multiples of 5, which keeps this dot off the 5 mm lines; 403.2 and 100.8
  // round to 403 and 101.
  EXPECT_EQ(picture.pixelColor(403, 101), silver);  // 1 mm dot at (56 x 7.2, 14 x 7.2)
  EXPECT_EQ(picture.pixelColor(404, 101), Qt::white);
}

TEST_F(SignalMonitorDisplay, ColourCodes) {
  signal.add(100, [](int) { return 0; });
  monitor.setSignal(&signal);
  // A name in another case replaces the entry but not the colour the grid is drawn in.
  monitor.setColorCode("grid", 0x0000FF);
  EXPECT_EQ(monitor.getColorCodes().text("Grid"), "255");
  EXPECT_EQ(monitor.picture().pixelColor(396, 100), silver);
  // Codes hold blue in the high byte and red in the low one, so 0x0000FF is red. A code of -1
  // removes the entry.
  monitor.setColorCode("Grid", 0x0000FF);
  EXPECT_EQ(monitor.picture().pixelColor(396, 100), QColor(255, 0, 0));
  monitor.setColorCode("Highlight", -1);
  EXPECT_FALSE(monitor.getColorCodes().text("Highlight"));
  // The sweep line: "WeakSignal" in the expanded drawing, the signal colour in the compressed one.
  monitor.setColorCode("WeakSignal", 0x00FF00);
  monitor.setColorCode("Signal", 0xFF0000);
  // Column of the newest sample, index 99 of a 1250-sample page: 71 at 900 px, 110 at 1400 px. Row
  // 120 lies between the baselines at 60 and 180, so the colour found there is the sweep line's
  // and not a trace's.
  const int sweep = 99 * 900 / 1250;
  EXPECT_EQ(monitor.picture().pixelColor(sweep, 120), QColor(0, 0, 255));
  monitor.resize(1400, 360);
  EXPECT_EQ(monitor.picture().pixelColor(99 * 1400 / 1250, 120), QColor(0, 255, 0));
  // Without the entry the sweep line keeps its grey.
  monitor.setColorCode("WeakSignal", -1);
  EXPECT_EQ(monitor.picture().pixelColor(99 * 1400 / 1250, 120), QColor(0x80, 0x80, 0x80));
}

// The colour group of a new data folder gives the names and the sweep line the white of its
// background: the monitors showed empty white boxes and no sweep line.
TEST_F(SignalMonitorDisplay, AFreshDataFoldersColourGroupShowsNamesAndSweepInGrey) {
  TempDir folder;
  TVclErgoDatabase database(folder / "data", folder / "DB.ini");
  const EcgColorData* group = database.findColorGroup("default");
  ASSERT_TRUE(group);
  for (const std::string& line : group->colorBase) {
    const auto equals = line.find('=');
    monitor.setColorCode(line.substr(0, equals), std::stol(line.substr(equals + 1)));
  }
  // 16777215 is 0xFFFFFF, white. Without this value in the group the grey expected below would
  // prove nothing.
  ASSERT_EQ(monitor.getColorCodes().text("NameLabel"), "16777215");
  signal.add(100, [](int) { return 0; });
  monitor.setSignal(&signal);
  monitor.resize(1400, 360);  // expanded: 1250 samples a page on 1400 columns
  const QImage picture = monitor.picture();
  const QColor grey(0x80, 0x80, 0x80);
  EXPECT_EQ(picture.pixelColor(99 * 1400 / 1250, 30), grey);
  for (int k = 0; k < 3; ++k) {
    // Counts grey in the top left 40 x 40 pixels of each strip; the sweep line at column 110 stays
    // outside.
    int ink = 0;
    for (int y = 120 * k; y < 120 * k + 40; ++y)
      for (int x = 0; x < 40; ++x) ink += picture.pixelColor(x, y) == grey;
    EXPECT_GT(ink, 5) << "name of strip " << k;
  }
}

TEST_F(SignalMonitorDisplay, UpAndDownMoveTheTracesByOneMillimetre) {
  signal.add(1000, wave);
  monitor.setSignal(&signal);
  const QImage before = monitor.picture();
  QTest::keyClick(&monitor, Qt::Key_Down);
  EXPECT_EQ(monitor.getVerticalOffset(), 1);
  EXPECT_NE(monitor.picture(), before);
  QTest::keyClick(&monitor, Qt::Key_Up);
  // Moving back must restore the identical picture, with no remains of the shifted traces.
  EXPECT_EQ(monitor.picture(), before);
}

TEST_F(SignalMonitorDisplay, NavigationAndZoomKeys) {
  signal.add(250 * 30, wave);  // 30 s
  monitor.setSignal(&signal);
  monitor.setViewTime(10);
  std::vector<int> keys;
  monitor.OnKeyDown = [&](TSignalMonitorDisplay* sender, int key, Qt::KeyboardModifiers) {
    EXPECT_EQ(sender, &monitor);
    keys.push_back(key);
  };
  // Each row gives the state after its key and starts from the row before. The last full view
  // starts at 30 - 10 = 20 s; the second PageDown still lands on 21, and Right brings it back to
  // 20. Keypad plus takes three quarters of the view time around its centre: 0 to 10 s becomes
  // 1.25 to 8.75 s. Keypad minus reverses that and may start before 0: centre 5 less 6.6667 gives
  // -1.6667. The plain plus changes nothing.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double start, viewTime;
  } steps[] = {
      {Qt::Key_Right, Qt::NoModifier, 1, 10},
      {Qt::Key_PageDown, Qt::NoModifier, 11, 10},
      {Qt::Key_PageDown, Qt::NoModifier, 21, 10},
      {Qt::Key_Right, Qt::NoModifier, 20, 10},
      {Qt::Key_End, Qt::NoModifier, 20, 10},
      {Qt::Key_PageUp, Qt::NoModifier, 10, 10},
      {Qt::Key_Left, Qt::NoModifier, 9, 10},
      {Qt::Key_Home, Qt::NoModifier, 0, 10},
      {Qt::Key_Left, Qt::NoModifier, 0, 10},
      {Qt::Key_Plus, Qt::KeypadModifier, 1.25, 7.5},
      {Qt::Key_Plus, Qt::NoModifier, 1.25, 7.5},
      {Qt::Key_Minus, Qt::KeypadModifier, 0, 10},
      {Qt::Key_Minus, Qt::KeypadModifier, -1.6667, 13.3333},
  };
  for (const auto& s : steps) {
    QTest::keyClick(&monitor, s.key, s.modifiers);
    EXPECT_NEAR(monitor.getStartTime(), s.start, 1e-4) << QTest::toString(s.key);
    EXPECT_NEAR(monitor.getViewTime(), s.viewTime, 1e-4) << QTest::toString(s.key);
  }
  // The handler also hears keys that move nothing, such as Left at 0.
  EXPECT_EQ(keys.size(), std::size(steps));
  EXPECT_EQ(keys.at(0), Qt::Key_Right);
}

TEST_F(SignalMonitorDisplay, KeysWithoutASignalAreSwallowed) {
  int keys = 0;
  QString characters;
  monitor.OnKeyDown = [&](TSignalMonitorDisplay*, int, Qt::KeyboardModifiers) { ++keys; };
  monitor.OnKeyPress = [&](TSignalMonitorDisplay*, QChar c) { characters += c; };
  QTest::keyClick(&monitor, Qt::Key_Down);
  QTest::keyClick(&monitor, Qt::Key_Plus, Qt::KeypadModifier);
  QTest::keyClick(&monitor, Qt::Key_5);
  EXPECT_EQ(keys, 0);
  // Characters still reach OnKeyPress without a signal, while OnKeyDown stays silent; Down carries
  // no character.
  EXPECT_EQ(characters, "+5");
  EXPECT_EQ(monitor.getVerticalOffset(), 0);
  EXPECT_EQ(monitor.getViewTime(), 5);
}

TEST_F(SignalMonitorDisplay, AClickTakesTheFocusADoubleClickIsReported) {
  QWidget window;
  QWidget other(&window);
  monitor.setParent(&window);
  monitor.setGeometry(0, 40, 400, 200);
  window.show();
  window.activateWindow();
  // A widget has the focus only in an active window, so the checks below must wait for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  other.setFocus();
  ASSERT_FALSE(monitor.hasFocus());
  int doubleClicks = 0;
  monitor.OnDblClick = [&](TSignalMonitorDisplay*) { ++doubleClicks; };
  QTest::mouseClick(&monitor, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_TRUE(monitor.hasFocus());
  QTest::mouseDClick(&monitor, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(doubleClicks, 1);
  // The monitor belongs to the fixture. Still a child, it would be deleted by the window at the
  // end of this body and then destroyed a second time.
  monitor.setParent(nullptr);
}

}  // namespace
