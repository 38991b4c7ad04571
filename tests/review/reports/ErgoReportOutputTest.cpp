// The stress-test report as the reader gets it, read back from PDF files: the preview's
// drawing, the printout and the PDF export hold the whole conclusion above the page footer,
// whatever the bands above it hold, and every picture format reaches the PDF.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <functional>
#include <map>

#include "PdfProbe.h"
#include "ReportFixture.h"
#include "ReportFormat.h"
#include "ReportOutputs.h"
#include "ReportUnits.h"
#include "TFormErgoReport.h"
#include "TestApplication.h"
#include "TfrPDFExportFilter2.h"
#include "Translation.h"

namespace {

class ErgoReportOutputTest : public ReportFixture {
 protected:
  ErgoReportOutputTest() {
    testApplication();
    i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
    for (const char* option : {"printSTLevelGraphic", "printSTSlopeGraphic", "printAveragedBeats"})
      study->reportData->setOption(option, "false");
  }
  ~ErgoReportOutputTest() override { i18n::setLocaleFolder({}); }

  std::unique_ptr<TFormErgoReport> prepare() {
    auto form = std::make_unique<TFormErgoReport>();
    form->prepare(study);
    return form;
  }

  std::filesystem::path file(const char* name) const { return temp / name; }
};

// Words of a PDF whose text matches, with the top of the page footer ("Impreso:") of
// their page.
struct Found {
  QString text;
  int page;
  double bottom, footerTop;
};

std::vector<Found> wordsAboveFooter(const std::filesystem::path& pdf, const QRegularExpression& pattern) {
  const auto words = pdfprobe::words(pdf);
  std::map<int, double> footerTop;
  for (const auto& word : words)
    if (word.text == "Impreso:") footerTop[word.page] = word.yMin;
  std::vector<Found> found;
  for (const auto& word : words)
    if (pattern.match(word.text).hasMatch())
      found.push_back(
          {word.text, word.page, word.yMax, footerTop.count(word.page) ? footerTop[word.page] : 0});
  return found;
}

// 45 lines of conclusion: each line once, on the summary page and the pages after it,
// above the footer, in the preview, on paper and in the PDF.
TEST_F(ErgoReportOutputTest, LongConclusionContinuesOnFurtherPagesEverywhere) {
  study->properties["conclusion"] = numberedConclusion(45);
  const auto form = prepare();
  const TfrReport& report = *form->activeReport;

  const std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>> outputs = {
      {"preview", [&](const std::filesystem::path& path) { drawAsPreview(report, path); }},
      {"print", [&](const std::filesystem::path& path) { print(report, path); }},
      {"pdf",
       [&](const std::filesystem::path& path) {
         TfrPDFExportFilter2::ExportToFile(*form->activeReport, path.string());
       }},
  };
  for (const auto& [name, output] : outputs) {
    SCOPED_TRACE(name);
    const auto path = file((std::string(name) + ".pdf").c_str());
    output(path);
    const auto lines = wordsAboveFooter(path, QRegularExpression("^Renglon1\\d\\d$"));
    std::map<QString, int> count;
    for (const Found& line : lines) {
      ++count[line.text];
      EXPECT_LT(line.bottom, line.footerTop) << line.text.toStdString() << " on page " << line.page;
    }
    EXPECT_EQ(count.size(), 45u);
    for (const auto& [text, times] : count) EXPECT_EQ(times, 1) << text.toStdString();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().page, 1);
    EXPECT_GT(lines.back().page, 1);
  }
}

