// The view base: drawing keeps the report-unit place, bitmaps stretch the graphic, fonts
// follow the canvas, pens keep their width in millimetres on printers, and every view
// class is created by name.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "ReportViews.h"
#include "TfrObjectRegistry.h"
#include "TfrSingleBeatView.h"
#include "TfrTrendView.h"
#include "ViewFixtures.h"

namespace {

// Records the pixel rectangle, the millimetres and the font it was asked to draw with.
class ProbeView : public TfrCustomGraphicView {
 public:
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<ProbeView>(*this); }
  QRect drawnRect;
  double drawnMmWidth = 0.0;
  int fontPixels = 0;
  QRect clip;

 protected:
  void CustomDraw(QPainter& canvas) override {
    SetViewFont(canvas);
    drawnRect = pixelRect();
    drawnMmWidth = mmWidth;
    fontPixels = canvas.font().pixelSize();
    clip = canvas.hasClipping() ? canvas.clipBoundingRect().toRect() : QRect();
    canvas.fillRect(pixelRect(), Qt::black);
  }
};

TEST(GraphicView, DrawWorksInPixelsAndRestoresReportUnits) {
  ProbeView view;
  place(view, 36, 72, 360, 180);
  view.FrameTyp = frAll;
  view.FrameColor = Qt::red;
  const QImage page = drawOnPage(view, 800, 600, 2.0);
  EXPECT_EQ(view.drawnRect, QRect(72, 144, 720, 360));
  EXPECT_DOUBLE_EQ(view.drawnMmWidth, 100.0);
  EXPECT_EQ(view.clip, QRect(72, 144, 721, 361));
  EXPECT_EQ(view.fontPixels, 20);  // 10 report units at 2 px each
  EXPECT_EQ(QRect(view.x, view.y, view.dx, view.dy), QRect(36, 72, 360, 180));
  // The frame is drawn over the graphic.
  EXPECT_EQ(page.pixel(72, 300), qRgb(255, 0, 0));
  EXPECT_EQ(page.pixel(400, 300), qRgb(0, 0, 0));
  EXPECT_EQ(page.pixel(40, 300), qRgb(255, 255, 255));
}

TEST(GraphicView, BitmapStretchesEachDirectionAndKeepsThePlace) {
  ProbeView view;
  place(view, 10, 20, 360, 180);
  const QImage bitmap = drawBitmap(view, 100, 400);
  EXPECT_EQ(view.drawnRect, QRect(0, 0, 100, 400));
  EXPECT_DOUBLE_EQ(view.ScaleX, 100.0 / 360);
  EXPECT_DOUBLE_EQ(view.ScaleY, 400.0 / 180);
  EXPECT_EQ(QRect(view.x, view.y, view.dx, view.dy), QRect(10, 20, 360, 180));
  EXPECT_EQ(inkIn(bitmap, bitmap.rect()), 100 * 400);
  EXPECT_EQ(colorIn(bitmap, bitmap.rect(), qRgb(0, 255, 0)), 0);
}

TEST(GraphicView, BitmapOfAViewWithoutSizeIsLeftAlone) {
  ProbeView view;
  place(view, 10, 20, 0, 180);
  const QImage bitmap = drawBitmap(view, 50, 50);
  EXPECT_TRUE(view.drawnRect.isNull());
  EXPECT_EQ(colorIn(bitmap, bitmap.rect(), qRgb(0, 255, 0)), 50 * 50);
}

TEST(GraphicView, FontIsEightPointsOnPrintersAndTenUnitsElsewhere) {
  ProbeView view;
  place(view, 0, 0, 100, 100);
  view.IsPrinting = true;
  drawOnPage(view, 2000, 2000, 300 / 25.4 / 3.6);  // 300 dpi
  EXPECT_EQ(view.fontPixels, 33);                  // 8 pt at 300 dpi
  view.IsPrinting = false;
  drawOnPage(view, 100, 100, 0.05);
  EXPECT_EQ(view.fontPixels, 1);
}

// Draws a line with a pen of 1 pixel across the upper half and one of 2 pixels across the lower.
class PenProbe : public TfrCustomGraphicView {
 public:
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<PenProbe>(*this); }

 protected:
  void CustomDraw(QPainter& canvas) override {
    for (const int width : {1, 2}) {
      canvas.setPen(QPen(Qt::black, width));
      const int lineY = y + dy * width / 3;
      canvas.drawLine(x, lineY, x + dx, lineY);
    }
  }
};

// On a printer finer than 300 dpi a pen of w pixels is w x 0.0847 mm wide, as in the saved
// PDF's 300-dpi images; on coarser printers, the preview and images it stays w pixels.
TEST(GraphicView, PensKeepTheirWidthInMillimetresOnFinePrinters) {
  struct Case {
    bool printing;
    double dpi;
    int one, two;  // device pixels of the 1- and 2-pixel pens
  };
  for (const Case c : {Case{true, 1200, 4, 8}, Case{true, 600, 2, 4}, Case{true, 300, 1, 2},
                       Case{true, 150, 1, 2}, Case{false, 1200, 1, 2}}) {
    SCOPED_TRACE(testing::Message() << c.printing << " at " << c.dpi);
    PenProbe view;
    place(view, 0, 0, 100, 100);
    view.IsPrinting = c.printing;
    const int side = static_cast<int>(100 * c.dpi / 25.4 / 3.6) + 4;
    const QImage page = drawOnPage(view, side, side, c.dpi / 25.4 / 3.6);
    const int middle = side / 2;
    EXPECT_EQ(inkIn(page, QRect(middle, 0, 1, side / 2)), c.one);
    EXPECT_EQ(inkIn(page, QRect(middle, side / 2, 1, side / 2)), c.two);
  }
}

TEST(GraphicView, EveryViewClassIsCreatedByNameWithoutRegardToCase) {
  registerReportViews();
  registerReportViews();
  for (const char* name :
       {"TfrTrendView", "TfrMinMaxTrendView", "TfrHistogramView", "TfrPlotView", "tfrplot3dview",
        "TFRSIGNALVIEW", "TfrFullDisclosureView", "TfrSingleBeatView", "TfrEcgView"}) {
    const auto view = frCreateObject(gtAddIn, name);
    ASSERT_NE(view, nullptr) << name;
    EXPECT_EQ(view->Typ, gtAddIn);
    EXPECT_NE(dynamic_cast<TfrCustomGraphicView*>(view.get()), nullptr) << name;
  }
  EXPECT_EQ(frCreateObject(gtAddIn, "TfrCustomGraphicView"), nullptr);
  EXPECT_EQ(frCreateObject(gtMemo, "TfrTrendView"), nullptr);
}

TEST(GraphicView, ClonesCarryTheirOwnCopyOfTheData) {
  registerReportViews();
  auto made = frCreateObject(gtAddIn, "TfrTrendView");
  auto& trend = dynamic_cast<TfrTrendView&>(*made);
  const TTrend source = trendOf({{0, 1}, {60, 2}});
  trend.setData(0, &source);
  const auto copy = trend.clone();
  const TTrend other = trendOf({{0, 5}});
  trend.setData(0, &other);
  const auto& copied = dynamic_cast<const TfrTrendView&>(*copy);
  EXPECT_EQ(copied.values, (std::vector<double>{1, 2}));
  EXPECT_EQ(copied.Typ, gtAddIn);
}

}  // namespace
