/*
 * Checks the PDF export by what ends up in the file: page data, fonts, word boxes, embedded
 * images, raw drawing operators and rendered pixels, read back through pdfprobe. Most tests drive
 * the filter by hand with Export: page() first, add() for each view, then finish(), and only then
 * the probes. The failure tests at the end go through ExportToFile with a real report, or give the
 * filter a file it can't write to. Expected positions are report units converted to points, and
 * doubled where the page is rendered at 144 dpi.
 */
#include "TfrPDFExportFilter2.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <memory>

#include "ErgoError.h"
#include "PdfProbe.h"
#include "TempDir.h"
#include "TestApplication.h"
#include "TfrCustomGraphicView.h"
#include "TfrLineView.h"
#include "TfrMemoView.h"
#include "TfrPictureView.h"
#include "TfrReport.h"
#include "TfrRichView.h"
#include "TfrShapeView.h"

namespace {

// 3.6 report units make a millimetre, so a unit is 0.787 points and x = 100 lies at 78.74.
constexpr double pointsPerUnit = 72 / 25.4 / 3.6;

// An export driven by hand, as the engine's walk would: pages and objects added in order,
// then finished into a file.
class Export {
 public:
  // The file must be open before the filter gets it, and the application must exist before text is
  // drawn.
  Export() {
    testApplication();
    file.open(QIODevice::WriteOnly);
    filter = std::make_unique<TfrPDFExportFilter2>(file, "Informe de prueba");
  }

  // Page sizes are in tenths of a millimetre, unlike the views' boxes: 2100 x 2970 is A4 upright.
  // A further call starts the next page without an OnEndPage in between.
  void page(int width = 2100, int height = 2970) { filter->OnBeginPage(width, height); }
  // Hands the object over with its memo lines, as TfrReport::ExportTo does.
  void add(TfrView& view) {
    // OnData goes first, so that fill and frame lie under the text. Line positions are relative to
    // the view, hence the sums below.
    filter->OnData(view.x, view.y, view);
    if (auto* memo = dynamic_cast<TfrMemoView*>(&view))
      for (const auto& line : memo->Lines) filter->OnText(view.x + line.x, view.y + line.y, line.Text, view);
  }
  // Ends the last page and the document, then destroys the filter while its file is still open.
  // Closing the file makes the bytes available to the probes. The filter is gone afterwards, so
  // add() and page() can't follow.
  const std::filesystem::path& finish() {
    filter->OnEndPage();
    filter->OnEndDoc();
    filter.reset();
    file.close();
    return path;
  }
  // Pages count from 1. Valid only after finish(), when the file is complete.
  QImage render(int dpi, int page = 1) const { return pdfprobe::render(path, page, dpi, dir / "render"); }

  // The order of these members matters: each is built from the one before it, and the filter,
  // being last, is destroyed before the file it writes to.
  TempDir dir;
  std::filesystem::path path = dir / "report.pdf";
  QFile file{pdfprobe::path(path)};
  std::unique_ptr<TfrPDFExportFilter2> filter;
};

template <typename View>
View box(int x, int y, int dx, int dy) {
  View view;
  view.x = x;
  view.y = y;
  view.dx = dx;
  view.dy = dy;
  return view;
}

// Sets Lines directly, since no report is prepared here to fill them. The single line starts at
// the view's own corner.
TfrMemoView memo(int x, int y, const std::string& text, bool rotated = false) {
  auto view = box<TfrMemoView>(x, y, 300, 60);
  view.Font.Size = 12;
  view.Rotated = rotated;
  view.Lines = {{0, 0, text}};
  return view;
}

// The bounding box of the pixels that differ from white by more than a little.
QRect inked(const QImage& image, QRgb of = 0) {
  // Starts as a null rectangle, which unites with the first pixel found to give that pixel, and is
  // returned as it is when nothing matches. With a colour given, the channel differences must add
  // up to less than 60: for pure blue, (20, 20, 255) counts and (40, 40, 255) doesn't. Since qRgb
  // sets the alpha bits, even black is distinct from the default of 0. The right and bottom edges
  // of a QRect are the last pixels inside it.
  QRect found;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      const bool ink = of ? qAbs(qRed(pixel) - qRed(of)) + qAbs(qGreen(pixel) - qGreen(of)) +
                                    qAbs(qBlue(pixel) - qBlue(of)) <
                                60
                          : qGray(pixel) < 200;
      if (ink) found |= QRect(x, y, 1, 1);
    }
  return found;
}

