// report_pdf --data DIR --study N --out FILE.pdf [--language CODE] [--cm5] [--card]
//            [--strip-start SECONDS] [--option KEY=VALUE ...] [--text KEY=VALUE ...]
//            [--add-event SECONDS:DURATION:DESCRIPTION ...] [--conclusion FILE.rtf] [--dpi N]
// report_pdf --data DIR --study N --hand-strip START:SPAN --out FILE.pdf
// report_pdf --data DIR --study N [--hand-strip START:SPAN] --print QUEUE [--pages LIST]
//            [options as above]
//
// Builds the report of study N of the data folder DIR (settings DIR/DB.ini): the resting-ECG
// report for protocol type 2, else the stress-test report, and saves it as PDF through the
// report view's export. --language sets "language/report", --cm5 "show/CM5"; --option and
// --text set report options and report texts of the study for this run (the report data
// is not saved; the two settings are written to DIR/DB.ini). Prints
// the pages, the file size and the times of preparation, of drawing every page at screen
// resolution as the preview does (or at --dpi N, 300 for a printer), and of the export. --add-event and
// --conclusion store events and the conclusion in the study first, through the study model.
// --hand-strip builds instead the strip page that the live window's "Imprimir" prints for a span of
// SPAN seconds from START (the same report and view, over the stored recording) and saves it.
// --print prints the report instead through the named print queue, without a dialog, as the
// report view prints it, and waits for the queue to print it; it refuses (exit 1, with the
// message) when the queue's paper would cut a page, the queue refuses or gives up the job, or
// the job still waits after two minutes. --pages prints the pages LIST names as when typed
// in the print dialog's "Pages" field (accepted there). Its messages are in the user's language: --language,
// else "language/application" of DIR/DB.ini, else the locale's.
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPageRanges>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EcgStripStart.h"
#include "ProgramLanguage.h"
#include "ReportPrintDialog.h"
#include "StartupLabels.h"
#include "TErgoEvent.h"
#include "TErgoEventList.h"
#include "TErgoReportData.h"
#include "TErgoStudy.h"
#include "TFormEcgReport.h"
#include "TFormErgoReport.h"
#include "TSessionEventMarker.h"
#include "TSessionStripReport.h"
#include "TVclErgoDatabase.h"
#include "TfrPDFExportFilter2.h"
#include "TfrPageRenderer.h"
#include "TfrPrintJob.h"
#include "Translation.h"

