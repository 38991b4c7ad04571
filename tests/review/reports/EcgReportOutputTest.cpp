// The resting-ECG report as the reader gets it, read back from PDF files: the preview's
// drawing, the printout and the PDF export hold a long conclusion whole, each line within a
// text box of its page, the card's part within its box, and the signature once, under the
// last line.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <functional>
#include <map>

#include "PdfProbe.h"
#include "ReportFixture.h"
#include "ReportOutputs.h"
#include "ReportUnits.h"
#include "TFormEcgReport.h"
#include "TestApplication.h"
#include "TfrPDFExportFilter2.h"
#include "TfrRichView.h"
#include "Translation.h"

namespace {

constexpr int conclusionLines = 45;
const QColor signatureColour(0x12, 0xC4, 0x7A);

class EcgReportOutputTest : public ReportFixture {
 protected:
  EcgReportOutputTest() {
    testApplication();
    i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
    study->protocol->setType(2);
    study->properties["patient/surname"] = "Pérez";
    study->properties["conclusion"] = numberedConclusion(conclusionLines);
    QImage signature(120, 40, QImage::Format_RGB32);
    signature.fill(signatureColour);
    signature.save(QString::fromStdString(file("firma.png").string()), "PNG");
    db->setConfigString("institution/printSign", "1");
    db->setConfigString("institution/sign", file("firma.png").string());
  }
  ~EcgReportOutputTest() override { i18n::setLocaleFolder({}); }

