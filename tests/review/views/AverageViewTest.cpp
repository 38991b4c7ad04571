// The averaged-beat view: the thirteen measures from cursor positions (initial cursors and a
// table of moved cursors), cursors caught and dragged with the mouse, cursor groups, zoom
// limits, the grid's rows and stage titles (a ramp protocol's columns showing the blocks of
// their titled stages), and on a recorded study the ST level and amplitudes taken from the
// stored blocks' samples.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstdlib>

#include "AverageBeatMeasures.h"
#include "AverageBeatTrace.h"
#include "RecordedStudy.h"
#include "StudyFixture.h"
#include "TFrameAverageView.h"

namespace {

using M = AverageBeatMeasures;

TEST(AverageBeatMeasures, InitialCursorsGiveTheStandardIntervals) {
  const M::Cursors cursors = M::initialCursors();
  M::Measures measures = M::initialMeasures();
  // The window is 200 samples at 250 Hz, 0.8 s, and all zero, so the durations checked below can
  // come from the cursor positions alone.
  M::compute(cursors, std::vector<double>(200, 0.0), 250, 0.05, measures);
  EXPECT_NEAR(measures[M::durP].value, 0.100, 1e-12);
  EXPECT_NEAR(measures[M::intPR].value, 0.150, 1e-12);
  EXPECT_NEAR(measures[M::intQRS].value, 0.100, 1e-12);
  EXPECT_NEAR(measures[M::intQT].value, 0.250, 1e-12);
  EXPECT_EQ(cursors[M::ST].label, "ST = J + 80");
  EXPECT_EQ(M::stLabel(cursors), "ST = J + 80");
  EXPECT_STREQ(measures[M::levelST].name, "Nivel ST");
  EXPECT_STREQ(measures[M::slopeST].units, "mm/seg.");
}

// A window whose sample i holds sign x i, so v(cursor) is its sample index.
TEST(AverageBeatMeasures, MovedCursorsChangeTheirMeasures) {
  // Factor from a difference of samples to the measured amplitude. With ISO at 0.22 s (sample 55)
  // and ST at 0.44 s (sample 110), the initial ST level is (110 - 55) x k = 55 k.
  constexpr double k = 0.05;
  // J starts at 0.36 s, sample 90, so ST moved to 0.50 s (sample 125) gives a level of 125 - 55 =
  // 70 and a slope of 125 - 90 = 35 over 0.14 s. A J on or after ST gives slope 0 instead of a
  // division by zero or a negative time. ST at 0.8 s would be sample 200 and is held at 199: the
  // level is 144, and the slope divides 109 by 109 / 250 = 0.436 s, while the label still tells
  // the unclamped 440 ms.
  const struct Case {
    const char* name;
    std::vector<std::pair<M::Cursor, double>> moves;
    double sign;
    std::vector<std::pair<M::Measure, double>> expected;
    const char* stLabel;
  } cases[] = {
      {"initial",
       {},
       1,
       {{M::levelST, 55 * k},
        {M::slopeST, 20 * k / 0.08},
        {M::ampP, 1 * k},
        {M::ampR, 0},
        {M::ampT, 1 * k},
        {M::segPR, 0.05},
        {M::segST, 0.05},
        {M::durT, 0.1},
        {M::intST, 0.15}},
       "ST = J + 80"},
      {"ST later",
       {{M::ST, 0.50}},
       1,
       {{M::levelST, 70 * k}, {M::slopeST, 35 * k / 0.14}, {M::durP, 0.1}},
       "ST = J + 140"},
      {"J after ST", {{M::J, 0.46}}, 1, {{M::slopeST, 0}, {M::levelST, 55 * k}}, "ST = J + -20"},
      {"J on ST", {{M::J, 0.44}}, 1, {{M::slopeST, 0}}, "ST = J + 0"},
      {"ISO later", {{M::ISO, 0.30}}, 1, {{M::levelST, 35 * k}}, "ST = J + 80"},
      {"Pi earlier",
       {{M::Pi, 0.05}},
       1,
       {{M::durP, 0.15}, {M::intPR, 0.20}, {M::ampP, 7 * k}},
       "ST = J + 80"},
      {"ST past the window",
       {{M::ST, 0.8}},
       1,
       {{M::levelST, 144 * k}, {M::slopeST, 109 * k / 0.436}},
       "ST = J + 440"},
      // Truncation toward zero: trunc(-38) - trunc(-37.5) = -1.
      {"negative samples", {}, -1, {{M::levelST, -55 * k}, {M::ampP, -1 * k}}, "ST = J + 80"},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh cursors, so the moves of one case do not carry over to the next.
    M::Cursors cursors = M::initialCursors();
    for (const auto& [cursor, position] : c.moves) cursors[cursor].position = position;
    std::vector<double> window(200);
    for (int i = 0; i < 200; ++i) window[i] = c.sign * i;
    M::Measures measures = M::initialMeasures();
    M::compute(cursors, window, 250, k, measures);
    // A case lists just the measures it is about; the others are not compared.
    for (const auto& [measure, value] : c.expected)
      EXPECT_NEAR(measures[measure].value, value, 1e-9) << c.name << " " << measures[measure].name;
    // The label is the distance from J to ST in milliseconds, and keeps its sign when J lies after
    // ST.
    EXPECT_EQ(M::stLabel(cursors), c.stLabel) << c.name;
  }
}

// 400 px wide: 0.4 s is 200 px, so with a 5 mV range at 10 bits 1 mV (204.8 raw) rises 200 px.
TEST(AverageBeatTrace, OneMillivoltSpansTheWidthOfFourTenthsOfASecond) {
  const QRect cell(10, 20, 400, 300);
  const std::vector<double> samples = {0, 204.8, -204.8, 1, -1, 2048};
  // The 5 mV range would span 1000 px over 1024 levels, so a sample rises by sample x 1000 / 1024:
  // 204.8 gives 200 px. The six samples share the 400 px, x being i x 400 / 6 cut to whole pixels:
  // 66, 133, 200, 266, 333. The last sample rises 2000 px, far above the cell, since points does
  // not clip.
  const QPolygon points = AverageBeatTrace::points(samples, cell, 5.0, 10);
  // Zero lies at half the height of the cell, counted from its top edge at 20.
  const int middle = 20 + 150;
  const std::vector<QPoint> expected = {{10, middle},
                                        {10 + 66, middle - 200},
                                        {10 + 133, middle + 200},
                                        {10 + 200, middle},      // 1000 >> 10 = 0
                                        {10 + 266, middle + 1},  // -1000 >> 10 = -1: toward minus infinity
                                        {10 + 333, middle - 2000}};
  EXPECT_EQ(std::vector<QPoint>(points.begin(), points.end()), expected);
}

// The paper's grid over a cell of the width giving each large-square size.
TEST(AverageBeatPaper, FinerGridsAppearAsTheSquaresGrow) {
  testApplication();
  // The widths give large squares of 60, 30, 15 and 8 px. At 60 the minor lines are drawn, at 30
  // dots stand in for them, at 15 the major lines remain alone and at 8 nothing is drawn.
  const struct {
    int width;  // L = width / 0.8 x 0.2
    bool majorLines, minorLines, minorDots;
  } cases[] = {{240, true, true, false},
               {120, true, false, true},
               {60, true, false, false},
               {32, false, false, false}};
  for (const auto& c : cases) {
    QImage picture(c.width, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    TFrameAverageView::drawPaper(painter, picture.rect());
    painter.end();
    const double big = c.width / 0.8 * 0.2;
    // Minor lines are a fifth of a large square apart. With a square of 60 px they fall every 12
    // px, so this is column 24, and the next one, column 18, lies halfway between two of them.
    const int onMinor = static_cast<int>(big * 0.4 + 0.5);   // the second minor line
    const int offMinor = static_cast<int>(big * 0.3 + 0.5);  // between the first two
    // Counts the pixels of a whole column that are not white, whatever their colour.
    const auto inked = [&](int x) {
      int count = 0;
      for (int y = 0; y < picture.height(); ++y) count += picture.pixelColor(x, y) != QColor(Qt::white);
      return count;
    };
    // Both columns cross the horizontal lines; only the first holds a minor line or dots.
    const int minorPixels = inked(onMinor) - inked(offMinor);
    // Row 7 is not a multiple of any of the four square sizes, so the grey found there belongs to
    // the vertical major line and not to a horizontal one.
    EXPECT_EQ(picture.pixelColor(static_cast<int>(big + 0.5), 7) == QColor(192, 192, 192), c.majorLines)
        << c.width;
    // A line inks most of the 200 rows of its column, while dots 6 px apart ink about 33 at the
    // most. The limit of 40 tells the two apart.
    if (c.minorLines) {
      EXPECT_GT(minorPixels, 40) << c.width;
    }
    if (c.minorDots) {
      EXPECT_GT(minorPixels, 0) << c.width;
      EXPECT_LE(minorPixels, 40) << c.width;
      // Dots stand where minor lines would cross, so the same coordinate is used for x and y.
      EXPECT_EQ(picture.pixelColor(onMinor, onMinor), QColor(192, 192, 192)) << c.width;
    }
    if (!c.minorLines && !c.minorDots) {
      EXPECT_EQ(minorPixels, 0) << c.width;
    }
  }
}

// Gives each test a database, published through the global ergoDatabase, and a new study whose
// protocol has no stages yet. Tests add the stages and averaged blocks first and then build the
// view over them.
class AverageViewTest : public StudyFixture {
 protected:
  AverageViewTest() {
    testApplication();
    ergoDatabase = &open();
    study = newStudy(*db);
  }
  // The views are locals of the test bodies and are gone by now, so the study they point to can be
  // closed. The global is cleared before the base class lets go of the database.
  ~AverageViewTest() override {
    db->closeStudy(study);
    ergoDatabase = nullptr;
  }

  // Inserting at the current count appends, so the stages keep the order of the calls.
  void addStage(int phase, bool visible = true) {
    TErgoProtocolStage* stage = study->protocol->insertStage(study->protocol->getStageCount());
    stage->setPhase(phase);
    stage->setStageVisible(visible);
  }

  // Block b of every lead: 0 before 0.40 s, then 100 x (b + 1).
  void storeBlocks(int count) {
    // One averaged beat takes 200 samples, so block b starts at sample 200 x b of the averages.
    // The step at sample 100 falls between ISO (0.22 s) and ST (0.44 s), which makes the ST level
    // of block b equal to 100 x (b + 1) raw steps.
    const int n = 200;
    for (int b = 0; b < count; ++b) {
      std::vector<short> block(n);
      for (int i = 0; i < n; ++i) block[i] = static_cast<short>(i < 100 ? 0 : 100 * (b + 1));
      // One pointer per channel, all to the same buffer: every lead gets the same beat.
      std::vector<const short*> leads(study->averages->getChannelCount(), block.data());
      study->averages->appendChannels(leads.data(), n);
    }
  }

  std::unique_ptr<TFrameAverageView> makeView() {
    auto view = std::make_unique<TFrameAverageView>(nullptr, study);
    // Must be set before show: the view is then laid out and gets real sizes without a window
    // appearing on the display.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(900, 500);
    view->show();
    return view;
  }

  // Expects a header item in every column, as a QTableWidget returns null for a column that has
  // none.
  static std::vector<std::string> columnTitles(TFrameAverageView& view) {
    std::vector<std::string> titles;
    for (int c = 0; c < view.grid()->columnCount(); ++c)
      titles.push_back(view.grid()->horizontalHeaderItem(c)->text().toStdString());
    return titles;
  }

  TErgoStudy* study = nullptr;
};

TEST_F(AverageViewTest, StageProtocolColumnsAreNumberedPerPhase) {
  // The numbering starts again at 1 with each phase, while the block numbers keep counting through
  // all the stages.
  for (int phase : {0, 0, 1, 1, 1, 2, 2}) addStage(phase);
  auto view = makeView();
  EXPECT_EQ(columnTitles(*view),
            (std::vector<std::string>{"1º Reposo", "2º Reposo", "1º Esfuerzo", "2º Esfuerzo", "3º Esfuerzo",
                                      "1º Recuperación", "2º Recuperación"}));
  EXPECT_EQ(view->getStageBlocks(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(view->grid()->rowCount(), 12);
  EXPECT_EQ(view->grid()->verticalHeaderItem(11)->text(), "V6");
  // The setting is checked on a newly built view; the one already open is not asked to follow it.
  db->setConfigBool("show/CM5", true);
  EXPECT_EQ(makeView()->grid()->rowCount(), 13);
}

TEST_F(AverageViewTest, ARampProtocolShowsItsVisibleStagesWithTheirOwnBlocks) {
  // Mode 1 is the ramp. Of its five stages the second and third are hidden, so three columns
  // remain.
  study->protocol->setMode(1);
  addStage(0);
  addStage(1, false);
  addStage(1, false);
  addStage(1);
  addStage(2);
  storeBlocks(5);
  auto view = makeView();
  EXPECT_EQ(columnTitles(*view), (std::vector<std::string>{"Reposo", "Esfuerzo", "Recuperación"}));
  // A block number counts the hidden stages too: the second column is stage 3 and shows block 3.
  EXPECT_EQ(view->getStageBlocks(), (std::vector<int>{0, 3, 4}));
  // Blocks 0, 3 and 4 hold steps of 100, 400 and 500. A view that took the column number for the
  // block would give 200 k in the second column.
  const double k = study->signal->getLSB() * 10;
  const double levels[] = {100 * k, 400 * k, 500 * k};
  for (int column = 0; column < 3; ++column) {
    // Moving the current cell makes the view measure that lead and stage. Any row would do, since
    // all leads hold the same beat.
    view->grid()->setCurrentCell(2, column);
    EXPECT_NEAR(view->getMeasures()[M::levelST].value, levels[column], 1e-9) << column;
  }
}

// Stages whose blocks the averaged-beat file lacks (a damaged file set aside) show paper alone:
// no flat trace, no cursors, no measures.
TEST_F(AverageViewTest, AStageWithoutItsBlockShowsNoBeat) {
  for (int phase : {0, 1, 2}) addStage(phase);
  // Three stages but a single block: columns 1 and 2 have nothing to show.
  storeBlocks(1);
  auto view = makeView();
  // The grid of the paper is grey, so pure black counts what is drawn on top of it.
  const auto blackPixels = [&](int column) {
    view->grid()->setCurrentCell(0, column);
    const QImage area = view->beatArea()->grab().toImage();
    int black = 0;
    for (int y = 0; y < area.height(); ++y)
      for (int x = 0; x < area.width(); ++x) black += area.pixelColor(x, y) == QColor(Qt::black);
    return black;
  };
  EXPECT_GT(blackPixels(0), 100);
  EXPECT_EQ(blackPixels(1), 0);
  EXPECT_EQ(blackPixels(2), 0);
}

TEST_F(AverageViewTest, AProtocolWithoutStagesShowsNothing) {
  auto view = makeView();
  EXPECT_EQ(view->grid()->rowCount(), 0);
  EXPECT_EQ(view->grid()->columnCount(), 0);
  const QImage area = view->beatArea()->grab().toImage();
  // Without a stage not even the paper's grid is expected at the centre of the area.
  EXPECT_EQ(area.pixelColor(area.width() / 2, area.height() / 2), QColor(Qt::white));
}

TEST_F(AverageViewTest, ZoomStepsStopAtTheirLimits) {
  addStage(0);
  auto view = makeView();
  QHeaderView* rows = view->grid()->verticalHeader();
  QHeaderView* columns = view->grid()->horizontalHeader();
  const auto size = [&] { return std::pair(rows->defaultSectionSize(), columns->defaultSectionSize()); };
  EXPECT_EQ(size(), std::pair(120, 80));
  // The cells stop at twice their first size and, after the steps out below, at half of it,
  // keeping the ratio of 3 to 2.
  for (int i = 0; i < 6; ++i) view->ActionZoomInExecute();
  EXPECT_EQ(size(), std::pair(240, 160));
  // The new default size must also reach the rows that already exist.
  EXPECT_EQ(view->grid()->rowHeight(0), 240);
  for (int i = 0; i < 8; ++i) view->ActionZoomOutExecute();
  EXPECT_EQ(size(), std::pair(60, 40));
  EXPECT_EQ(columns->height(), 20);
}

// ISO, J and ST start at the PQ junction, the QRS end and J + 80 ms found on the first
// stage's averaged beats that are measured (J + 60 ms when chosen); on beats without a QRS where
// they were built.
TEST_F(AverageViewTest, TheSTCursorsStartWhereTheSTMeasureFindsItsPoints) {
  addStage(0);
  auto view = makeView();
  // No block is stored yet, so the cursors keep their built-in places.
  EXPECT_DOUBLE_EQ(view->getCursors()[M::ISO].position, 0.22);
  EXPECT_DOUBLE_EQ(view->getCursors()[M::J].position, 0.36);
  EXPECT_DOUBLE_EQ(view->getCursors()[M::ST].position, 0.44);
  // A QRS from 0.25 to 0.33 s, its R at the fiducial 0.3 s, then the ST segment.
  std::vector<short> block(200);
  // Integer ramps: up from 0 at sample 62 to 276 at sample 74, with the peak of 300 at sample 75
  // (0.3 s).
  for (int i = 62; i < 75; ++i) block[i] = static_cast<short>(300 * (i - 62) / 13);
  // Falls by 100 a sample: 300, 200, 100, 0.
  for (int i = 75; i < 79; ++i) block[i] = static_cast<short>(300 - 400 * (i - 75) / 4);
  // From -100 at sample 79 back to -25 at sample 82. Sample 83, at 0.332 s, is zero again and ends
  // the QRS.
  for (int i = 79; i < 83; ++i) block[i] = static_cast<short>(-100 + 100 * (i - 79) / 4);
  // After a first stage that stored an empty averaged beat (too few dominant beats).
  addStage(1);
  // All zero, it becomes the block of the first stage, so the search has to pass over it and use
  // the second.
  const std::vector<short> empty(200);
  std::vector<const short*> leads(study->averages->getChannelCount(), empty.data());
  study->averages->appendChannels(leads.data(), 200);
  // Points every channel to the beat with the QRS, which is then stored as the second block.
  leads.assign(leads.size(), block.data());
  study->averages->appendChannels(leads.data(), 200);
  for (const char* point : {"80", "60"}) {
    SCOPED_TRACE(point);
    // Set before the view is built, because the cursors are placed while building it.
    db->setConfigString("process/STPoint", point);
    view = makeView();
    const M::Cursors& cursors = view->getCursors();
    // The beat leaves zero after sample 62 (0.248 s). Lying strictly between 0.22 and 0.25 shows
    // that ISO was moved from its built-in place and stays ahead of the QRS.
    EXPECT_LT(cursors[M::ISO].position, 0.25);
    EXPECT_GT(cursors[M::ISO].position, 0.22);
    // The tolerance of 12 ms is three samples at 250 Hz.
    EXPECT_NEAR(cursors[M::J].position, 0.33, 0.012);
    EXPECT_NEAR(cursors[M::ST].position - cursors[M::J].position, std::atoi(point) / 1000.0, 1e-9);
    EXPECT_EQ(M::stLabel(cursors), std::string("ST = J + ") + point);
  }
  // Samples 66 and 86 are 80 ms apart, 0.0799999... in binary.
  M::Cursors cursors = M::initialCursors();
  // Cutting the difference to whole milliseconds would print 79, so the label has to round.
  cursors[M::J].position = 66 / 250.0;
  cursors[M::ST].position = 86 / 250.0;
  EXPECT_EQ(M::stLabel(cursors), "ST = J + 80");
}

TEST_F(AverageViewTest, TheMouseCatchesAndDragsVisibleCursorsOnly) {
  addStage(0);
  storeBlocks(1);
  auto view = makeView();
  QWidget* area = view->beatArea();
  const int width = area->width();
  // The area spans 0.8 s. The cast drops the fraction of a pixel, which is why the positions
  // expected below are computed back from the pixel and not from the time asked for.
  const auto xOf = [&](double position) { return static_cast<int>(width * position / 0.8); };
  const double levelBefore = view->getMeasures()[M::levelST].value;
  const double durPBefore = view->getMeasures()[M::durP].value;

  // Sends the event straight to the area, so its effect can be checked on return. A move carries
  // no button of its own; the buttons argument tells which are held down.
  const auto mouse = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
    const QPointF at(x, 100);
    QMouseEvent event(type, at, area->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(area, &event);
  };
  const auto hover = [&](int x) { mouse(QEvent::MouseMove, x, Qt::NoButton); };

  const double st = view->getCursors()[M::ST].position, iso = view->getCursors()[M::ISO].position;
  // A cursor is caught from a few pixels away, here 3.
  hover(xOf(st) + 3);
  EXPECT_EQ(view->getHotCursor(), M::ST);
  EXPECT_EQ(area->cursor().shape(), Qt::SizeHorCursor);
  mouse(QEvent::MouseButtonPress, xOf(st), Qt::LeftButton);
  mouse(QEvent::MouseMove, xOf(0.30), Qt::LeftButton);
  EXPECT_NEAR(view->getCursors()[M::ST].position, xOf(0.30) * 0.8 / width, 1e-12);
  // At 0.30 s the stored beat is still 0, before its step at 0.40 s, so the level must change. The
  // P duration does not depend on ST and stays.
  EXPECT_NE(view->getMeasures()[M::levelST].value, levelBefore);
  EXPECT_DOUBLE_EQ(view->getMeasures()[M::durP].value, durPBefore);
  // The hot cursor stays while the button is down, even over another cursor.
  mouse(QEvent::MouseMove, xOf(0.10), Qt::LeftButton);
  EXPECT_EQ(view->getHotCursor(), M::ST);
  // Beyond the right edge the cursor stops at the last pixel, width - 1.
  mouse(QEvent::MouseMove, width + 50, Qt::LeftButton);
  EXPECT_NEAR(view->getCursors()[M::ST].position, (width - 1) * 0.8 / width, 1e-12);
  mouse(QEvent::MouseButtonRelease, width - 1, Qt::NoButton);

  // The groups exclude each other: with the wave cursors shown ISO cannot be caught and Pi can,
  // and the ST button turns this round. A hot cursor of -1 means none, and the pointer is an arrow
  // again.
  view->findChild<QToolButton*>("btCursorsWave")->click();
  hover(xOf(iso));
  EXPECT_EQ(view->getHotCursor(), -1);
  hover(xOf(0.10) + 1);
  EXPECT_EQ(view->getHotCursor(), M::Pi);
  view->findChild<QToolButton*>("btCursorsST")->click();
  hover(xOf(0.10) + 1);
  EXPECT_EQ(view->getHotCursor(), -1);
  EXPECT_EQ(area->cursor().shape(), Qt::ArrowCursor);
  hover(xOf(iso));
  EXPECT_EQ(view->getHotCursor(), M::ISO);
}

class RecordedAverageViewTest : public RecordedStudyFixture, public ::testing::WithParamInterface<Recording> {
 protected:
  // GetParam is static in GoogleTest, so it can be called here before the WithParamInterface base
  // is constructed.
  RecordedAverageViewTest() : RecordedStudyFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Recordings, RecordedAverageViewTest,
                         ::testing::Values(Recording::demo, Recording::mitdb119), [](const auto& info) {
                           // GoogleTest wants unique suffixes of letters, digits and underscores.
                           return info.param == Recording::demo ? "demo" : "mitdb119";
                         });

TEST_P(RecordedAverageViewTest, StLevelAndAmplitudesAreTheStoredBlocksSamplesAtTheCursorsTimesK) {
  TFrameAverageView view(nullptr, study);
  view.resize(900, 500);
  // Column and block number are used as the same thing below, which holds when every stage has its
  // column.
  ASSERT_EQ(view.grid()->columnCount(), study->protocol->getStageCount());
  const double k = study->signal->getLSB() * 10;
  TSignal& averages = *study->averages;
  // Guards the direct sample reads below: one block of 200 samples for each column.
  ASSERT_GE(averages.getSampleCount(), 200 * view.grid()->columnCount());
  // Record 119 has two leads, I and II.
  for (const auto& [row, column] :
       {std::pair(0, 0), std::pair(1, 2), std::pair(10, 2), std::pair(0, 3), std::pair(11, 4)}) {
    view.grid()->setCurrentCell(row, column);
    // Reads the raw sample under a cursor in the block of the column. In column 2 a cursor at 0.44
    // s, at 250 Hz, is sample 400 + 110 = 510.
    const auto v = [&](M::Cursor c) {
      return averages.getSample(row,
                                200 * column + study->signal->timeToSample(view.getCursors()[c].position));
    };
    const M::Measures& measures = view.getMeasures();
    EXPECT_NEAR(measures[M::levelST].value, (v(M::ST) - v(M::ISO)) * k, 1e-9) << row << " " << column;
    // An amplitude is taken from the mean of the wave's two ends, cut toward zero: ends of 5 and 8
    // give 6.
    EXPECT_NEAR(measures[M::ampR].value, k * (v(M::R) - std::trunc((v(M::QRSi) + v(M::QRSf)) / 2.0)), 1e-9);
    EXPECT_NEAR(measures[M::ampT].value, k * (v(M::T) - std::trunc((v(M::Ti) + v(M::Tf)) / 2.0)), 1e-9);
    EXPECT_NEAR(measures[M::ampP].value, k * (v(M::P) - std::trunc((v(M::Pi) + v(M::Pf)) / 2.0)), 1e-9);
  }
  // The R wave of lead I at rest stands well above its baseline.
  view.grid()->setCurrentCell(0, 0);
  // The comparisons above would also hold on a flat beat; this one needs a real wave.
  EXPECT_GT(view.getMeasures()[M::ampR].value, 3.0);
}

}  // namespace
