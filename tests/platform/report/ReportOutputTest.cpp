// What prepared pages give their users: memo layout, the export walk, page images,
// and the translation of templates.
#include <gmock/gmock.h>
#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>

#include <TempDir.h>
#include <Translation.h>

#include "ReportFixture.h"
#include "ReportTranslation.h"
#include "ReportUnits.h"
#include "TfrExportFilter.h"
#include "TfrLineView.h"
#include "TfrPageRenderer.h"
#include "TfrPictureView.h"
#include "TfrShapeView.h"

using ::testing::ElementsAre;

namespace {

// A program view stand-in: paints its pixel rectangle and remembers how it was drawn.
class ProbeView : public TfrView {
 public:
  ProbeView() { Typ = gtAddIn; }
  // Copies the whole probe, so a clone is still a ProbeView and carries its own record of the
  // drawing.
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<ProbeView>(*this); }
  void Draw(QPainter& canvas) override {
    BeginDraw(canvas);
    CalcGaps();
    // Between BeginDraw with CalcGaps and RestoreCoord the coordinates are in pixels; recorded any
    // later, they would be report units again.
    drawnRect = QRect(x, y, dx, dy);
    drawnScale = ScaleX;
    drawnPrinting = IsPrinting;
    canvas.fillRect(drawnRect, Qt::blue);
    RestoreCoord();
  }
  QRect drawnRect;
  double drawnScale = 0;
  bool drawnPrinting = false;
};

struct Ink {
  int dark = 0;
  int total = 0;
};

// The rectangle is in image pixels and has to lie inside the image. QRect's right and bottom are
// the last pixels it contains, hence the <= in both loops: QRect(200, 200, 400, 80) covers x 200
// to 599 and y 200 to 279.
Ink inkIn(const QImage& image, const QRect& rect) {
  Ink ink;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      ++ink.total;
      // Pale pixels at the soft edges of glyphs stay uncounted; a pixel has to be darker than
      // mid-grey.
      if (qGray(image.pixel(x, y)) < 128) ++ink.dark;
    }
  return ink;
}

// Lays out a 300 x 100 memo directly, with no report or page around it. The resulting line
// positions are relative to the memo's own box. Measuring text needs the Qt application, which the
// fixture's SetUp has started.
TfrMemoView laidOut(int alignment, int vAlignment, std::vector<std::string> lines, bool rotated = false) {
  TfrMemoView memo;
  memo.dx = 300;
  memo.dy = 100;
  memo.Alignment = alignment;
  memo.VAlignment = vAlignment;
  memo.Rotated = rotated;
  memo.Memo = std::move(lines);
  memo.LayoutText();
  return memo;
}

TEST_F(ReportTest, MemoLinesArePlacedByAlignment) {
  const auto left = laidOut(haLeft, vaTop, {"Hoja 12"});
  const auto right = laidOut(haRight, vaBottom, {"Hoja 12"});
  const auto centre = laidOut(haCenter, vaCenter, {"Hoja 12"});
  ASSERT_EQ(left.Lines.size(), 1u);
  EXPECT_EQ(left.Lines[0].x, TfrMemoView::GapX);
  EXPECT_EQ(left.Lines[0].y, TfrMemoView::GapY);
  // Liberation Sans at 10 points: "Hoja 12" is about 43 units wide, a line about 14.6 high.
  EXPECT_NEAR(right.Lines[0].x, 300 - TfrMemoView::GapX - 43, 2);
  EXPECT_NEAR(left.LineHeight, 14.6, 0.3);
  EXPECT_NEAR(right.Lines[0].y + right.LineHeight, 100 - TfrMemoView::GapY, 1);
  // Left and right gaps are equal, so a centred line starts halfway between the other two: about
  // (2 + 255) / 2 = 128.5.
  EXPECT_NEAR(centre.Lines[0].x, (left.Lines[0].x + right.Lines[0].x) / 2.0, 1);
  EXPECT_NEAR(centre.Lines[0].y, (left.Lines[0].y + right.Lines[0].y) / 2.0, 1);

  // A rotated memo runs upwards from the bottom of its box, lines side by side.
  const auto rotated = laidOut(haLeft, vaTop, {"FC", "(ppm)"}, true);
  ASSERT_EQ(rotated.Lines.size(), 2u);
  // The gaps turn with the text: GapX now keeps the start of the line off the bottom edge, and
  // GapY keeps the first line off the left edge.
  EXPECT_EQ(rotated.Lines[0].y, 100 - TfrMemoView::GapX);
  EXPECT_EQ(rotated.Lines[0].x, TfrMemoView::GapY);
  EXPECT_NEAR(rotated.Lines[1].x - rotated.Lines[0].x, rotated.LineHeight, 1);
}

