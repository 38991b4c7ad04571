// The preview under the offscreen platform: navigation, zoom steps and fitting modes.
#include <gmock/gmock.h>
#include <QImage>
#include <QScrollBar>

#include "ReportFixture.h"
#include "TfrPreview.h"

namespace {

// Each test starts with a shown preview of 800 by 600 connected to a prepared report of five
// pages. The third is landscape and so the widest, which the page width test relies on.
class TfrPreviewTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    for (int i = 0; i < 5; ++i) {
      auto& page = report.AddPage(2100, 2970, i == 2 ? poLandscape : poPortrait);
      addMemo(page, nullptr, 100, 100, 400, 40, {"Hoja " + std::to_string(i + 1)}).Font.Size = 20;
    }
    report.PrepareReport();
    owner = std::make_unique<TfrPreview>();
    owner->resize(800, 600);
    owner->show();
    owner->Connect(&report);
  }
  // A member of the derived fixture is destroyed before those of its base, so the preview goes
  // before the report it is connected to.
  std::unique_ptr<TfrPreview> owner;
  TfrPreview& preview() { return *owner; }
};

TEST_F(TfrPreviewTest, NavigationMovesTheCurrentPageWithinTheReport) {
  EXPECT_EQ(preview().AllPages(), 5);
  EXPECT_EQ(preview().Page(), 1);
  const struct {
    void (TfrPreview::*move)();
    int page;
  } steps[] = {{&TfrPreview::Next, 2}, {&TfrPreview::Last, 5},  {&TfrPreview::Next, 5},
               {&TfrPreview::Prev, 4}, {&TfrPreview::First, 1}, {&TfrPreview::Prev, 1}};
  // The steps build on one another: 1, 2, 5, 5, 4, 1, 1. Next on the last page and Prev on the
  // first change nothing.
  for (const auto& step : steps) {
    (preview().*step.move)();
    EXPECT_EQ(preview().Page(), step.page);
  }
  preview().SetPage(3);
  EXPECT_EQ(preview().Page(), 3);
  // Going to a page scrolls until 10 pixels of space remain above it.
  EXPECT_EQ(preview().verticalScrollBar()->value(), preview().PageRect(3).top() - 10);
  preview().SetPage(99);
  EXPECT_EQ(preview().Page(), 5);
  // Scrolling by hand makes the page at the top current.
  preview().verticalScrollBar()->setValue(preview().PageRect(2).top());
  EXPECT_EQ(preview().Page(), 2);
}

TEST_F(TfrPreviewTest, ZoomStepsGoToTheNextStepAndStopAtTheEnds) {
  const struct {
    double from;
    double in, out;
  } cases[] = {{100, 150, 75},  {150, 200, 100}, {200, 200, 150}, {10, 25, 10},
               {120, 150, 100}, {5, 10, 5},      {300, 300, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    // A zoom between two steps goes to its neighbours, 120 to 150 or 100. Beyond the ends it stays
    // put instead of jumping back, so 300 is not pulled down to 200 by zooming in.
    preview().SetZoom(c.from);
    preview().ZoomIn();
    EXPECT_DOUBLE_EQ(preview().Zoom(), c.in);
    preview().SetZoom(c.from);
    preview().ZoomOut();
    EXPECT_DOUBLE_EQ(preview().Zoom(), c.out);
  }
}

TEST_F(TfrPreviewTest, FittingModesSizePagesToTheView) {
  const QSize view = preview().viewport()->size();
  preview().SetPage(2);
  preview().OnePage();
  EXPECT_EQ(preview().Page(), 2);  // the page in view stays current
  QRect page = preview().PageRect(2);
  EXPECT_LE(page.height(), view.height());
  // The lower bound makes sure that the page really fills the view, as a tiny page would pass the
  // check above.
  EXPECT_GE(page.height(), view.height() - 22);

  preview().PageWidth();
  page = preview().PageRect(3);  // the widest page fits
  // The viewport is measured again because scroll bars that come or go with the new layout change
  // its size.
  EXPECT_LE(page.width(), preview().viewport()->width());
  EXPECT_GE(page.width(), preview().viewport()->width() - 22);

  preview().TwoPages();
  EXPECT_EQ(preview().Columns(), 2);
  EXPECT_EQ(preview().PageRect(1).top(), preview().PageRect(2).top());
  EXPECT_LE(preview().PageRect(2).right(), view.width());
  preview().First();
  preview().Next();
  // With two columns Next moves by a row, from page 1 to page 3.
  EXPECT_EQ(preview().Page(), 3);

  // Zoom 100 shows a page at its real size on the screen.
  preview().SetZoom(100);
  EXPECT_NEAR(preview().PageRect(1).width(), 210 / 25.4 * preview().logicalDpiX(), 1);
}

TEST_F(TfrPreviewTest, ShowsThePagesContent) {
  preview().OnePage();
  const QImage shot = preview().viewport()->grab().toImage();
  const QRect page = preview().PageRect(1).translated(-preview().horizontalScrollBar()->value(), 0);
  int dark = 0;
  // Pixels per report unit, from the 756 units of an upright page. The memo covers 100 to 500
  // across and 100 to 140 down, and dark pixels are counted in that area only.
  const double s = page.width() / 756.0;
  for (int y = page.top() + int(100 * s); y < page.top() + int(140 * s); ++y)
    for (int x = page.left() + int(100 * s); x < page.left() + int(500 * s); ++x)
      if (qGray(shot.pixel(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 50);
  // The middle of the page lies well below the memo and must be white, so a view that is dark all
  // over fails.
  EXPECT_EQ(shot.pixel(page.left() + page.width() / 2, page.top() + page.height() / 2), qRgb(255, 255, 255));
}

}  // namespace
