// A whole prepared report exported to PDF and read back as a reader sees it.
#include <gtest/gtest.h>

#include <algorithm>

#include "PdfProbe.h"
#include "SampleReport.h"
#include "TempDir.h"
#include "TestApplication.h"
#include "TfrPDFExportFilter2.h"
#include "TfrPageRenderer.h"

namespace {

struct Line {
  int page, y, x;
  std::string text;
};

// The memo lines of the prepared pages that run across the page, in reading order.
std::vector<Line> memoLines(const TfrReport& report) {
  std::vector<Line> lines;
  for (std::size_t p = 0; p < report.PreparedPages().size(); ++p)
    for (const auto& object : report.PreparedPages()[p]->Objects)
      if (const auto* memo = dynamic_cast<const TfrMemoView*>(object.get()); memo && !memo->Rotated)
        for (const auto& line : memo->Lines)
          lines.push_back({static_cast<int>(p), memo->y + line.y, memo->x + line.x, line.Text});
  std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    return std::tie(a.page, a.y, a.x) < std::tie(b.page, b.y, b.x);
  });
  return lines;
}

// Mean difference of grey level (0-255) between two page images in blocks of 8 pixels,
// which evens out anti-aliasing and rasterising at other resolutions.
double blockDifference(const QImage& a, const QImage& b) {
  const QSize size(std::min(a.width(), b.width()) / 8, std::min(a.height(), b.height()) / 8);
  const QImage x = a.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage y = b.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  double sum = 0;
  for (int j = 0; j < size.height(); ++j)
    for (int i = 0; i < size.width(); ++i) sum += std::abs(qGray(x.pixel(i, j)) - qGray(y.pixel(i, j)));
  return sum / (size.width() * size.height());
}

class ReportDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    report = sample::document();
    TfrPDFExportFilter2::ExportToFile(*report, file.string());
  }
  TempDir dir;
  std::filesystem::path file = dir / "informe.pdf";
  std::unique_ptr<TfrReport> report;
};

TEST_F(ReportDocument, PagesTitleAndCreatorAsPrepared) {
  ASSERT_EQ(report->PreparedPages().size(), 2u);
  const auto info = pdfprobe::info(file);
  EXPECT_EQ(info.at("Pages"), "2");
  EXPECT_EQ(info.at("Page 1 size"), "595 x 842 pts (A4)");
  EXPECT_EQ(info.at("Page 2 size"), "842 x 595 pts (A4)");
  EXPECT_EQ(info.at("Title"), QString::fromUtf8("Prueba de esfuerzo – Pérez García"));
  EXPECT_EQ(info.at("Creator"), "FastReport to PDF export filter");
}

TEST_F(ReportDocument, EveryMemoLineAndTheConclusionReadInOrder) {
  const QString layout = pdfprobe::text(file);
  const auto lines = memoLines(*report);
  ASSERT_EQ(lines.size(), 10u);
  qsizetype at = 0;
  for (const auto& line : lines) {
    const qsizetype found = layout.indexOf(QString::fromStdString(line.text), at);
    EXPECT_GE(found, 0) << line.text;
    if (found >= 0) at = found;
  }
  EXPECT_TRUE(layout.contains(QString::fromUtf8("Página 1")));
  EXPECT_TRUE(layout.contains(sample::rotatedText));
  const QString reading = pdfprobe::text(file, false).simplified();
  EXPECT_TRUE(reading.contains(QString::fromUtf8(sample::conclusionText))) << reading.toStdString();
  EXPECT_LT(reading.indexOf("Conclusiones"), reading.indexOf(QString::fromUtf8("Prueba ergométrica")));
}

TEST_F(ReportDocument, OneImagePerPictureAndGraphicViewTheViewsAt300Ppi) {
  const auto images = pdfprobe::images(file);
  ASSERT_EQ(images.size(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(images[i].page, 1);
  for (int i = 3; i < 5; ++i) {
    EXPECT_EQ(images[i].page, 2);
    EXPECT_EQ(images[i].xPpi, 300);
    EXPECT_EQ(images[i].yPpi, 300);
    EXPECT_EQ(images[i].color, "rgb");
  }
}

TEST_F(ReportDocument, PagesLookLikeThePreview) {
  for (int page = 1; page <= 2; ++page) {
    // The graphic views draw their lines and grids in device pixels: the preview drawn
    // at the 300 dpi of the export, then brought to the page's 72 dpi.
    const QImage fine = TfrPageRenderer::Render(*report->PreparedPages()[page - 1], 288);
    const QImage preview = fine.scaled(fine.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage pdf = pdfprobe::render(file, page, 72, dir / "page");
    ASSERT_FALSE(pdf.isNull());
    EXPECT_NEAR(pdf.width(), preview.width(), 1);
    EXPECT_NEAR(pdf.height(), preview.height(), 1);
    EXPECT_LT(blockDifference(preview, pdf), 3.0) << "page " << page;
    // A blank page is far from either.
    QImage blank(pdf.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_GT(blockDifference(blank, pdf), 4 * blockDifference(preview, pdf)) << "page " << page;
  }
}

}  // namespace
