// A report of seven template pages (eight printed) shaped like the stress-test report (headings, label and
// value pairs, stage and ST tables, trend and beat placeholders in a cross table, strips, a full-disclosure
// box) prepared from counted datasets and rendered at 300 dpi. With --png=<folder> the pages are also written
// there as PNG files.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstring>
#include <string>

#include "TemplateBuilder.h"
#include "TfrLineView.h"
#include "TfrMemoView.h"
#include "TfrPageRenderer.h"
#include "TfrReport.h"
#include "TfrUserDataset.h"

namespace {

// Builds a synthetic report in memory and times its preparation, alone and with rendering. Each
// Counter drives one dataset purely by counting, and SevenPages registers these datasets, answers
// the report's value requests from their current record and lays out the pages. Bands name their
// dataset by string, so those strings must match the names given to the counters. The callbacks
// capture the address of their owner, so neither a Counter nor a SevenPages may be copied or moved
// once constructed.
struct Counter {
  Counter(const std::string& name, int count) : dataset(name), records(count) {
    dataset.OnFirst = [this](TfrUserDataset&) { record = 0; };
    dataset.OnNext = [this](TfrUserDataset&) { ++record; };
    // record counts from zero, so the 12 stages run through records 0 to 11 and the end is
    // reported at 12.
    dataset.OnCheckEOF = [this](TfrUserDataset&, bool& eof) { eof = record >= records; };
  }
  TfrUserDataset dataset;
  int records;
  int record = 0;
};

// An empty text gives a memo with no lines, not one with a single empty line.
TfrMemoView& memo(TfrPage& page, TfrBand* band, int x, int y, int w, int h, const std::string& text,
                  double size = 9, bool bold = false) {
  return TemplateBuilder(page).memo(
      band, x, y, w, h, text.empty() ? std::vector<std::string>{} : std::vector{text}, size, bold);
}

TfrMemoView& placeholder(TfrPage& page, TfrBand* band, int x, int y, int w, int h) {
  return TemplateBuilder(page).placeholder(band, x, y, w, h, {});
}

class SevenPages {
 public:
  SevenPages()
      : summary_("summary", 1),
        stages_("stages", 12),
        columns_("columns", 7),
        leads_("leads", 13),
        strips_("strips", 2) {
    for (auto* c : {&summary_, &stages_, &columns_, &leads_, &strips_}) report.AddDataset(c->dataset);
    // Record numbers start at 0 and the labels at 1, so stage record 0 reads "Etapa 1". DATE and
    // PAGE# keep the value they came with; other names, such as demo/patient/name, get the same
    // fixed text.
    report.OnGetValue = [this](const std::string& name, std::string& value) {
      if (name == "stageName")
        value = "Etapa " + std::to_string(stages_.record + 1);
      else if (name == "columnName")
        value = "Etapa " + std::to_string(columns_.record + 1);
      else if (name == "leadName")
        value = "V" + std::to_string(leads_.record + 1);
      else if (name != "DATE" && name != "PAGE#")
        value = "128";
    };
    for (int p = 0; p < 7; ++p) addPage(p);
  }
  TfrReport report;

 private:
  // The header ends at y = 50 and the footer starts at 1000, so the bands that addPage places from
  // y = 60 must fit between them.
  void frame(TfrPage& page) {
    auto& header = page.AddBand("header", btPageHeader, 20, 30);
    memo(page, &header, 20, 20, 300, 14, "[REPORT_NAME]", 9, true);
    auto& right = memo(page, &header, 330, 20, 400, 14,
                       "Estudio: [demo/patient/name] [demo/patient/surname]  -  [studyDateTime]", 9, true);
    right.Alignment = haRight;
    auto& footer = page.AddBand("footer", btPageFooter, 1000, 30);
    memo(page, &footer, 20, 1005, 300, 14, "Impreso: [DATE]");
    memo(page, &footer, 600, 1005, 130, 14, "Hoja [PAGE#]").Alignment = haRight;
  }