TEST(TfrPDFExportFilter2, PagesTakeTheirPaperSizeAndTheDocumentTheTitleAndCreator) {
  Export pdf;
  // Size and orientation change from page to page. The third, 148 x 210 mm, comes to 420 x 595
  // points.
  pdf.page(2970, 2100);
  pdf.page(2100, 2970);
  pdf.page(1480, 2100);
  const auto info = pdfprobe::info(pdf.finish());
  EXPECT_EQ(info.at("Pages"), "3");
  EXPECT_EQ(info.at("Page 1 size"), "842 x 595 pts (A4)");
  EXPECT_EQ(info.at("Page 2 size"), "595 x 842 pts (A4)");
  EXPECT_EQ(info.at("Page 3 size"), "420 x 595 pts (A5)");
  EXPECT_EQ(info.at("Title"), "Informe de prueba");
  EXPECT_EQ(info.at("Creator"), "FastReport to PDF export filter");
}

TEST(TfrPDFExportFilter2, MemoTextIsArialByStyleWithItsBaselineOneSizeBelowTheLine) {
  Export pdf;
  pdf.page();
  // The face names differ on purpose: the output should depend on bold and italic alone. Only the
  // last style has both, which makes its memo the blue one, at y = 220.
  const struct {
    const char* face;
    bool bold, italic;
  } styles[] = {{"Times New Roman", false, false},
                {"Times New Roman", true, false},
                {"Courier New", false, true},
                {"Arial", true, true}};
  int y = 100;
  for (const auto& style : styles) {
    auto view = memo(
        100, y, std::string(style.face) + (style.bold ? " negrita" : "") + (style.italic ? " cursiva" : ""));
    view.Font.Name = style.face;
    view.Font.Bold = style.bold;
    view.Font.Italic = style.italic;
    view.Font.Underline = true;
    view.Font.Color = style.bold && style.italic ? QColor(0, 0, 255) : QColor(Qt::black);
    pdf.add(view);
    y += 40;
  }
  pdf.finish();
  EXPECT_EQ(pdfprobe::fonts(pdf.path), QStringList({"LiberationSans", "LiberationSans-Bold",
                                                    "LiberationSans-Italic", "LiberationSans-BoldItalic"}));
  const auto words = pdfprobe::words(pdf.path);
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words[0].text, "Times");
  EXPECT_NEAR(words[0].xMin, 100 * pointsPerUnit, 0.5);
  // 100 units are 78.74 points, so the baseline is expected at 90.74; taking the descent of 2.54
  // off the box's lower edge gives it.
  EXPECT_NEAR(words[0].yMax - 0.212 * 12, 100 * pointsPerUnit + 12, 0.5);
  // Underline is dropped: nothing is drawn below the baseline but the descenders.
  const QImage page = pdf.render(72);
  // The two rows looked at begin at 94, just under the descenders, which end near 93.3. The next
  // memo starts at 110, so its text can't get in.
  EXPECT_TRUE(inked(page.copy(0, qRound(100 * pointsPerUnit + 12 + 3.5), page.width(), 2)).isEmpty());
  // In the memo font's colour.
  const QRect blue = inked(page, qRgb(0, 0, 255));
  EXPECT_NEAR(blue.top(), 220 * pointsPerUnit, 4);
  EXPECT_NEAR(blue.bottom(), 220 * pointsPerUnit + 12, 4);
}