TEST_F(ReportTest, WrappedLinesStayInsideTheBox) {
  TfrMemoView memo;
  memo.dx = 80;
  memo.dy = 200;
  // The four lines are one that wraps at spaces, one word too long for the box that has to be
  // broken inside, an empty one and a short one.
  memo.Memo = {"Máx. frec. cardíaca alcanzada: 178 lpm", "Supercalifragilisticexpialidocious", "", "end"};
  memo.LayoutText();
  std::vector<std::string> texts;
  for (const auto& line : memo.Lines) texts.push_back(line.Text);
  EXPECT_GE(texts.size(), 7u);
  EXPECT_EQ(texts.front(), "Máx. frec.");
  EXPECT_EQ(texts[texts.size() - 2], "");  // empty lines stay
  EXPECT_EQ(texts.back(), "end");
  // Measured with the layout's own font, 16 pixels per report unit.
  const QFontMetricsF metrics(memo.Font.toQFont(memo.Font.Size * report_units::unitsPerPoint * 16));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    // The empty source line is the last but one, and wrapping must add no empty lines of its own.
    EXPECT_EQ(texts[i].empty(), i + 2 == texts.size());
    EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(texts[i])) / 16, 80 - 2 * TfrMemoView::GapX);
    // The position is rounded from the full product, so errors do not add up: with a height of
    // 14.6 and a gap of 1 the lines start at 1, 16, 30 and 45, in steps of 15, 14 and 15.
    EXPECT_EQ(memo.Lines[i].y, static_cast<int>(std::lround(TfrMemoView::GapY + memo.LineHeight * i)));
  }
  memo.WordWrap = false;
  memo.LayoutText();
  // One line per source line, the empty one included; the count also shows that a second layout
  // replaces the earlier lines instead of adding to them.
  EXPECT_EQ(memo.Lines.size(), 4u);
}

// Records the export calls as text.
class RecordingFilter : public TfrExportFilter {
 public:
  void OnBeginDoc() override { calls.push_back("doc"); }
  void OnEndDoc() override { calls.push_back("end doc"); }
  void OnBeginPage(int width, int height) override {
    calls.push_back("page " + std::to_string(width) + "x" + std::to_string(height));
  }
  void OnEndPage() override { calls.push_back("end page"); }
  void OnData(int x, int y, TfrView& view) override {
    calls.push_back("data " + view.Name + " " + std::to_string(x) + "," + std::to_string(y));
  }
  void OnText(int x, int y, const std::string& text, TfrView& view) override {
    calls.push_back("text " + view.Name + " " + std::to_string(x) + "," + std::to_string(y) + " " + text);
  }
  std::vector<std::string> calls;
};

