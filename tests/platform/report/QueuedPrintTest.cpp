// Printing through a print queue: the pages typed in the print dialog are the pages the
// queue prints, with the printer's paper and copies; a queue that refuses the job or
// gives it up later is told with its name, a paused one as holding it; and the test runner
// reaches no real queue.
#include <gmock/gmock.h>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QTest>

#include <FakePrintQueue.h>
#include <TempDir.h>
#include <cups/cups.h>
#include <cstdlib>
#include <fstream>

#include "CupsPrintQueue.h"
#include "ReportFixture.h"
#include "ReportPrintDialog.h"
#include "TfrPrintJob.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Key;
using ::testing::Not;
using ::testing::Pair;

namespace {

constexpr auto cupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Keeps the options Qt's print dialog chooses for a CUPS queue, as Qt's CUPS engine does,
// over a PDF engine: a printer of a queue on a machine without CUPS.
class CupsOptionsEngine : public QPrintEngine {
 public:
  explicit CupsOptionsEngine(QPrintEngine& pdf) : pdf(pdf) {}
  void setProperty(PrintEnginePropertyKey key, const QVariant& value) override {
    if (key == cupsOptionsKey)
      options = value;
    else
      pdf.setProperty(key, value);
  }
  QVariant property(PrintEnginePropertyKey key) const override {
    return key == cupsOptionsKey ? options : pdf.property(key);
  }
  bool newPage() override { return pdf.newPage(); }
  bool abort() override { return pdf.abort(); }
  int metric(QPaintDevice::PaintDeviceMetric metric) const override { return pdf.metric(metric); }
  QPrinter::PrinterState printerState() const override { return pdf.printerState(); }

 private:
  QPrintEngine& pdf;
  QVariant options;
};

class QueuePrinter : public QPrinter {
 public:
  QueuePrinter() : QPrinter(QPrinter::HighResolution), pdf(QPrinter::HighResolution) {
    pdf.setOutputFormat(QPrinter::PdfFormat);
    setEngines(new CupsOptionsEngine(*pdf.printEngine()), pdf.paintEngine());
  }

 private:
  QPrinter pdf;
};

// The numbers of a PDF's pages read from their black squares (none: 0).
std::vector<int> squareNumbers(const std::filesystem::path& pdf) {
  std::vector<int> numbers;
  for (int page = 1; page <= FakePrintQueue::pageCount(pdf); ++page) {
    const auto png = pdf.parent_path() / "square";
    std::system(("pdftoppm -png -gray -r 25.4 -singlefile -f " + std::to_string(page) + " -l " +
                 std::to_string(page) + " '" + pdf.string() + "' '" + png.string() + "'")
                    .c_str());
    const QImage image(QString::fromStdString(png.string() + ".png"));
    int number = 0;
    for (int x = 0; x < image.width() && number == 0; ++x)
      if (qGray(image.pixel(x, 62)) < 100) number = (x + 5) / 10;
    numbers.push_back(number);
  }
  return numbers;
}

// The pages typed in the dialog's "Pages" field, accepted.
void choosePages(QPrinter& printer, int pageCount, const char* pages) {
  ReportPrintDialog dialog(&printer, nullptr);
  dialog.setMinMax(1, pageCount);
  dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"))->setChecked(true);
  dialog.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"))->setText(QString::fromLatin1(pages));
  dialog.accept();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
}

class QueuedPrintTest : public ::testing::Test {
 protected:
  // Twelve A4 pages, each naming itself in words and with a black square 10 mm times its
  // number from the left edge, 60 mm from the top.
  void SetUp() override {
    testApplication();
    for (int number = 1; number <= pageCount; ++number) {
      TfrPage& page = report.AddPage();
      addMemo(page, nullptr, 40, 40, 300, 30, {"Hoja " + std::to_string(number)});
      addMemo(page, nullptr, 36 * number, 216, 18, 18, {}).FillColor = Qt::black;
    }
    report.PrepareReport();
  }