TEST(TfrPDFExportFilter2, RotatedTextRunsUpwardsFromItsPoint) {
  Export pdf;
  pdf.page();
  auto view = memo(200, 600, "Vertical", true);
  pdf.add(view);
  pdf.finish();
  EXPECT_EQ(pdfprobe::text(pdf.path, false).simplified(), "Vertical");
  const QRect ink = inked(pdf.render(72));
  const double x = 200 * pointsPerUnit, y = 600 * pointsPerUnit;
  // Glyphs stand left of the baseline at x + 12 and rise from y.
  EXPECT_LE(ink.right(), x + 12 + 3);
  EXPECT_GE(ink.left(), x);
  EXPECT_NEAR(ink.bottom(), y, 2);
  // Set level, the word would be wider than tall; this ratio is what tells turned text from text
  // merely moved.
  EXPECT_GT(ink.height(), 3 * ink.width());
}

TEST(TfrPDFExportFilter2, FillsAndFramesWithTheStyleDashPatterns) {
  // A top side 400 points long per frame style, rendered at 144 dpi: the lengths of the
  // runs of ink and of gaps along it, in points.
  const struct {
    int style;
    std::vector<int> pattern;
  } cases[] = {{fsSolid, {}},
               {fsDash, {16, 8}},
               {fsDot, {3, 3}},
               {fsDashDot, {8, 7, 2, 7}},
               {fsDashDotDot, {8, 4, 2, 4, 2, 4}},
               {fsDouble, {}},
               {fsInsideFrame, {}}};
  Export pdf;
  pdf.page();
  int y = 100;
  for (const auto& c : cases) {
    // 400 points are 508 units.
    auto view = box<TfrShapeView>(100, y, qRound(400 / pointsPerUnit), 20);
    view.FrameTyp = frTop;
    view.FrameWidth = 1;
    view.FrameStyle = c.style;
    pdf.add(view);
    y += 40;
  }
  pdf.finish();
  const QImage page = pdf.render(144);
  y = 100;
  for (const auto& c : cases) {
    // Two pixels to the point: y = 100 is row 157.
    const int row = qRound(y * pointsPerUnit * 2);
    std::vector<int> runs;
    bool ink = false;
    int length = 0;
    for (int x = qRound(100 * pointsPerUnit * 2); x < qRound((100 * pointsPerUnit + 400) * 2); ++x) {
      // A line one unit wide is about 1.6 pixels thick and centred on the edge, so it may darken
      // this row, the one above or both.
      const bool here = qGray(page.pixel(x, row)) < 160 || qGray(page.pixel(x, row - 1)) < 160;
      // The length test keeps an empty run out when the side begins with ink, so the first run is
      // then the first dash.
      if (here != ink && length > 0) {
        runs.push_back(length);
        length = 0;
      }
      ink = here;
      ++length;
    }
    // The last run has no change of colour after it and is added here.
    runs.push_back(length);
    if (c.pattern.empty()) {
      EXPECT_EQ(runs.size(), 1u) << c.style;
    } else {
      // Two full periods are compared, and there must be at least one run more, so the run cut off
      // by the end of the side isn't measured. For fsDashDot the runs expected are 8, 7, 2, 7
      // points, or 16, 14, 4, 14 pixels. The assertion also guards the indexing below.
      ASSERT_GT(runs.size(), c.pattern.size() * 2) << c.style;
      for (std::size_t i = 0; i < c.pattern.size() * 2; ++i)
        EXPECT_NEAR(runs[i] / 2.0, c.pattern[i % c.pattern.size()], 1.0)
            << "style " << c.style << " run " << i;
    }
    y += 40;
  }
}