  // Memo and placeholder positions are page coordinates, not offsets in their band: a memo at the
  // top of a band at y = 60 also has y = 60. Moving a band therefore means moving its contents
  // too.
  void addPage(int index) {
    auto& page = report.AddPage();
    frame(page);
    switch (index) {
      case 0: {
        auto& data = page.AddBand("patient", btMasterData, 60, 400);
        data.DataSet = "summary";
        data.Stretched = true;
        // Label and value pairs in two columns of ten rows: i = 3 falls in column 1, row 1, with
        // its label at x = 380, y = 80 and its value at x = 500. The last row ends at y = 256,
        // above the conclusions at 300.
        for (int i = 0; i < 20; ++i) {
          memo(page, &data, 20 + (i % 2) * 360, 60 + (i / 2) * 20, 110, 16, "Paciente", 9, true);
          memo(page, &data, 140 + (i % 2) * 360, 60 + (i / 2) * 20, 220, 16, "[demo/patient/name] [x]");
        }
        memo(page, &data, 20, 300, 716, 100,
             "Conclusiones: prueba de esfuerzo máxima, suficiente, sin cambios del segmento ST ni arritmias "
             "durante el esfuerzo o la recuperación. Respuesta presora normal.",
             10);
        break;
      }
      case 1:
        // The three tables use the same dataset, which OnFirst returns to record 0. Column 0 shows
        // the stage name, the other nine the fixed value.
        for (int table = 0; table < 3; ++table) {
          auto& header = page.AddBand("h" + std::to_string(table), btMasterHeader, 60 + table * 100, 30);
          auto& detail = page.AddBand("d" + std::to_string(table), btMasterData, 90 + table * 100, 16);
          detail.DataSet = "stages";
          for (int c = 0; c < 10; ++c) {
            memo(page, &header, 20 + c * 70, 60 + table * 100, 68, 30, "FC\n(lpm)", 8, true).Alignment =
                haCenter;
            memo(page, &detail, 20 + c * 70, 90 + table * 100, 68, 16, c ? "[value]" : "[stageName]", 8)
                .FrameTyp = frBottom;
          }
        }
        break;
      // Both pages get the same layout: seven boxes on the left (i = 0 to 6) and six on the right,
      // where i = 7 starts again at y = 60. The lowest box ends at 920, inside the band's 960.
      case 2:
      case 3: {
        auto& data = page.AddBand("trends", btMasterData, 60, 900);
        data.DataSet = "summary";
        for (int i = 0; i < 13; ++i)
          placeholder(page, &data, 20 + (i / 7) * 360, 60 + (i % 7) * 125, 350, 110);
        break;
      }
      case 4: {
        auto& header = page.AddBand("stageHeader", btMasterHeader, 60, 20);
        // Thirteen rows of 110 need 1430 units, but only 920 lie between the first row at 80 and
        // the footer at 1000. The rows run on to another page, which needs the column names again.
        header.RepeatHeader = true;
        auto& rows = page.AddBand("leads", btMasterData, 80, 110);
        rows.DataSet = "leads";
        auto& columns = page.AddBand("columns", btCrossData, 0, 0);
        // The cross band covers x = 60 to 136. The column name and the placeholder lie inside it
        // and go with each column, while the lead name, from 20 to 60, stays to its left. Seven
        // columns of 76 end at x = 592.
        columns.x = 60;
        columns.dx = 76;
        columns.DataSet = "columns";
        memo(page, &header, 60, 60, 76, 20, "[columnName]", 8, true);
        memo(page, &rows, 20, 80, 40, 20, "[leadName]", 9, true);
        placeholder(page, &rows, 62, 80, 72, 108);
        break;
      }
      case 5: {
        // Two records of 450 units take 900, which fits between y = 60 and the footer at 1000.
        auto& data = page.AddBand("strips", btMasterData, 60, 450);
        data.DataSet = "strips";
        memo(page, &data, 20, 60, 500, 16, "[eventDescription]", 10, true);
        placeholder(page, &data, 40, 80, 676, 420);
        break;
      }
      default: {
        auto& data = page.AddBand("disclosure", btMasterData, 60, 850);
        data.DataSet = "summary";
        memo(page, &data, 20, 60, 700, 16, "ECG comprimido \"full disclosure\" ( [lead] )  -  [start] hs.",
             10);
        placeholder(page, &data, 56, 80, 644, 828);
      }
    }
  }

  Counter summary_, stages_, columns_, leads_, strips_;
};

// Created on first use, after main has set the platform. QApplication keeps a reference to argc
// and uses argv throughout its life, so both are static like the application itself.
QApplication& application() {
  static int argc = 1;
  static char name[] = "bench_report_layer";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

void BM_Prepare(benchmark::State& state) {
  application();
  SevenPages pages;
  // The template is built once, outside the loop, so the time covers preparation alone.
  for (auto _ : state) {
    pages.report.PrepareReport();
    benchmark::DoNotOptimize(pages.report.PreparedPages().size());
  }
  state.counters["pages"] = static_cast<double>(pages.report.PreparedPages().size());
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond);

void BM_PrepareAndRender300Dpi(benchmark::State& state) {
  application();
  SevenPages pages;
  // Preparation is repeated here, so the difference from BM_Prepare is roughly the cost of
  // rendering.
  for (auto _ : state) {
    pages.report.PrepareReport();
    for (const auto& page : pages.report.PreparedPages())
      benchmark::DoNotOptimize(TfrPageRenderer::Render(*page, 300).constBits());
  }
  state.counters["pages"] = static_cast<double>(pages.report.PreparedPages().size());
}
BENCHMARK(BM_PrepareAndRender300Dpi)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Handled before the benchmark library reads the arguments: the first --png= option writes the
  // pages and ends the program without running a benchmark. Skipping its 6 characters leaves the
  // folder, so --png=shots gives shots/page1.png, shots/page2.png and so on.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--png=", 6) != 0) continue;
    application();
    SevenPages pages;
    pages.report.PrepareReport();
    int number = 0;
    for (const auto& page : pages.report.PreparedPages())
      TfrPageRenderer::SavePng(*page, 100,
                               std::string(argv[i] + 6) + "/page" + std::to_string(++number) + ".png");
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
