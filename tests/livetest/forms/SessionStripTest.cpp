// Event marks and strip prints of the live test window over a running engine, printed to
// PDF files that pdfinfo and pdftotext read back.
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QRadioButton>
#include <QTest>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "FakePrintQueue.h"
#include "FormChild.h"
#include "ModalSteps.h"
#include "ShortDate.h"
#include "TErgoEventList.h"
#include "TFormEventEditor.h"
#include "TSessionEventMarker.h"
#include "TSessionStripReport.h"
#include "TTrend.h"
#include "TXmlFileErgoEventList.h"
#include "TestApplication.h"
#include "Translation.h"

namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

int pdfPages(const std::filesystem::path& file) {
  const std::string info = run("pdfinfo '" + file.string() + "' 2>/dev/null");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

std::string pdfText(const std::filesystem::path& file) {
  return run("pdftotext -layout '" + file.string() + "' - 2>/dev/null");
}

// The strip's clock labels on the first page: their seconds and the left edge of each, in
// millimetres.
std::vector<std::pair<int, double>> clockLabels(const std::filesystem::path& file) {
  const std::string boxes = run("pdftotext -bbox -f 1 -l 1 '" + file.string() + "' - 2>/dev/null");
  const std::regex word(R"re(<word xMin="([0-9.]+)"[^>]*>(\d\d):(\d\d):(\d\d)</word>)re");
  std::vector<std::pair<int, double>> labels;
  for (std::sregex_iterator it(boxes.begin(), boxes.end(), word), end; it != end; ++it)
    labels.emplace_back(std::stoi((*it)[2]) * 3600 + std::stoi((*it)[3]) * 60 + std::stoi((*it)[4]),
                        std::stod((*it)[1]) * 25.4 / 72);
  return labels;
}

class SessionStripTest : public EngineTest {
 protected:
  SessionStripTest() {
    testApplication();
    study.properties["patient/name"] = " Ana ";
    study.properties["patient/surname"] = "";
    study.studyDateTime = "20240102030405";
    dialog = std::make_unique<TFormEventEditor>();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  }

  ~SessionStripTest() override { QLocale::setDefault(QLocale::c()); }

  // A treadmill protocol of two 10 s rest stages, the first printed, running from a beat
  // at 2 s of live signal; then `seconds` more of signal.
  void runProtocol(double seconds, bool printFirst = true) {
    startEngine(makeProtocol(0, 0, {{0, 10, 2.7, 10, 0, printFirst}, {1, 10, 4.0, 12, 0, false}}));
    log.startAtFirstBeat = true;
    feed(2.0, &ecg);
    beat(1.5, 75);
    ASSERT_TRUE(engine->protocolRunning);
    feed(seconds, &ecg);
  }

  // Prints of the strip report go to a new PDF file each.
  std::filesystem::path printTo(TSessionStripReport& strip) {
    pdf = temp / ("strip" + std::to_string(++prints) + ".pdf");
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(pdf.string()));
    strip.printer = printer.get();
    return pdf;
  }

  // Answers the event dialog: the action's button, the description, then OK.
  void answerDialog(const char* actionButton, const QString& description) {
    onNextModal<TFormEventEditor>([actionButton, description](TFormEventEditor& dialog) {
      child<QRadioButton>(dialog, actionButton)->setChecked(true);
      child<QLineEdit>(dialog, "edDescription")->setText(description);
      dialog.accept();
    });
  }

  SyntheticEcg ecg{13, SyntheticEcg::Options{}};
  std::unique_ptr<TFormEventEditor> dialog;
  std::unique_ptr<QPrinter> printer;
  std::filesystem::path pdf;
  int prints = 0;
};