TEST(TfrPDFExportFilter2, FrameSidesWidthsAndFillsLandOnTheBox) {
  Export pdf;
  pdf.page();
  // Filled, framed right and bottom, 3 units wide.
  auto filled = box<TfrShapeView>(100, 100, 200, 100);
  filled.FillColor = QColor(0, 0, 255);
  filled.FrameTyp = frRight | frBottom;
  filled.FrameWidth = 3;
  filled.FrameColor = QColor(255, 0, 0);
  pdf.add(filled);
  // No fill and no frame: nothing at all.
  auto empty = box<TfrMemoView>(100, 400, 200, 100);
  pdf.add(empty);
  // A line: one side of a zero-height box, a width that rounds to nothing.
  auto line = box<TfrLineView>(100, 600, 200, 0);
  line.SetHorizontal(true);
  line.FrameWidth = 0.4;
  pdf.add(line);
  pdf.finish();

  // Frame widths round to whole report units: 3 units, and 0 for the thinnest line.
  const std::string contents = pdfprobe::contents(pdf.path);
  // 3 units * 0.7874 = 2.3622 points. The width of 0.4 rounds to 0, which in PDF means the
  // thinnest line the device can draw.
  EXPECT_NE(contents.find("2.36220472 w"), std::string::npos);
  EXPECT_NE(contents.find("\n0 w "), std::string::npos);

  const QImage page = pdf.render(144);
  // Units to pixels at 144 dpi: 100 gives 157, 200 gives 315 and 300 gives 472.
  const auto at = [](double units) { return qRound(units * pointsPerUnit * 2); };
  EXPECT_EQ(inked(page, qRgb(0, 0, 255)).left(), at(100));
  EXPECT_EQ(inked(page, qRgb(0, 0, 255)).top(), at(100));
  const QRect red = inked(page, qRgb(255, 0, 0));
  // The frame is centred on the box edge, so half of its 2.36 points lies outside. That half is
  // 2.36 pixels at this resolution, the same number as the width in points.
  EXPECT_NEAR(red.right(), at(300) + 3 * pointsPerUnit, 2);  // 2.36 points across the side
  EXPECT_NEAR(red.bottom(), at(200) + 3 * pointsPerUnit, 2);
  EXPECT_NEAR(red.left(), at(100), 1);  // the bottom side runs the whole width
  EXPECT_NEAR(red.top(), at(100), 1);   // the right side the whole height
  // The crop takes a start and a height: 140 units from 380 on, which holds the empty memo at 400
  // to 500 with a margin around it.
  EXPECT_TRUE(inked(page.copy(0, at(380), page.width(), at(140))).isEmpty());
  const QRect thin = inked(page.copy(0, at(580), page.width(), at(40)));
  // Both end pixels belong to the width, hence the one added.
  EXPECT_EQ(thin.width(), at(300) - at(100) + 1);
  EXPECT_LE(thin.height(), 2);
}