  static constexpr int pageCount = 12;
  TfrReport report;
};

// "7,9" sent 7 and 9 with page-ranges 7,9, which cut the two-page job to nothing; "1-2,5"
// printed pages 1 and 2 of 1, 2 and 5.
TEST_F(QueuedPrintTest, ThePagesTypedAreThePagesTheQueuePrints) {
  const struct {
    const char* typed;
    std::vector<std::string> printed;
  } cases[] = {{"7,9", {"Hoja 7", "Hoja 9"}}, {"1-2,5", {"Hoja 1", "Hoja 2", "Hoja 5"}}, {"12", {"Hoja 12"}}};
  for (const auto& chosen : cases) {
    SCOPED_TRACE(chosen.typed);
    QueuePrinter printer;
    auto queue = std::make_shared<FakePrintQueue>("Consulta");
    TfrPrintJob job(report, printer, queue);
    job.proposePaper();
    choosePages(printer, pageCount, chosen.typed);
    printer.setCopyCount(2);
    ASSERT_TRUE(job.print()) << job.failureText();
    EXPECT_EQ(job.waitForEnd(0), PrintQueue::JobState::printed) << job.failureText();
    EXPECT_THAT(queue->printed, ElementsAreArray(chosen.printed));
    // The printer's paper and copies, and the dialog's other queue options.
    EXPECT_THAT(queue->options, Contains(Pair("media", "A4")));
    EXPECT_THAT(queue->options, Contains(Pair("copies", "2")));
    EXPECT_THAT(queue->options, Contains(Pair("number-up", "1")));
    EXPECT_THAT(queue->options, Not(Contains(Key("page-ranges"))));
  }
}

// The report view and the live window tell the message; the queue's words follow it on a
// labelled line.
TEST_F(QueuedPrintTest, AQueueThatRefusesOrGivesUpTheJobIsToldWithItsName) {
  QueuePrinter printer;
  auto queue = std::make_shared<FakePrintQueue>("Consulta");
  queue->accepting = false;
  TfrPrintJob refused(report, printer, queue);
  EXPECT_FALSE(refused.print());
  EXPECT_EQ(refused.failureText(),
            "No se pudo imprimir en Consulta.\nMotivo dado por la cola: Destination \"Consulta\" is not "
            "accepting jobs.");

  queue->accepting = true;
  queue->givesUpJobs = true;
  TfrPrintJob givenUp(report, printer, queue);
  ASSERT_TRUE(givenUp.print());
  QObject owner;
  std::vector<std::string> told;
  givenUp.follow(&owner, [&](const std::string& text) { told.push_back(text); });
  EXPECT_TRUE(told.empty()) << "nothing is asked before the window runs on";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }, 5000));
  QTest::qWait(1200);
  EXPECT_THAT(told, ElementsAre("No se pudo imprimir en Consulta.\nMotivo dado por la cola: Filter failed"));
  EXPECT_EQ(givenUp.waitForEnd(0), PrintQueue::JobState::failed);
}

// The runner points CUPS_SERVER at a socket where nothing listens: a job that strays to the
// system's queues is refused instead of printed.
TEST(TestRunner, ReachesNoPrintQueue) {
  testApplication();
  const char* server = std::getenv("CUPS_SERVER");
  ASSERT_NE(server, nullptr);
  EXPECT_FALSE(std::filesystem::exists(server)) << server;
  EXPECT_TRUE(QPrinterInfo::availablePrinterNames().isEmpty());
  TempDir dir;
  std::ofstream(dir / "job.pdf") << "%PDF-1.4\n";
  EXPECT_EQ(CupsPrintQueue("Consulta").submit((dir / "job.pdf").string(), "Informe", {}).job, 0);
}

// The opt-in tests below print through real CUPS queues: ONDRELIX_TEST_CUPS_SERVER names the
// scheduler when it is not the default one.
void useTestCupsServer() {
  if (const char* server = std::getenv("ONDRELIX_TEST_CUPS_SERVER"))
    qputenv("CUPS_SERVER", server);
  else
    qunsetenv("CUPS_SERVER");
  cupsSetServer(nullptr);
}