TEST_F(SessionStripTest, TriggerSpans) {
  struct Case {
    TSessionEventMarker::Span span;
    double start, end;
  } cases[] = {
      {TSessionEventMarker::stripSpan(12.0, 7.5), 12.0, 19.5},
      {TSessionEventMarker::monitorSpan(30.0, 6.0), 24.0, 30.0},
      {TSessionEventMarker::trendSpan(40.0), 35.0, 45.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(c.span.start, c.start);
    EXPECT_DOUBLE_EQ(c.span.end, c.end);
  }
}

// Each action stores, prints or both; the event reaches the events file with the dialog's
// span and description, and the printed page shows the description and the stage values.
TEST_F(SessionStripTest, ActionsStoreAndPrint) {
  runProtocol(8.0);
  TSessionStripReport strip(engine.get(), &study);
  TSessionEventMarker marker(engine.get(), &study, &strip, dialog.get());
  struct Case {
    const char* button;
    bool stored, printed;
  } cases[] = {{"rbSave", true, false}, {"rbPrint", false, true}, {"rbBoth", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const int before = study.eventList->getCount();
    const auto file = printTo(strip);
    answerDialog(c.button, QString("Dolor ") + c.button);
    ASSERT_TRUE(marker.mark("", TSessionEventMarker::stripSpan(1.0, 4.0), true, TSessionEventMarker::save));
    EXPECT_EQ(study.eventList->getCount(), before + (c.stored ? 1 : 0));
    EXPECT_EQ(std::filesystem::exists(file), c.printed);
    if (c.printed) {
      EXPECT_EQ(pdfPages(file), 1);
      const std::string text = pdfText(file);
      for (const std::string& expected :
           {std::string("Dolor ") + c.button, std::string("Ondrelix ECG"), std::string("Estudio: Ana ---"),
            shortdate::dateText(QDate(2024, 1, 2)).toStdString(), std::string("2,7"), std::string("10,0%"),
            std::string("V6")})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
      EXPECT_EQ(text.find("03:04"), std::string::npos) << "the study's date only";
    }
  }
  // Another list over the same file reads the stored events back.
  TXmlFileErgoEventList reread(samples.get(), (temp / "1.events").string(), FileMode::open);
  ASSERT_EQ(reread.getCount(), 2);
  EXPECT_DOUBLE_EQ(reread.getEvent(0)->position, 1.0);
  EXPECT_DOUBLE_EQ(reread.getEvent(0)->duration, 4.0);
  EXPECT_EQ(reread.getEvent(1)->description, "Dolor rbBoth");
}

// A monitor span longer than the recording starts at 0; a cancelled dialog and a mark
// before the protocol runs store and print nothing.
TEST_F(SessionStripTest, ClampingCancelAndNotRunning) {
  startEngine(makeProtocol(0, 0, {{0, 10, 2.7, 10, 0, false}}));
  TSessionStripReport strip(engine.get(), &study);
  TSessionEventMarker marker(engine.get(), &study, &strip, dialog.get());
  EXPECT_FALSE(marker.mark("", TSessionEventMarker::stripSpan(0, 5), true, TSessionEventMarker::save));

  log.startAtFirstBeat = true;
  feed(2.0, &ecg);
  beat(1.5, 75);
  feed(3.0, &ecg);
  onNextModal<TFormEventEditor>([](TFormEventEditor& shown) { shown.reject(); });
  EXPECT_FALSE(marker.mark("", TSessionEventMarker::monitorSpan(3.0, 6.0), true, TSessionEventMarker::save));
  EXPECT_EQ(dialog->startTime, 0.0);
  EXPECT_EQ(study.eventList->getCount(), 0);

  answerDialog("rbSave", "x");
  EXPECT_TRUE(marker.mark("", TSessionEventMarker::monitorSpan(3.0, 6.0), true, TSessionEventMarker::save));
  ASSERT_EQ(study.eventList->getCount(), 1);
  EXPECT_DOUBLE_EQ(study.eventList->getEvent(0)->position, 0.0);
  EXPECT_DOUBLE_EQ(study.eventList->getEvent(0)->duration, 3.0);

  // Without the program's event dialog the marker shows one of its own.
  ASSERT_EQ(FormEventEditor, nullptr);
  TSessionEventMarker ownDialog(engine.get(), &study, &strip);
  answerDialog("rbSave", "propio");
  EXPECT_TRUE(ownDialog.mark("", TSessionEventMarker::trendSpan(2.0), true, TSessionEventMarker::save));
  EXPECT_EQ(study.eventList->getEvent(1)->description, "propio");
}

// The manual print shows the chosen span of recording time: shifted by the recording's
// start in the live rings (2 s here), read from the stored recording once the rings no
// longer hold it (82 s of raw ring). The first clock label of the strip tells its start; the
// print job bears the report's name.
TEST_F(SessionStripTest, ManualPrintSpan) {
  runProtocol(20.0);
  TSessionStripReport strip(engine.get(), &study);
  printTo(strip);
  ASSERT_TRUE(strip.printFrom(10.0, "vivo"));
  EXPECT_EQ(printer->docName(), "Informe Ondrelix ECG");
  EXPECT_NEAR(strip.stripStart, 12.0, 0.01);
  const std::string live = pdfText(pdf);
  EXPECT_NE(live.find("00:00:12"), std::string::npos) << live;
  EXPECT_EQ(live.find("00:00:10"), std::string::npos) << live;

  feed(90.0);
  printTo(strip);
  ASSERT_TRUE(strip.printFrom(10.0, "grabado"));
  EXPECT_NEAR(strip.stripStart, 10.0, 0.01);
  const std::string text = pdfText(pdf);
  EXPECT_NE(text.find("00:00:10"), std::string::npos) << text;

  // The job's name follows the program's language.
  i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
  i18n::setLanguage("pt");
  printTo(strip);
  EXPECT_TRUE(strip.printFrom(10.0, "grabado"));
  EXPECT_EQ(printer->docName(), "Laudo Ondrelix ECG");
  i18n::setLanguage("");
  i18n::setLocaleFolder({});
}

// "Imprimir" prints one strip length at 25 mm/s from the span's start, whatever the span,
// and a strip that would run past the recording's end starts earlier: the clock labels on
// the page are 25 mm apart per second and the last one lies within the recording.
TEST_F(SessionStripTest, HandPrintAtPaperSpeedWithinRecording) {
  runProtocol(30.0);
  TSessionStripReport strip(engine.get(), &study);
  TSessionEventMarker marker(engine.get(), &study, &strip, dialog.get());
  const double duration = study.signal->getDuration();
  const double liveOffset = engine->signal->getDuration() - duration;
  struct Case {
    const char* name;
    TSessionEventMarker::Span span;
    double start;  // of the printed strip, in recording time; < 0: at the recording's end
  } cases[] = {
      {"strip span 10 s", TSessionEventMarker::stripSpan(10.0, 10.0), 10.0},
      {"strip span 20 s", TSessionEventMarker::stripSpan(4.0, 20.0), 4.0},
      {"monitor span 5 s", TSessionEventMarker::monitorSpan(duration, 5.0), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printTo(strip);
    answerDialog("rbPrint", "x");
    ASSERT_TRUE(marker.mark("", c.span, false, TSessionEventMarker::print));
    const double start = c.start < 0 ? duration - strip.stripLength : c.start;
    EXPECT_NEAR(strip.stripStart - liveOffset, start, 0.01);
    const auto labels = clockLabels(pdf);
    ASSERT_GE(labels.size(), 2u);
    const auto& [first, firstX] = labels.front();
    const auto& [last, lastX] = labels.back();
    EXPECT_NEAR((lastX - firstX) / (last - first), 25.0, 0.25);
    EXPECT_LE(last, strip.stripStart + strip.stripLength);
    EXPECT_LE(strip.stripStart + strip.stripLength, engine->signal->getDuration() + 0.01);
  }
}

// The stage-change print follows the automatic-print switch and the print flag of the stage
// just appended to the study's protocol, and takes that stage's values and the strip
// ending 7 s before the change.
class AutomaticPrintTest : public SessionStripTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AutomaticPrintTest, AtStageChange) {
  const bool flagged = GetParam();
  runProtocol(10.5, flagged);
  ASSERT_EQ(study.protocol->getStageCount(), 1);
  TSessionStripReport strip(engine.get(), &study);
  const auto off = printTo(strip);
  EXPECT_FALSE(strip.printClosedStage(false));
  EXPECT_FALSE(std::filesystem::exists(off));
  const auto file = printTo(strip);
  EXPECT_EQ(strip.printClosedStage(true), flagged);
  EXPECT_EQ(std::filesystem::exists(file), flagged);
  if (!flagged) return;
  EXPECT_NEAR(strip.stripLength, 676 / 3.6 / 25, 1e-9);
  EXPECT_NEAR(strip.stripStart, engine->signal->getDuration() - strip.stripLength - 7.0, 1e-9);
  EXPECT_EQ(pdfPages(file), 1);
  const std::string text = pdfText(file);
  EXPECT_NE(text.find("2,7"), std::string::npos) << text;
  EXPECT_EQ(text.find("4,0"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(PrintFlag, AutomaticPrintTest, ::testing::Bool());

// A strip whose queue gives the job up after taking it, or holds it while paused, is told
// when the window runs on.
TEST_F(SessionStripTest, AJobItsQueueGivesUpOrHoldsIsToldLater) {
  runProtocol(3.0);
  TSessionStripReport strip(engine.get(), &study);
  std::vector<std::string> told;
  strip.tell = [&](const std::string& text) { told.push_back(text); };
  auto queues = std::make_shared<FakePrintQueues>(std::vector<std::string>{"Consulta"}, "Consulta");
  strip.queues = queues;
  ASSERT_TRUE(strip.printFrom(0, ""));
  EXPECT_TRUE(told.empty());
  (*queues)["Consulta"].givesUpJobs = true;
  ASSERT_TRUE(strip.printFrom(0, ""));
  EXPECT_TRUE(told.empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }, 5000));
  EXPECT_EQ(told, std::vector<std::string>{
                      "No se pudo imprimir en Consulta.\nMotivo dado por la cola: Filter failed"});

  (*queues)["Consulta"].givesUpJobs = false;
  (*queues)["Consulta"].pausedFor = "Toner bajo";
  ASSERT_TRUE(strip.printFrom(0, ""));
  ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() == 2; }, 5000));
  EXPECT_EQ(told[1].rfind("El trabajo espera en Consulta: ", 0), 0u) << told[1];
  EXPECT_NE(told[1].find("\nMotivo dado por la cola: Toner bajo"), std::string::npos) << told[1];
}

// The last pressure shows while it is at most 30 s old.
TEST_F(SessionStripTest, PressureOnPage) {
  runProtocol(3.0);
  engine->addBloodPressure(140, 90);
  TSessionStripReport strip(engine.get(), &study);
  printTo(strip);
  strip.printFrom(0, "");
  EXPECT_NE(pdfText(pdf).find("140/90 mmHg"), std::string::npos);
  feed(31.0);
  printTo(strip);
  strip.printFrom(0, "");
  EXPECT_EQ(pdfText(pdf).find("mmHg"), std::string::npos);
}

}  // namespace