QImage solidPicture(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

TEST(TfrPDFExportFilter2, PicturesOfEveryFormatArePlacedByStretchAndKeepRatio) {
  Export pdf;
  pdf.page();
  // The box is 72 units, 56.7 points, square and the picture twice as wide as high, so each mode
  // gives another size. Centered is set on all of them to show that it doesn't move the picture.
  const auto picture = [](int y, int kind, bool stretch, bool keepRatio) {
    auto view = box<TfrPictureView>(100, y, 72, 72);
    view.Picture = solidPicture(100, 50, Qt::red);
    view.Kind = kind;
    view.Stretch = stretch;
    view.KeepRatio = keepRatio;
    view.Centered = true;
    view.FrameTyp = frAll;
    return view;
  };
  std::vector<TfrPictureView> pictures = {
      picture(100, pkBitmap, true, true), picture(250, pkJpeg, true, false),
      picture(400, pkBitmap, false, false), picture(550, pkOther, true, true),
      picture(700, pkNone, true, true)};
  // The view of kind pkNone loses its image, so only four of the five views can put one into the
  // file.
  pictures.back().Picture = QImage();
  for (auto& view : pictures) pdf.add(view);
  pdf.finish();

  const auto images = pdfprobe::images(pdf.path);
  // Asserted, not just expected, as the lines below index the list in the order the views were
  // added.
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(images[0].width, 100);
  EXPECT_EQ(images[0].height, 50);
  // JPEG pictures stay JPEG, every other format (PNG here) exact.
  EXPECT_EQ(images[0].encoding, "image");
  EXPECT_EQ(images[1].encoding, "jpeg");
  EXPECT_EQ(images[2].encoding, "image");
  EXPECT_EQ(images[3].encoding, "image");

  const QImage page = pdf.render(72);
  // Looks at 120 rows from 5 above the box's top. The next box is 150 units, 118 points, further
  // down and stays outside. The result is moved back to page coordinates; the black frames don't
  // match the red.
  const auto redIn = [&](int y) {
    return inked(page.copy(0, qRound(y * pointsPerUnit) - 5, page.width(), 120), qRgb(255, 0, 0))
        .translated(0, qRound(y * pointsPerUnit) - 5);
  };
  const double x = 100 * pointsPerUnit;
  // Keep-ratio: 57 x 28 points at the box's top-left corner, not centred.
  const QRect kept = redIn(100);
  EXPECT_NEAR(kept.left(), x, 1);
  EXPECT_NEAR(kept.top(), 100 * pointsPerUnit, 1);
  EXPECT_NEAR(kept.width(), 57, 1);
  EXPECT_NEAR(kept.height(), 28, 1);
  // Stretched: the whole box.
  const QRect stretched = redIn(250);
  EXPECT_NEAR(stretched.width(), 72 * pointsPerUnit, 2);
  EXPECT_NEAR(stretched.height(), 72 * pointsPerUnit, 2);
  // Not stretched: pixels taken as report units, overflowing the box.
  const QRect natural = redIn(400);
  // 100 x 50 pixels become 78.7 x 39.4 points, wider than the box of 56.7.
  EXPECT_NEAR(natural.width(), 100 * pointsPerUnit, 2);
  EXPECT_NEAR(natural.height(), 50 * pointsPerUnit, 2);
  // Another format: placed as a bitmap is.
  EXPECT_NEAR(redIn(550).width(), 57, 1);
  EXPECT_NEAR(redIn(550).height(), 28, 1);
  // No picture: the frame alone.
  EXPECT_TRUE(redIn(700).isEmpty());
  // Without a colour the search takes any dark pixel, so this finds the frame that the red search
  // passes over.
  EXPECT_FALSE(inked(page.copy(0, qRound(700 * pointsPerUnit), page.width(), 60)).isEmpty());
}

// A graphic view that paints its pixel rectangle green with a black border, so that the
// bitmap shows where its edges went.
class FramedGraphic : public TfrCustomGraphicView {
 protected:
  void CustomDraw(QPainter& canvas) override {
    canvas.fillRect(pixelRect(), Qt::green);
    canvas.setPen(QPen(Qt::black, 0));
    // An outline drawn with this pen reaches one pixel beyond the rectangle's width and height, so
    // it is drawn one smaller to keep the right and bottom edges inside the bitmap.
    canvas.drawRect(pixelRect().adjusted(0, 0, -1, -1));
  }
};

TEST(TfrPDFExportFilter2, GraphicViewsBecomeOneImageEachAt300DpiInTheirBox) {
  Export pdf;
  pdf.page(2970, 2100);
  auto strip = box<FramedGraphic>(50, 60, 1022, 518);
  auto trend = box<FramedGraphic>(50, 600, 300, 100);
  auto picture = box<TfrPictureView>(500, 600, 50, 50);
  picture.Picture = solidPicture(10, 10, Qt::blue);
  picture.Kind = pkBitmap;
  // The picture goes between the two graphics, so images[1] is the picture and images[2] the
  // trend.
  pdf.add(strip);
  pdf.add(picture);
  pdf.add(trend);
  pdf.finish();

  const auto images = pdfprobe::images(pdf.path);
  ASSERT_EQ(images.size(), 3u);
  // 1022 units are 283.9 mm or 11.177 inches, which makes 3353 pixels at 300 dpi; 518 units make
  // 1699.
  EXPECT_EQ(images[0].width, 3353);
  EXPECT_EQ(images[0].height, 1699);
  EXPECT_EQ(images[0].xPpi, 300);
  EXPECT_EQ(images[0].yPpi, 300);
  EXPECT_EQ(images[2].width, qRound(300 / 25.4 / 3.6 * 300));
  EXPECT_EQ(images[2].xPpi, 300);
  // The view's position and size in report units survive the rasterising.
  EXPECT_EQ(QRect(strip.x, strip.y, strip.dx, strip.dy), QRect(50, 60, 1022, 518));

  const QImage page = pdf.render(72);
  // The rectangle spans both graphics: left and top come from the strip, the bottom from the trend
  // at 600 + 100. The right edge goes unchecked; the strip ends at 1072 units, 297.8 mm, just past
  // the 297 mm page.
  const QRect green = inked(page, qRgb(0, 255, 0));
  EXPECT_NEAR(green.left(), 50 * pointsPerUnit, 1.5);
  EXPECT_NEAR(green.top(), 60 * pointsPerUnit, 1.5);
  EXPECT_NEAR(green.bottom(), 700 * pointsPerUnit, 1.5);
}

TEST(TfrPDFExportFilter2, RichTextIsLaidOutInItsBox) {
  Export pdf;
  pdf.page();
  auto rich = box<TfrRichView>(100, 200, 400, 200);
  rich.RichText = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Conclusi\\'f3n: {\\b normal}\\par}";
  pdf.add(rich);
  pdf.finish();
  const auto words = pdfprobe::words(pdf.path);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].text, QString::fromUtf8("Conclusión:"));
  EXPECT_EQ(words[1].text, "normal");
  EXPECT_NEAR(words[0].xMin, 100 * pointsPerUnit, 0.5);
  // \fs24 is 12 points, and the first baseline lies 12 below the box top: 157.5 + 12 = 169.5.
  EXPECT_NEAR(words[0].yMax - 0.212 * 12, 200 * pointsPerUnit + 12, 0.5);
}

