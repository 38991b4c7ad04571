// Printing prepared pages: each page in its own orientation on the printer's paper, whole
// on a queue that refuses margins below its smallest, the pages a smaller paper would cut
// named before anything prints, the printer's page ranges, and a print that does not go out.
#include <gmock/gmock.h>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include <TempDir.h>

#include "CatalogueTranslator.h"
#include "ReportFixture.h"
#include "ReportPrintDialog.h"
#include "ReportUnits.h"
#include "TfrPrintJob.h"
#include "Translation.h"

using ::testing::ContainsRegex;
using ::testing::HasSubstr;

namespace {

// A program view stand-in: fills its pixel rectangle and remembers how it was drawn.
class FilledView : public TfrView {
 public:
  FilledView(int left, int top, int width, int height) {
    Typ = gtAddIn;
    x = left;
    y = top;
    dx = width;
    dy = height;
  }
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<FilledView>(*this); }
  void Draw(QPainter& canvas) override {
    BeginDraw(canvas);
    CalcGaps();
    drawnScale = ScaleX;
    drawnPrinting = IsPrinting;
    canvas.fillRect(QRect(x, y, dx, dy), Qt::black);
    RestoreCoord();
  }
  double drawnScale = 0;
  bool drawnPrinting = false;
};

// A print queue as CUPS gives it: it feeds only its papers and refuses margins below its
// smallest (which its page layout states); it writes what it prints to a PDF file.
class QueuePrinter : public QPrinter {
 public:
  QueuePrinter(const std::filesystem::path& file, QList<QPageSize> papers, double smallestMargin)
      : QPrinter(QPrinter::HighResolution),
        papers(std::move(papers)),
        smallest(smallestMargin, smallestMargin, smallestMargin, smallestMargin) {
    setOutputFormat(QPrinter::PdfFormat);
    setOutputFileName(QString::fromStdString(file.string()));
    keep(QPageLayout(this->papers.front(), QPageLayout::Portrait, smallest, QPageLayout::Millimeter));
  }

  bool setPageLayout(const QPageLayout& layout) override {
    return feeds(layout.pageSize()) && allowed(layout.margins(QPageLayout::Millimeter)) && keep(layout);
  }
  bool setPageSize(const QPageSize& size) override {
    QPageLayout layout = pageLayout();
    layout.setPageSize(size);
    return feeds(size) && keep(layout);
  }
  bool setPageOrientation(QPageLayout::Orientation orientation) override {
    QPageLayout layout = pageLayout();
    layout.setOrientation(orientation);
    return keep(layout);
  }
  bool setPageMargins(const QMarginsF& margins, QPageLayout::Unit units) override {
    if (units != QPageLayout::Millimeter || !allowed(margins)) return false;
    QPageLayout layout = pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    layout.setMargins(margins);
    return keep(layout);
  }

 private:
  bool feeds(const QPageSize& size) const {
    return std::any_of(papers.begin(), papers.end(),
                       [&](const QPageSize& paper) { return paper.isEquivalentTo(size); });
  }
  bool allowed(const QMarginsF& margins) const {
    return margins.left() >= smallest.left() - 1e-6 && margins.top() >= smallest.top() - 1e-6 &&
           margins.right() >= smallest.right() - 1e-6 && margins.bottom() >= smallest.bottom() - 1e-6;
  }
  bool keep(QPageLayout layout) {
    layout.setUnits(QPageLayout::Millimeter);
    layout.setMinimumMargins(smallest);
    return QPrinter::setPageLayout(layout);
  }

  QList<QPageSize> papers;
  QMarginsF smallest;
};

std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  return output;
}

// A page of the PDF at one pixel per millimetre.
QImage pageImage(const std::filesystem::path& pdf, int page) {
  const auto png = pdf.parent_path() / ("page-" + std::to_string(page));
  run("pdftoppm -png -r 25.4 -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
      pdf.string() + "' '" + png.string() + "'");
  return QImage(QString::fromStdString(png.string() + ".png"));
}

bool inkInColumn(const QImage& image, int x) {
  for (int y = 0; y < image.height(); ++y)
    if (qGray(image.pixel(x, y)) < 128) return true;
  return false;
}

constexpr int fiveMm = 18;  // report units