// The filter should see the prepared pages, not the template: the landscape page arrives as 2970 x
// 2100, and the unbanded rule comes before the band's memo although it was added after it.
TEST_F(ReportTest, ExportWalksPagesObjectsAndMemoLinesAtTheirLaidOutPlace) {
  auto& first = report.AddPage(2100, 2970, poLandscape);
  auto& band = first.AddBand("band", btMasterData, 200, 40);
  auto& memo = addMemo(first, &band, 100, 210, 300, 40, {"FC", "(ppm)"}, "Heading");
  memo.Alignment = haCenter;
  auto line = std::make_unique<TfrLineView>();
  line->Name = "Rule";
  line->x = 20;
  line->y = 30;
  line->dx = 500;
  first.Add(std::move(line));
  auto& second = report.AddPage();
  addMemo(second, nullptr, 40, 50, 100, 20, {"x"}, "Alone");
  report.PrepareReport();

  RecordingFilter filter;
  report.ExportTo(filter);
  const auto& prepared = static_cast<const TfrMemoView&>(*report.PreparedPages()[0]->Objects[1]);
  // Takes the expected place from the prepared memo, its corner plus the line's offset, so the
  // test does not depend on the exact width of the centred texts.
  const auto at = [&](int i) {
    return std::to_string(prepared.x + prepared.Lines[i].x) + "," +
           std::to_string(prepared.y + prepared.Lines[i].y);
  };
  // The memo sits 10 units below the top of its band (210 - 200), and the prepared band starts at
  // 18. This fixes the absolute place, which at() would otherwise just follow.
  EXPECT_EQ(prepared.y, 18 + 10);
  // An object's data call comes before the text calls of its lines, and the rule has no text
  // calls. "Alone" at 40,50 has its text at 42,51, moved by the gaps of 2 and 1.
  EXPECT_THAT(filter.calls,
              ElementsAre("doc", "page 2970x2100", "data Rule 20,30", "data Heading 100,28",
                          "text Heading " + at(0) + " FC", "text Heading " + at(1) + " (ppm)", "end page",
                          "page 2100x2970", "data Alone 40,50", "text Alone 42,51 x", "end page", "end doc"));
}

TEST_F(ReportTest, PageImageShowsEachObjectInItsBox) {
  auto& page = report.AddPage();
  auto& memo = addMemo(page, nullptr, 100, 100, 200, 40, {"Resultados"});
  memo.Font.Size = 14;
  memo.Font.Bold = true;
  auto shape = std::make_unique<TfrShapeView>();
  shape->x = 400;
  shape->y = 100;
  shape->dx = 100;
  shape->dy = 50;
  shape->FillColor = QColor(0xE0, 0xE0, 0xE0);
  shape->FrameTyp = frAll;
  page.Add(std::move(shape));
  QImage red(100, 50, QImage::Format_RGB32);
  red.fill(Qt::red);
  TempDir dir;
  ASSERT_TRUE(red.save(QString::fromStdString((dir / "logo.bmp").string())));
  // The three pictures differ in their flags and stand 200 units apart, at x 100, 300 and 500.
  for (const int fit : {0, 1, 2}) {  // fitted top-left, fitted centred, natural size
    auto picture = std::make_unique<TfrPictureView>();
    ASSERT_TRUE(picture->LoadFromFile((dir / "logo.bmp").string()));
    EXPECT_EQ(picture->Kind, pkBitmap);
    picture->x = 100 + 200 * fit;
    picture->y = 300;
    picture->dx = 72;
    picture->dy = 72;
    picture->Centered = fit == 1;
    picture->Stretch = fit != 2;
    page.Add(std::move(picture));
  }
  auto probe = std::make_unique<ProbeView>();
  probe->x = 100;
  probe->y = 500;
  probe->dx = 360;
  probe->dy = 36;
  page.Add(std::move(probe));
  report.PrepareReport();

  // Two pixels per report unit.
  const QImage image = TfrPageRenderer::Render(*report.PreparedPages()[0], 2 * 25.4 * 3.6);
  // There are 3.6 report units to a millimetre: 210 mm is 756 units or 1512 pixels, and 297 mm is
  // 1069.2 units or 2138 pixels.
  ASSERT_EQ(image.size(), QSize(1512, 2138));
  const Ink text = inkIn(image, QRect(200, 200, 400, 80));
  EXPECT_GT(text.dark, 400);
  // The memo's box ends at pixel row 280, so the strip from 290 down has to be blank.
  EXPECT_EQ(inkIn(image, QRect(200, 290, 400, 100)).dark, 0);
  EXPECT_EQ(image.pixel(900, 250), qRgb(0xE0, 0xE0, 0xE0));
  EXPECT_LT(qGray(image.pixel(800, 250)), 128);  // left frame side
  // A 100 x 50 picture fitted into 72 x 72: top-left, or centred.
  EXPECT_EQ(image.pixel(270, 620), qRgb(255, 0, 0));
  // Fitted, the picture is 72 x 36 units, or 144 x 72 pixels. Top-left it covers rows 600 to 671,
  // so row 700 is white; centred it covers 636 to 707, so row 620 is white and 672 red.
  EXPECT_EQ(image.pixel(270, 700), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(670, 620), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(670, 672), qRgb(255, 0, 0));
  // Unstretched: a picture pixel per report unit, 100 x 50 clipped to the 72 x 72 box.
  EXPECT_EQ(image.pixel(1000 + 142, 600 + 98), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(1000 + 142, 600 + 102), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(1000 + 146, 620), qRgb(255, 255, 255));
  // The probe was added last and is therefore the last prepared object. It is read after
  // rendering, when Draw has filled in its record.
  const auto& drawn = static_cast<const ProbeView&>(*report.PreparedPages()[0]->Objects.back());
  EXPECT_EQ(drawn.drawnRect, QRect(200, 1000, 720, 72));
  EXPECT_DOUBLE_EQ(drawn.drawnScale, 2.0);
  EXPECT_FALSE(drawn.drawnPrinting);
  // Drawing must leave the object in report units, or a second rendering would scale it twice.
  EXPECT_EQ(QRect(drawn.x, drawn.y, drawn.dx, drawn.dy), QRect(100, 500, 360, 36));
}