// Opt-in, through a CUPS queue with cups-pdf: ONDRELIX_TEST_CUPS_QUEUE names the queue and
// ONDRELIX_TEST_CUPS_PDF_DIR the folder cups-pdf writes into; ONDRELIX_TEST_CUPS_REJECTING a
// queue that does not accept jobs (cupsreject).
TEST_F(QueuedPrintTest, ThePagesTypedPrintThroughARealCupsQueue) {
  const char* queue = std::getenv("ONDRELIX_TEST_CUPS_QUEUE");
  const char* folder = std::getenv("ONDRELIX_TEST_CUPS_PDF_DIR");
  if (!queue || !folder)
    GTEST_SKIP() << "no CUPS queue given (ONDRELIX_TEST_CUPS_QUEUE, ONDRELIX_TEST_CUPS_PDF_DIR)";
  useTestCupsServer();
  // cups-pdf names its files after the job's title: a new job may write over an older file.
  const auto newest = [&] {
    std::pair found(std::filesystem::file_time_type::min(), std::filesystem::path());
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      found = std::max(found, std::pair(entry.last_write_time(), entry.path()));
    return found;
  };
  TempDir dir;
  const struct {
    const char* typed;
    std::vector<int> printed;
  } cases[] = {{"7,9", {7, 9}}, {"1-2,5", {1, 2, 5}}};
  for (const auto& chosen : cases) {
    SCOPED_TRACE(chosen.typed);
    const auto before = newest();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromLatin1(queue));
    ASSERT_EQ(printer.printerName().toStdString(), queue);
    TfrPrintJob job(report, printer);
    job.proposePaper();
    choosePages(printer, pageCount, chosen.typed);
    ASSERT_TRUE(job.print()) << job.failureText();
    ASSERT_EQ(job.waitForEnd(60), PrintQueue::JobState::printed) << job.failureText();
    ASSERT_TRUE(QTest::qWaitFor([&] { return newest() != before; }, 10000));
    const auto printed = dir / (std::string("printed-") + chosen.typed + ".pdf");
    std::filesystem::copy_file(newest().second, printed);
    EXPECT_EQ(squareNumbers(printed), chosen.printed);
  }

  if (const char* rejecting = std::getenv("ONDRELIX_TEST_CUPS_REJECTING")) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromLatin1(rejecting));
    TfrPrintJob job(report, printer);
    EXPECT_FALSE(job.print());
    EXPECT_THAT(job.failureText(),
                ::testing::StartsWith("No se pudo imprimir en " + std::string(rejecting) + "."));
  }
}

// Opt-in: ONDRELIX_TEST_CUPS_PAUSED names a queue kept for the test (every job on it is cancelled
// at the end) that accepts jobs but is paused (cupsdisable), best with a device that prints
// nowhere (file:/dev/null).
TEST_F(QueuedPrintTest, AJobOnAPausedCupsQueueIsToldAsWaiting) {
  const char* paused = std::getenv("ONDRELIX_TEST_CUPS_PAUSED");
  if (!paused) GTEST_SKIP() << "no paused CUPS queue given (ONDRELIX_TEST_CUPS_PAUSED)";
  useTestCupsServer();
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(QString::fromLatin1(paused));
  TfrPrintJob job(report, printer);
  ASSERT_TRUE(job.print()) << job.failureText();
  QObject owner;
  std::vector<std::string> told;
  job.follow(&owner, [&](const std::string& text) { told.push_back(text); });
  EXPECT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }, 10000));
  QTest::qWait(1200);
  const PrintQueue::JobState state = job.waitForEnd(0);
  cupsCancelJob(paused, CUPS_JOBID_ALL);
  EXPECT_EQ(state, PrintQueue::JobState::held);
  ASSERT_EQ(told.size(), 1u) << "told once";
  EXPECT_THAT(told[0], ::testing::StartsWith("El trabajo espera en " + std::string(paused) +
                                             ": la cola está detenida y no imprime hasta que se reanude."));
}

}  // namespace