class PrintJobTest : public ::testing::Test {
 protected:
  // A landscape A4 page filled up to 5 mm from its right edge and a portrait one filled up
  // to 5 mm from its bottom edge.
  void SetUp() override {
    testApplication();
    auto& landscape = report.AddPage(2100, 2970, poLandscape);
    addMemo(landscape, nullptr, 40, 40, 300, 30, {"Informe"});
    landscape.Add(std::make_unique<FilledView>(landscape.Width() - fiveMm - 72, 100, 72, 72));
    auto& portrait = report.AddPage();
    portrait.Add(std::make_unique<FilledView>(100, portrait.Height() - fiveMm - 72, 100, 72));
    report.PrepareReport();
  }

  TfrReport report;
  TempDir dir;
};

TEST_F(PrintJobTest, EveryPageInItsOwnOrientationAndWholeWithOrWithoutAnUnprintableMargin) {
  const QList<QPageSize> a4AndLetter = {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)};
  for (const double margin : {0.0, 4.2}) {
    SCOPED_TRACE(margin);
    const auto path = dir / ("margin-" + std::to_string(margin) + ".pdf");
    QueuePrinter printer(path, a4AndLetter, margin);
    TfrPrintJob job(report, printer);
    job.proposePaper();
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_TRUE(job.cutPages().empty());
    ASSERT_TRUE(job.print());
    const auto& drawn = static_cast<const FilledView&>(*report.PreparedPages()[1]->Objects.back());
    EXPECT_TRUE(drawn.drawnPrinting);
    EXPECT_NEAR(drawn.drawnScale, report_units::pixelsPerUnit(printer.resolution()), 1e-9);

    const std::string info = run("pdfinfo -f 1 -l 2 '" + path.string() + "'");
    EXPECT_THAT(info, HasSubstr("Pages:           2"));
    EXPECT_THAT(info, ContainsRegex("Page +1 size: +842 x 595 pts"));
    EXPECT_THAT(info, ContainsRegex("Page +2 size: +595 x 842 pts"));
    const QImage landscape = pageImage(path, 1);
    ASSERT_NEAR(landscape.width(), 297, 1);
    ASSERT_NEAR(landscape.height(), 210, 1);
    EXPECT_TRUE(inkInColumn(landscape, 290));
    EXPECT_FALSE(inkInColumn(landscape, 293));
  }
}

TEST_F(PrintJobTest, ALetterOnlyPrinterKeepsItsPaperAndNamesThePagesItWouldCut) {
  const auto path = dir / "letter.pdf";
  QueuePrinter printer(path, {QPageSize(QPageSize::Letter)}, 4.2);
  TfrPrintJob job(report, printer);
  job.proposePaper();
  EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
  // Letter is 279.4 mm by 215.9 mm: the ink reaching 292 mm across the landscape page and
  // down the portrait one passes its printable 275.2 mm by about 16.7 mm (measured to a
  // fifth of a millimetre).
  const std::vector<TfrPrintJob::Cut> cuts = job.cutPages();
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_EQ(cuts[0].page, 1);
  EXPECT_EQ(cuts[1].page, 2);
  for (const auto& cut : cuts) EXPECT_NEAR(cut.mm, 16.7, 0.25);
  // Consecutive pages cut alike are named together.
  const auto mm = [](double value) { return QLocale().toString(value, 'f', 1).toStdString(); };
  EXPECT_EQ(job.cutText({{1, 16.74}, {2, 16.66}, {3, 16.7}, {5, 4.0}, {6, 16.7}}),
            "En papel " + printer.pageLayout().pageSize().name().toStdString() +
                " estas páginas no se imprimen enteras a su escala: páginas 1 a 3 (" + mm(16.7) +
                " mm), página 5 (" + mm(4.0) + " mm), página 6 (" + mm(16.7) + " mm).");
}

TEST_F(PrintJobTest, OnlyThePagesOfThePrintersRangesPrint) {
  const auto path = dir / "second.pdf";
  QueuePrinter printer(path, {QPageSize(QPageSize::A4)}, 0);
  printer.setPrintRange(QPrinter::PageRange);
  printer.setPageRanges(QPageRanges::fromString(QStringLiteral("2")));
  TfrPrintJob job(report, printer);
  ASSERT_TRUE(job.print());
  EXPECT_THAT(run("pdfinfo '" + path.string() + "'"), ContainsRegex("Pages: +1\n"));
  EXPECT_THAT(run("pdfinfo '" + path.string() + "'"), ContainsRegex("Page size: +595 x 842 pts"));
}

