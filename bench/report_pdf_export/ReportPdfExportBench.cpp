// The sample report of the PDF export tests with 40 graphic views, trends and three-lead
// strips rasterised at 300 dpi, seven to a landscape page after the page of memos, pictures
// and conclusion: seven pages in all, exported into memory; the counter "bytes" is the
// size of the file. Then a conclusion of ten pages of rich text laid out on a PDF page.
// Run on one core: taskset -c 0 build/bench/report_pdf_export/bench_report_pdf_export
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <string>

#include "SampleReport.h"
#include "TRTF2PDF.h"
#include "TfrPDFExportFilter2.h"

namespace {

void ExportSevenPagesWith40GraphicViews(benchmark::State& state) {
  const auto report = sample::document(40, 7);
  if (report->PreparedPages().size() != 7) state.SkipWithError("not seven pages");
  qint64 bytes = 0;
  for (auto _ : state) {
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    TfrPDFExportFilter2 filter(file, report->Title);
    report->ExportTo(filter);
    bytes = file.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(ExportSevenPagesWith40GraphicViews)->Unit(benchmark::kMillisecond);

// About 55 lines of 10-point text in a 17 cm column make a page.
std::string tenPagesOfRichText() {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ";
  for (int paragraph = 0; paragraph < 140; ++paragraph) {
    for (int sentence = 0; sentence < 5; ++sentence)
      rtf += "El paciente realiza la prueba en la etapa " + std::to_string(sentence + 1) +
             " con {\\b buena tolerancia} y {\\i sin s\\'edntomas}, ";
    rtf += "y la frecuencia card\\'edaca se recupera.\\par ";
  }
  return rtf + "}";
}

void LayOutTenPagesOfRichText(benchmark::State& state) {
  const std::string rtf = tenPagesOfRichText();
  QBuffer file;
  file.open(QIODevice::WriteOnly);
  QPdfWriter writer(&file);
  writer.setResolution(72);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  QPainter painter(&writer);
  for (auto _ : state) TRTF2PDF(rtf, painter, QRectF(40, 40, 482, 760)).Execute();
}
BENCHMARK(LayOutTenPagesOfRichText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