// A conclusion that continues is named on every further page (the page header of the pages
// after the summary: patient and study date) and signed once, under its last line, in both
// templates; a signature file that cannot be read warns once.
TEST_F(ErgoReportOutputTest, ContinuedConclusionIsNamedAndSignedOnceUnderItsLastLine) {
  study->properties["conclusion"] = numberedConclusion(45);
  study->properties["patient/name"] = "Ana";
  study->properties["patient/surname"] = "Lopez";
  study->studyDateTime = "20260315101500";
  const QString date = QString::fromStdString(reportformat::stampDate(study->studyDateTime));
  QImage signature(120, 40, QImage::Format_RGB32);
  signature.fill(Qt::darkBlue);
  ASSERT_TRUE(signature.save(QString::fromStdString(file("firma.png").string()), "PNG"));
  db->setConfigString("institution/printSign", "1");
  db->setConfigString("institution/sign", file("firma.png").string());
  for (const bool cm5 : {false, true}) {
    SCOPED_TRACE(cm5 ? "13 leads" : "12 leads");
    db->setConfigBool("show/CM5", cm5);
    const auto form = prepare();
    TfrPDFExportFilter2::ExportToFile(*form->activeReport, file("informe.pdf").string());
    const auto words = pdfprobe::words(file("informe.pdf"));
    std::map<int, QStringList> pageWords;
    for (const auto& word : words) pageWords[word.page] << word.text;
    const auto lines = wordsAboveFooter(file("informe.pdf"), QRegularExpression("^Renglon1\\d\\d$"));
    ASSERT_EQ(lines.size(), 45u);
    const int lastPage = lines.back().page;
    ASSERT_GT(lastPage, 1);
    EXPECT_FALSE(pageWords[1].contains("Estudio:"));
    for (int page = 2; page <= lastPage; ++page) {
      SCOPED_TRACE(page);
      for (const QString& word : {QString("Estudio:"), QString("Ana"), QString("Lopez"), date})
        EXPECT_TRUE(pageWords[page].contains(word)) << word.toStdString();
    }

    std::vector<int> signedPages;
    for (const auto& image : pdfprobe::images(file("informe.pdf")))
      if (image.width == 120 && image.height == 40) signedPages.push_back(image.page);
    EXPECT_EQ(signedPages, std::vector<int>{lastPage});
    // At 72 dpi a pixel is a point, as the words' boxes.
    const QImage page = pdfprobe::render(file("informe.pdf"), lastPage, 72, temp / "ultima");
    int signatureTop = page.height();
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        if (const QColor c = page.pixelColor(x, y); c.blue() > 100 && c.red() < 40 && c.green() < 40)
          signatureTop = std::min(signatureTop, y);
    EXPECT_GT(signatureTop, lines.back().bottom);
    EXPECT_LT(signatureTop, lines.back().footerTop);
  }

  db->setConfigString("institution/sign", file("falta.png").string());
  EXPECT_EQ(prepare()->warnings.size(), 1u);
}

// Listed risk factors stretch the band above the conclusion: every object of the summary
// page still ends above its footer, in both templates.
TEST_F(ErgoReportOutputTest, FramesStayAboveTheFooterWhateverTheRiskFactors) {
  for (const bool cm5 : {false, true}) {
    for (const int factors : {4, 6}) {
      SCOPED_TRACE(std::to_string(factors) + (cm5 ? " factors, 13 leads" : " factors, 12 leads"));
      db->setConfigBool("show/CM5", cm5);
      study->riskFactors.assign(factors, {"Tabaquismo", 0, "desde 1990"});
      const auto form = prepare();
      const auto& page = *form->activeReport->PreparedPages().front();
      int footerTop = page.Height;
      for (const auto& object : page.Objects)
        if (!object->Memo.empty() && object->Memo.front().find("Impreso:") != std::string::npos)
          footerTop = object->y;
      ASSERT_LT(footerTop, page.Height);
      bool conclusion = false;
      for (const auto& object : page.Objects) {
        if (object->y >= footerTop) continue;
        conclusion = conclusion || object->Name == "RichTextConclusion";
        EXPECT_LE(object->y + object->dy, footerTop) << object->Name;
      }
      EXPECT_TRUE(conclusion);
    }
  }
}

// A PNG signature reaches the PDF as an image of its own size.
TEST_F(ErgoReportOutputTest, PngSignatureReachesThePdf) {
  QImage signature(120, 40, QImage::Format_RGB32);
  signature.fill(Qt::darkBlue);
  ASSERT_TRUE(signature.save(QString::fromStdString(file("firma.png").string()), "PNG"));
  db->setConfigString("institution/printSign", "1");
  db->setConfigString("institution/sign", file("firma.png").string());
  const auto form = prepare();
  EXPECT_TRUE(form->warnings.empty());
  TfrPDFExportFilter2::ExportToFile(*form->activeReport, file("informe.pdf").string());
  const auto images = pdfprobe::images(file("informe.pdf"));
  EXPECT_TRUE(std::any_of(images.begin(), images.end(), [](const pdfprobe::Image& image) {
    return image.page == 1 && image.width == 120 && image.height == 40;
  }));
}

}  // namespace