TEST_F(PrintJobTest, APrintThatDoesNotGoOutIsToldWithItsTarget) {
  QPrinter unwritable(QPrinter::HighResolution);
  unwritable.setOutputFormat(QPrinter::PdfFormat);
  unwritable.setOutputFileName(QString::fromStdString((dir / "missing" / "report.pdf").string()));
  TfrPrintJob toFile(report, unwritable);
  EXPECT_FALSE(toFile.print());
  EXPECT_EQ(toFile.failureText(),
            "No se pudo imprimir en " + (dir / "missing" / "report.pdf").string() + ".");

  QPrinter none(QPrinter::HighResolution);
  none.setOutputFormat(QPrinter::PdfFormat);
  TfrPrintJob nowhere(report, none);
  EXPECT_FALSE(nowhere.print());
  EXPECT_EQ(nowhere.failureText(), "No hay ninguna impresora configurada.");
}

// The dialog's "Pages" field takes page lists; a text naming no page is refused in the
// user's language and the dialog stays.
TEST_F(PrintJobTest, ThePrintDialogTakesThePagesTyped) {
  QPrinter printer(QPrinter::HighResolution);
  ReportPrintDialog dialog(&printer, nullptr);
  dialog.setMinMax(1, 12);
  auto* pages = dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
  auto* typed = dialog.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
  ASSERT_TRUE(pages && typed);
  pages->setChecked(true);
  const struct {
    const char* text;
    const char* ranges;
  } lists[] = {{"7,9", "7,9"}, {"7-9", "7-9"}, {" 3 ", "3"}, {"1-2,5", "1-2,5"}};
  for (const auto& list : lists) {
    dialog.setResult(QDialog::Rejected);
    typed->setText(list.text);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << list.text;
    EXPECT_EQ(printer.pageRanges().toString(), list.ranges);
  }

  QString refusal;
  QTimer::singleShot(0, [&refusal] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      refusal = box->text();
      box->accept();
    }
  });
  dialog.setResult(QDialog::Rejected);
  typed->setText("7;9");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(refusal,
            "\"7;9\" no indica páginas. Separe las páginas con comas y los rangos con un guion, "
            "por ejemplo 1-3,7,9.");
}

// Qt's own texts come from Qt's catalogue in the user's language ("Pages from"); those its
// Spanish and Italian catalogues lack ("Pages", the duplex box) from the program's.
TEST_F(PrintJobTest, ThePrintDialogSpeaksTheUsersLanguage) {
  i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
  CatalogueTranslator::install();
  const struct {
    const char* language;
    const char* pages;
    const char* duplex;
    const char* longSide;
  } languages[] = {{"es", "Páginas", "Impresión a doble cara", "Encuadernación por el lado largo"},
                   {"it", "Pagine", "Stampa fronte/retro", "Rilegatura sul lato lungo"},
                   {"en", "Pages", "Double Sided Printing", "Long side binding"}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.language);
    const i18n::LanguageSwitch speaking(language.language, "default");
    QPrinter printer(QPrinter::HighResolution);
    ReportPrintDialog dialog(&printer, nullptr);
    EXPECT_EQ(dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"))->text(),
              QString::fromUtf8(language.pages));
    EXPECT_EQ(dialog.findChild<QGroupBox*>(QStringLiteral("duplex"))->title(),
              QString::fromUtf8(language.duplex));
    EXPECT_EQ(dialog.findChild<QRadioButton*>(QStringLiteral("duplexLong"))->text(),
              QString::fromUtf8(language.longSide));
    const QString pagesFrom = dialog.findChild<QRadioButton*>(QStringLiteral("printRange"))->text();
    EXPECT_EQ(pagesFrom == QStringLiteral("Pages from"), std::string(language.language) == "en")
        << pagesFrom.toStdString();
  }
  i18n::setLocaleFolder({});
}

}  // namespace