namespace {

using Clock = std::chrono::steady_clock;

struct FixedStart : EcgStripStart {
  double seconds = 0.0;
  double getStripStartTime() const override { return seconds; }
};

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int usage() {
  std::cerr
      << "usage: report_pdf --data DIR --study N --out FILE.pdf [--language CODE] [--cm5] [--card]\n"
         "                  [--strip-start SECONDS] [--option KEY=VALUE ...] [--text KEY=VALUE ...]\n"
         "                  [--add-event SECONDS:DURATION:DESCRIPTION ...] [--conclusion FILE.rtf] "
         "[--dpi N]\n"
         "       report_pdf --data DIR --study N --hand-strip START:SPAN --out FILE.pdf\n"
         "       report_pdf --data DIR --study N [--hand-strip START:SPAN] --print QUEUE [--pages LIST]\n";
  return 2;
}

std::pair<std::string, std::string> keyValue(const std::string& text) {
  const auto equals = text.find('=');
  if (equals == std::string::npos) throw std::runtime_error("KEY=VALUE expected: " + text);
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// The pages typed in the print dialog's "Pages" field, accepted.
void choosePages(QPrinter& printer, int pageCount, const std::string& pages) {
  if (QPageRanges::fromString(QString::fromStdString(pages)).isEmpty())
    throw std::runtime_error("no pages in " + pages);
  ReportPrintDialog dialog(&printer, nullptr);
  dialog.setMinMax(1, pageCount);
  dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"))->setChecked(true);
  dialog.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"))->setText(QString::fromStdString(pages));
  dialog.accept();
}

// Prints the report's pages (those of `pages`, or all) whole through the queue, or throws
// with the reason.
void printOn(const std::string& queue, const TfrReport& report, const std::string& pages) {
  if (!QPrinterInfo::availablePrinterNames().contains(QString::fromStdString(queue)))
    throw std::runtime_error("no print queue " + queue);
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(QString::fromStdString(queue));
  TfrPrintJob job(report, printer);
  job.proposePaper();
  if (!pages.empty()) choosePages(printer, static_cast<int>(report.PreparedPages().size()), pages);
  if (const auto cuts = job.cutPages(); !cuts.empty()) throw std::runtime_error(job.cutText(cuts));
  if (!job.print()) throw std::runtime_error(job.failureText());
  switch (job.waitForEnd(120)) {
    case PrintQueue::JobState::failed:
      throw std::runtime_error(job.failureText());
    case PrintQueue::JobState::waiting:
    case PrintQueue::JobState::held:
      throw std::runtime_error(queue + ": the job still waits in the queue after 120 s");
    case PrintQueue::JobState::printed:
      break;
  }
  std::printf("%s: pages %s printed on %s paper\n", queue.c_str(),
              pages.empty() ? ("1-" + std::to_string(report.PreparedPages().size())).c_str() : pages.c_str(),
              printer.pageLayout().pageSize().name().toStdString().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  std::filesystem::path data, out;
  int studyId = -1;
  std::string language;
  bool cm5 = false, card = false;
  FixedStart stripStart;
  std::vector<std::pair<std::string, std::string>> options, texts;
  std::vector<std::string> events;
  std::filesystem::path conclusion;
  int dpi = 96;
  std::string handStrip;
  std::string queue, pages;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string option = argv[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(option + " needs a value");
        return argv[++i];
      };
      if (option == "--data")
        data = value();
      else if (option == "--study")
        studyId = std::stoi(value());
      else if (option == "--out")
        out = value();
      else if (option == "--language")
        language = value();
      else if (option == "--cm5")
        cm5 = true;
      else if (option == "--dpi")
        dpi = std::stoi(value());
      else if (option == "--card")
        card = true;
      else if (option == "--strip-start")
        stripStart.seconds = std::stod(value());
      else if (option == "--option")
        options.push_back(keyValue(value()));
      else if (option == "--text")
        texts.push_back(keyValue(value()));
      else if (option == "--add-event")
        events.push_back(value());
      else if (option == "--conclusion")
        conclusion = value();
      else if (option == "--hand-strip")
        handStrip = value();
      else if (option == "--print")
        queue = value();
      else if (option == "--pages")
        pages = value();
      else
        return usage();
    }
    if (data.empty() || (out.empty() == queue.empty()) || studyId < 0) return usage();

    useStartupLabels();
    i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
    TVclErgoDatabase db(data, data / "DB.ini");
    ergoDatabase = &db;
    i18n::setLanguage(language.empty()
                          ? applicationLanguage(db.getConfigString("language/application"), QLocale::system())
                          : language);
    db.setConfigString("language/report", language);
    db.setConfigBool("show/CM5", cm5);
    TErgoStudy* study = db.openStudy(studyId);
    if (!study)
      throw std::runtime_error("study " + std::to_string(studyId) + " is not in the index of " +
                               data.string());
    for (const std::string& text : events) {
      std::istringstream fields(text);
      std::string position, duration, description;
      std::getline(fields, position, ':');
      std::getline(fields, duration, ':');
      std::getline(fields, description);
      TErgoEvent& event = *study->eventList->addEvent();
      event.position = std::stod(position);
      event.duration = std::stod(duration);
      event.setDescription(description);
      event.showReport = true;
    }
    if (!events.empty()) study->eventList->save();
    if (!conclusion.empty()) {
      std::ifstream in(conclusion, std::ios::binary);
      if (!in) throw std::runtime_error("cannot read " + conclusion.string());
      std::ostringstream bytes;
      bytes << in.rdbuf();
      study->properties["conclusion"] = bytes.str();
      db.saveStudy(*study);
    }
    for (const auto& [key, value] : options) study->reportData->setOption(key, value);
    for (const auto& [key, value] : texts) study->reportData->setUserData(key, value);

    const auto start = Clock::now();
    TfrReport* report = nullptr;
    std::unique_ptr<TFormErgoReport> stressTest;
    std::unique_ptr<TFormEcgReport> restingEcg;
    std::unique_ptr<TSessionStripReport> hand;
    std::vector<std::string> warnings;
    if (!handStrip.empty()) {
      const auto colon = handStrip.find(':');
      if (colon == std::string::npos) throw std::runtime_error("START:SPAN expected: " + handStrip);
      const auto span = TSessionEventMarker::stripSpan(std::stod(handStrip.substr(0, colon)),
                                                       std::stod(handStrip.substr(colon + 1)));
      hand = std::make_unique<TSessionStripReport>(nullptr, study);
      report = &hand->prepareFrom(std::max(span.start, 0.0), "");
      std::printf("strip of %.2f s from %.2f s\n", hand->stripLength, hand->stripStart);
    } else if (study->protocol->getType() == TErgoProtocol::ecg) {
      restingEcg = std::make_unique<TFormEcgReport>();
      restingEcg->stripStart = &stripStart;
      restingEcg->setStudy(study);
      if (!card) restingEcg->report.DeletePage(TFormEcgReport::cardPage);
      restingEcg->prepare();
      report = &restingEcg->report;
      warnings = restingEcg->warnings;
    } else {
      stressTest = std::make_unique<TFormErgoReport>();
      stressTest->prepare(study);
      report = stressTest->activeReport;
      warnings = stressTest->warnings;
    }
    const double prepared = millisecondsSince(start);
    for (const auto& warning : warnings) std::cerr << warning << '\n';
    if (!queue.empty()) {
      printOn(queue, *report, pages);
    } else {
      // The preview draws every page on screen (96 dpi), a printer at 300 dpi.
      const auto previewStart = Clock::now();
      for (const auto& page : report->PreparedPages()) TfrPageRenderer::Render(*page, dpi);
      const double previewed = millisecondsSince(previewStart);
      const auto exportStart = Clock::now();
      TfrPDFExportFilter2::ExportToFile(*report, out.string());
      const double exported = millisecondsSince(exportStart);
      std::printf(
          "%s: %zu pages, %.1f MB; prepared in %.0f ms, pages drawn at %d dpi in %.0f ms, exported in %.0f "
          "ms\n",
          out.string().c_str(), report->PreparedPages().size(), std::filesystem::file_size(out) / 1e6,
          prepared, dpi, previewed, exported);
    }
    stressTest.reset();
    restingEcg.reset();
    hand.reset();
    db.closeStudy(study);
    ergoDatabase = nullptr;
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "report_pdf: " << error.what() << '\n';
    return 1;
  }
}