// A graphic view whose drawing fails.
class FailingGraphic : public TfrCustomGraphicView {
 public:
  // Gives back the same type, so that a copy of this view fails in drawing too.
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<FailingGraphic>(*this); }

 protected:
  void CustomDraw(QPainter&) override { throw ErgoError("sin datos"); }
};

TEST(TfrPDFExportFilter2, AFailedExportReachesTheCallerAndLeavesTheFileAsItWas) {
  testApplication();
  TempDir dir;
  const auto path = dir / "informe.pdf";
  {
    // The block closes the earlier file before the export starts, so its contents are on disk by
    // then.
    QFile old(pdfprobe::path(path));
    old.open(QIODevice::WriteOnly);
    old.write("anterior");
  }
  TfrReport report;
  auto& page = report.AddPage();
  auto& view = page.Add(std::make_unique<FailingGraphic>());
  view.dx = view.dy = 100;
  report.PrepareReport();
  // The failure comes from CustomDraw, in the middle of the export, and must arrive as the same
  // error type.
  EXPECT_THROW(TfrPDFExportFilter2::ExportToFile(report, path.string()), ErgoError);
  QFile old(pdfprobe::path(path));
  old.open(QIODevice::ReadOnly);
  // An export that emptied the target before drawing would fail here: the old bytes may be
  // replaced only when all has gone well.
  EXPECT_EQ(old.readAll(), "anterior");
}

TEST(TfrPDFExportFilter2, FailuresToWriteReachTheCallerWithTheFileName) {
  testApplication();
  TempDir dir;
  TfrReport report;
  const std::string missing = (dir / "no-such-folder" / "informe.pdf").string();
  try {
    // The report has no pages at all; the missing folder alone must cause the error. FAIL leaves
    // the test if none comes.
    TfrPDFExportFilter2::ExportToFile(report, missing);
    FAIL() << "no error";
  } catch (const ErgoError& error) {
    EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
  }

  // A stream that refuses the bytes.
  QFile readOnly(pdfprobe::path(dir / "solo-lectura.pdf"));
  // Opening for writing and closing creates the file, as it has to exist before it can be opened
  // for reading.
  readOnly.open(QIODevice::WriteOnly);
  readOnly.close();
  readOnly.open(QIODevice::ReadOnly);
  TfrPDFExportFilter2 filter(readOnly, "x");
  // Must not throw even though the file takes no bytes; the failure has to show at OnEndDoc.
  filter.OnBeginPage(2100, 2970);
  EXPECT_THROW(filter.OnEndDoc(), ErgoError);
}

}  // namespace