// A 7-point line in a 9-unit box (the report's interval lines) ends at the box's edge: its
// descenders are drawn below the box, as the PDF draws them, in either direction.
TEST_F(ReportTest, DescendersOfALineThatFillsItsBoxAreDrawn) {
  auto& page = report.AddPage();
  // The same box lying and standing: 140 x 9 units at 100,100 and 9 x 140 at 100,200. Both end at
  // unit 109, at the bottom or at the right, where the descenders of text running upwards fall.
  for (const bool rotated : {false, true}) {
    auto& memo =
        addMemo(page, nullptr, 100, rotated ? 200 : 100, rotated ? 9 : 140, rotated ? 140 : 9, {"gggg"});
    memo.Font.Size = 7;
    memo.VAlignment = vaCenter;
    memo.WordWrap = false;
    memo.Stretched = false;
    memo.Rotated = rotated;
  }
  report.PrepareReport();

  // Four pixels per report unit: the boxes end at 4 * 109 + 1.
  const QImage image = TfrPageRenderer::Render(*report.PreparedPages()[0], 4 * 25.4 * 3.6);
  // Starts two pixels past the box edge at 4 * 109 = 436, so ink found here was drawn outside the
  // box.
  EXPECT_GT(inkIn(image, QRect(400, 438, 560, 10)).dark, 0);
  EXPECT_GT(inkIn(image, QRect(438, 800, 10, 560)).dark, 0);
}

TEST_F(ReportTest, TranslationReplacesMemoLinesOfEveryPageInTheCurrentLanguage) {
  i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
  auto& first = report.AddPage();
  addMemo(first, nullptr, 0, 0, 100, 20, {"Paciente", "[stageName]", "sin traducción"}, "Memo");
  auto picture = std::make_unique<TfrPictureView>();
  picture->Name = "Picture";
  picture->Memo = {"Paciente"};
  first.Add(std::move(picture));
  auto& second = report.AddPage();
  addMemo(second, nullptr, 0, 0, 100, 20, {"Paciente"}, "Other");
  {
    // The language holds for this block alone and is put back before the locale folder is reset.
    const i18n::LanguageSwitch english("en", "default");
    translateReport(report);
  }
  // The folder is shared by the whole program, so it is reset before the checks for the sake of
  // later tests.
  i18n::setLocaleFolder({});
  // A placeholder and a text without a translation pass through unchanged.
  EXPECT_THAT(report.FindObject("Memo")->Memo, ElementsAre("Patient", "[stageName]", "sin traducción"));
  EXPECT_THAT(report.FindObject("Other")->Memo, ElementsAre("Patient"));
  // The picture holds the same translatable word, but its Memo stays as it is: translation is for
  // memo objects.
  EXPECT_THAT(report.FindObject("Picture")->Memo, ElementsAre("Paciente"));
}

}  // namespace