  std::filesystem::path file(const std::string& name) const { return temp / name; }
};

// The boxes of a prepared page's rich texts, in points.
std::vector<QRectF> textBoxes(const TfrPreparedPage& page) {
  std::vector<QRectF> boxes;
  for (const auto& object : page.Objects)
    if (dynamic_cast<const TfrRichView*>(object.get()))
      boxes.emplace_back(object->x * report_units::pointsPerUnit, object->y * report_units::pointsPerUnit,
                         object->dx * report_units::pointsPerUnit, object->dy * report_units::pointsPerUnit);
  return boxes;
}

bool inside(const pdfprobe::Word& word, const std::vector<QRectF>& boxes) {
  return std::any_of(boxes.begin(), boxes.end(), [&](const QRectF& box) {
    return box.adjusted(-1, -1, 1, 1)
        .contains(QRectF(QPointF(word.xMin, word.yMin), QPointF(word.xMax, word.yMax)));
  });
}

// The report written as the reader gets it: drawn as the preview draws it, printed, and exported.
std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>> everyOutput(
    TfrReport& report) {
  return {{"preview", [&report](const std::filesystem::path& path) { drawAsPreview(report, path); }},
          {"print", [&report](const std::filesystem::path& path) { print(report, path); }},
          {"pdf", [&report](const std::filesystem::path& path) {
             TfrPDFExportFilter2::ExportToFile(report, path.string());
           }}};
}

// The top of the signature on a rendered page, in points; none: negative.
double signatureTop(const QImage& page, int dpi) {
  const auto near = [](int a, int b) { return std::abs(a - b) < 12; };
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (const QColor c = page.pixelColor(x, y); near(c.red(), signatureColour.red()) &&
                                                  near(c.green(), signatureColour.green()) &&
                                                  near(c.blue(), signatureColour.blue()))
        return y * 72.0 / dpi;
  return -1;
}

// 45 lines of conclusion with the card and a signature: every line once on the landscape
// pages, within a text box; the pages after page 1 name the patient and the continued
// conclusion; the card's text stays in its box and ends with the note; the signature prints
// once, under the last line; preview, print and PDF have the same pages.
TEST_F(EcgReportOutputTest, LongConclusionContinuesOnNamedPagesSignedOnce) {
  TFormEcgReport form;
  form.setStudy(study);
  form.prepare();
  const auto& pages = form.report.PreparedPages();
  ASSERT_GE(pages.size(), 2u);
  const int cardPage = static_cast<int>(pages.size());  // from 1, the last

  const auto outputs = everyOutput(form.report);
  std::map<std::string, int> firstPages;
  for (const auto& [name, output] : outputs) {
    SCOPED_TRACE(name);
    const auto path = file(std::string(name) + ".pdf");
    output(path);
    EXPECT_EQ(pdfprobe::info(path)["Pages"].toInt(), cardPage);
    const QRegularExpression line("^Renglon1\\d\\d$");
    std::map<std::string, int> pageOf;
    pdfprobe::Word last{};
    std::vector<pdfprobe::Word> card;
    for (const auto& word : pdfprobe::words(path)) {
      const bool conclusion = line.match(word.text).hasMatch();
      if (word.page == cardPage) {
        const bool boxed = inside(word, textBoxes(*pages[cardPage - 1]));
        EXPECT_TRUE(boxed || !conclusion) << word.text.toStdString() << " on the card";
        if (boxed) card.push_back(word);
        continue;
      }
      if (!conclusion) continue;
      EXPECT_EQ(pageOf.count(word.text.toStdString()), 0u) << word.text.toStdString();
      pageOf[word.text.toStdString()] = word.page;
      EXPECT_TRUE(inside(word, textBoxes(*pages[word.page - 1])))
          << word.text.toStdString() << " on page " << word.page;
      last = word;
    }
    EXPECT_EQ(pageOf.size(), static_cast<size_t>(conclusionLines));
    EXPECT_EQ(last.text.toStdString(), "Renglon145");
    if (firstPages.empty()) firstPages = pageOf;
    EXPECT_EQ(pageOf, firstPages);

    const QStringList texts = pdfprobe::text(path, false).split('\f');
    for (int page = 2; page < cardPage; ++page) {
      for (const char* named : {"Paciente: José Pérez", "Fecha del estudio", "N° historia clínica",
                                "Conclusiones (continuación)"})
        EXPECT_TRUE(texts[page - 1].contains(QString::fromUtf8(named))) << named << " on page " << page;
    }
    ASSERT_FALSE(card.empty());
    EXPECT_TRUE(card.front().text.startsWith("Renglon101"));
    EXPECT_EQ(card.back().text.toStdString(), "informe.");

    int signatures = 0;
    for (int page = 1; page <= cardPage; ++page) {
      constexpr int dpi = 36;
      const double top = signatureTop(pdfprobe::render(path, page, dpi, file("page")), dpi);
      if (top < 0) continue;
      ++signatures;
      EXPECT_EQ(page, last.page);
      EXPECT_GT(top, last.yMax);
    }
    EXPECT_EQ(signatures, 1);
  }
}

// A continued page fills its text box before the next page starts: on every landscape page
// that another follows, the last line ends within a line and a half of the box's bottom, in
// the PDF as in the preview (which sets its lines up to 4 points higher). The 45 lines with
// the signature take page 1 and one continued page; of 53, only the last line goes on with
// the signature to a page of its own.
TEST_F(EcgReportOutputTest, ContinuedPagesFillTheirHeight) {
  const auto lastLines = [&](int count,
                             const std::function<void(TfrReport&, const std::filesystem::path&)>& output) {
    study->properties["conclusion"] = numberedConclusion(count);
    TFormEcgReport form;
    form.setStudy(study);
    form.prepare();
    const auto path = file("long.pdf");
    output(form.report, path);
    // The landscape pages' last lines (the card is the last page).
    const int card = static_cast<int>(form.report.PreparedPages().size());
    const QRegularExpression line("^Renglon\\d\\d\\d$");
    std::map<int, pdfprobe::Word> last;
    for (const auto& word : pdfprobe::words(path))
      if (word.page < card && line.match(word.text).hasMatch() && word.yMax >= last[word.page].yMax)
        last[word.page] = word;
    std::vector<std::pair<pdfprobe::Word, QRectF>> pages;
    for (const auto& [page, word] : last)
      pages.emplace_back(word, textBoxes(*form.report.PreparedPages()[page - 1]).front());
    return pages;
  };
  const auto pdf = [](TfrReport& report, const std::filesystem::path& path) {
    TfrPDFExportFilter2::ExportToFile(report, path.string());
  };
  EXPECT_EQ(lastLines(45, pdf).size(), 2u);
  const auto ending = lastLines(53, pdf);
  ASSERT_EQ(ending.size(), 3u);
  EXPECT_EQ(ending[1].first.text.toStdString(), "Renglon152");
  EXPECT_EQ(ending[2].first.text.toStdString(), "Renglon153");

  const std::vector<std::pair<const char*, std::function<void(TfrReport&, const std::filesystem::path&)>>>
      outputs = {{"preview", drawAsPreview}, {"pdf", pdf}};
  for (const auto& [name, output] : outputs) {
    SCOPED_TRACE(name);
    const auto pages = lastLines(160, output);
    ASSERT_EQ(pages.size(), 5u);
    for (std::size_t page = 0; page + 1 < pages.size(); ++page) {
      SCOPED_TRACE(page);
      const auto& [word, box] = pages[page];
      EXPECT_LE(word.yMax, box.bottom() + 1);
      EXPECT_LT(box.bottom() - word.yMax, 15.0);
    }
  }
}

// The grey band that marks the main strip's span on the rhythm strip (drawn before the
// strip) shows in the preview, the print and the PDF export: most of its area is its grey.
TEST_F(EcgReportOutputTest, TheRhythmStripsGreyBandShowsInEveryOutput) {
  TFormEcgReport form;
  form.setStudy(study);
  form.prepare();
  const TfrView* band = nullptr;
  for (const auto& object : form.report.PreparedPages().front()->Objects)
    if (object->Name == "Shape1") band = object.get();
  ASSERT_NE(band, nullptr);
  constexpr int dpi = 72;
  const double pixelsPerUnit = report_units::pixelsPerUnit(dpi);
  const QRect area = QRectF(band->x * pixelsPerUnit, band->y * pixelsPerUnit, band->dx * pixelsPerUnit,
                            band->dy * pixelsPerUnit)
                         .toRect()
                         .adjusted(2, 2, -2, -2);
  const auto outputs = everyOutput(form.report);
  for (const auto& [name, output] : outputs) {
    SCOPED_TRACE(name);
    const auto path = file(std::string(name) + ".pdf");
    output(path);
    const QImage page = pdfprobe::render(path, 1, dpi, file("band"));
    int grey = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (const QColor c = page.pixelColor(x, y);
            std::abs(c.red() - 0xE0) < 8 && std::abs(c.green() - 0xE0) < 8 && std::abs(c.blue() - 0xE0) < 8)
          ++grey;
    EXPECT_GT(grey, area.width() * area.height() / 2) << grey << " of " << area.width() * area.height();
  }
}

}  // namespace
