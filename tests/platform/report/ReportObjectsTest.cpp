// Pictures from files of each kind, and rich text: its expansion switch, appended lines and
// drawing.
#include <gmock/gmock.h>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <fstream>

#include <RtfReader.h>
#include <TempDir.h>

#include "ReportFixture.h"
#include "TfrPageRenderer.h"
#include "TfrPictureView.h"
#include "TfrRichView.h"

namespace {

// Kind, Picture and Data have to agree after a load: all three filled on success, all three
// emptied on failure. A PNG loads but has no kind of its own, so it reports pkOther.
TEST_F(ReportTest, PicturesKnowTheirKindAndFailedLoadsLeaveThemEmpty) {
  TempDir dir;
  QImage image(8, 4, QImage::Format_RGB32);
  image.fill(Qt::green);
  ASSERT_TRUE(image.save(QString::fromStdString((dir / "a.bmp").string())));
  ASSERT_TRUE(image.save(QString::fromStdString((dir / "a.jpg").string())));
  ASSERT_TRUE(image.save(QString::fromStdString((dir / "a.png").string())));
  // A known extension over contents that are no image, so the extension alone cannot make the load
  // succeed.
  std::ofstream(dir / "broken.jpg") << "not a picture";
  const struct {
    const char* file;
    bool loads;
    int kind;
  } cases[] = {{"a.bmp", true, pkBitmap},
               {"a.jpg", true, pkJpeg},
               {"a.png", true, pkOther},
               {"broken.jpg", false, pkNone},
               {"missing.bmp", false, pkNone}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TfrPictureView picture;
    // The view starts with a good picture so that a failing load has something to clear; on a
    // fresh view the two failing cases would pass even if old contents were kept.
    ASSERT_TRUE(picture.LoadFromFile((dir / "a.png").string()));
    EXPECT_EQ(picture.LoadFromFile((dir / c.file).string()), c.loads);
    EXPECT_EQ(picture.Kind, c.kind);
    EXPECT_EQ(picture.Picture.isNull(), !c.loads);
    EXPECT_EQ(picture.Data.empty(), !c.loads);
    if (c.loads) {
      EXPECT_EQ(picture.Picture.size(), QSize(8, 4));
    }
  }
}

TEST_F(ReportTest, RichTextExpandsNamesUnlessSwitchedOffAndTakesAppendedLines) {
  auto& page = report.AddPage();
  for (const char* name : {"Expanded", "Verbatim"}) {
    auto rich = std::make_unique<TfrRichView>();
    rich->Name = name;
    rich->RichText = "{\\rtf1\\ansi Valor [value]\\par}";
    page.Add(std::move(rich));
  }
  // Answers 42 to any name, so text that still reads [value] shows that no expansion took place.
  report.OnGetValue = [](const std::string&, std::string& value) { value = "42"; };
  report.OnEnterRect = [](std::vector<std::string>&, TfrView& view) {
    if (view.Name != "Verbatim") return;
    auto& rich = static_cast<TfrRichView&>(view);
    // The switch is set from the handler while PrepareReport runs, so it has to take effect on the
    // object being prepared and leave "Expanded" alone.
    rich.ExpandVariables = false;
    // Braces are RTF group marks and ñ is not ASCII: both have to come back from the reader as
    // plain characters.
    rich.AddLine("año {b}");
  };
  report.PrepareReport();
  const auto& objects = report.PreparedPages()[0]->Objects;
  EXPECT_EQ(static_cast<const TfrRichView&>(*objects[0]).RichText, "{\\rtf1\\ansi Valor 42\\par}");
  // An appended line is a paragraph of its own, whatever control word ends the text.
  QTextDocument document;
  RtfReader::read(static_cast<const TfrRichView&>(*objects[1]).RichText, document);
  EXPECT_EQ(document.toPlainText().toStdString(), "Valor [value]\naño {b}");

  TfrRichView plain;
  // A text that is not RTF joins its lines with a line break. The blank first line still counts as
  // text, so the second one gets its separator.
  plain.AddLine(" ");
  plain.AddLine("second");
  EXPECT_EQ(plain.RichText, " \nsecond");
}

TEST_F(ReportTest, RichTextDrawsInsideItsBoxAtEveryScale) {
  TfrPreparedPage page;
  page.Width = 200;
  page.Height = 100;
  auto rich = std::make_unique<TfrRichView>();
  rich->x = 20;
  rich->y = 20;
  rich->dx = 160;
  rich->dy = 30;
  rich->RichText =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 \\b Conclusiones\\b0 : prueba "
      "negativa para isquemia mioc\\'e1rdica, sin arritmias, con buena capacidad funcional.\\par}";
  page.Objects.push_back(std::move(rich));
  for (const double dpi : {72.0, 300.0}) {
    SCOPED_TRACE(dpi);
    const QImage image = TfrPageRenderer::Render(page, dpi);
    // Pixels per report unit, taken from the image itself: the page is 200 units wide, which gives
    // about 157 pixels at 72 dpi and 656 at 300.
    const double s = image.width() / 200.0;
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) >= 128) continue;
        // The box spans 20 to 180 across and 20 to 50 down, in units; one pixel of slack on each
        // side allows for rounding and soft glyph edges.
        const bool in = x >= 20 * s - 1 && x <= 180 * s + 1 && y >= 20 * s - 1 && y <= 50 * s + 1;
        ++(in ? inside : outside);
      }
    // Without this a blank image would pass the check on the outside.
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
  }
}

}  // namespace
