// The report preview in its two-page mode over a sample report of the engine: a framed
// heading, label and value pairs, a stage table that continues on a second page under its
// repeated header, and the page footer with date and page number.
#include <QColor>
#include <memory>
#include <string>

#include "Scene.h"
#include "SceneSupport.h"
#include "TemplateBuilder.h"
#include "TfrLineView.h"
#include "TfrMemoView.h"
#include "TfrPreview.h"
#include "TfrReport.h"
#include "TfrUserDataset.h"

namespace {

// Lays out a report in code, prepares it and grabs its two-page preview. The bands and memos are
// placed first, and the data rows are bound by name to a dataset that merely counts stages. During
// preparation the callbacks turn that counter into the bracketed values of each row. This helper
// returns the new memo by reference so that callers can go on to set its font, frame or alignment.
TfrMemoView& text(TfrPage& page, TfrBand* band, int x, int y, int w, int h, const std::string& line,
                  double size = 9, bool bold = false) {
  return TemplateBuilder(page).memo(band, x, y, w, h, {line}, size, bold);
}

QImage reportPreviewScene(const SceneContext&) {
  const SceneLanguage language("es");
  // The callbacks capture this counter by reference, so it is declared ahead of the dataset and
  // report and outlives both.
  int stage = 0;
  TfrUserDataset stages("stages");
  stages.OnFirst = [&](TfrUserDataset&) { stage = 0; };
  stages.OnNext = [&](TfrUserDataset&) { ++stage; };
  // Ends the data after stages 0 to 59. Sixty rows of 18 units need 1080, more than the 1000 above
  // the footer, which pushes the table onto a second page.
  stages.OnCheckEOF = [&](TfrUserDataset&, bool& eof) { eof = stage >= 60; };

  TfrReport report;
  report.AddDataset(stages);
  // Stage 4, for example, gives "Etapa 5", "12:00", "100" and "124/81", the last by integer
  // division. Other names leave the value untouched.
  report.OnGetValue = [&](const std::string& name, std::string& value) {
    if (name == "stage") value = "Etapa " + std::to_string(stage + 1);
    if (name == "start") value = std::to_string(stage * 3) + ":00";
    if (name == "bpm") value = std::to_string(92 + stage * 2);
    if (name == "bp") value = std::to_string(120 + stage) + "/" + std::to_string(80 + stage / 4);
  };
  auto& page = report.AddPage();
  auto& title = page.AddBand("title", btReportTitle, 20, 120);
  // Added ahead of the texts lying on it, as its grey fill would hide whatever was drawn earlier.
  auto& box = text(page, &title, 20, 20, 716, 100, "");
  box.FrameTyp = frAll;
  box.FillColor = QColor(0xF4, 0xF4, 0xF4);
  text(page, &title, 30, 26, 690, 30, "Hospital de Clínicas San Martín", 18, true);
  text(page, &title, 30, 56, 690, 20, "Servicio de Cardiología", 12).Font.Italic = true;
  auto rule = std::make_unique<TfrLineView>();
  rule->Parent = &title;
  rule->x = 30;
  rule->y = 78;
  rule->dx = 690;
  rule->SetHorizontal(true);
  // The page takes ownership; rule is empty from here on.
  page.Add(std::move(rule));
  text(page, &title, 30, 82, 690, 34, "Av. Córdoba 2351, Buenos Aires\nTel. 5950-8000", 10);
  const char* pairs[][2] = {{"Paciente", "Sara Ibáñez"},
                            {"Edad", "54"},
                            {"Protocolo", "Bruce"},
                            {"Máx. frec. cardíaca alcanzada", "162 lpm (96%)"}};
  auto& summary = page.AddBand("summary", btMasterData, 150, 90);
  for (int i = 0; i < 4; ++i) {
    text(page, &summary, 20, 152 + 20 * i, 200, 16, pairs[i][0], 9, true);
    text(page, &summary, 230, 152 + 20 * i, 300, 16, pairs[i][1]);
  }
  auto& header = page.AddBand("header", btMasterHeader, 250, 34);
  header.RepeatHeader = true;
  auto& rows = page.AddBand("rows", btMasterData, 290, 18);
  // Must equal the name given to the dataset above.
  rows.DataSet = "stages";
  const char* headings[] = {"Etapa", "Inicio", "FC\n(lpm)", "PAS/PAD\n(mmHg)"};
  const char* values[] = {"[stage]", "[start]", "[bpm]", "[bp]"};
  // Columns start every 150 units and are 148 wide, so the bottom frames of the headings stay 2
  // units apart.
  for (int c = 0; c < 4; ++c) {
    auto& heading = text(page, &header, 20 + 150 * c, 250, 148, 32, headings[c], 9, true);
    heading.Alignment = haCenter;
    heading.FrameTyp = frBottom;
    auto& value = text(page, &rows, 20 + 150 * c, 290, 148, 18, values[c]);
    value.Alignment = c ? haCenter : haLeft;
  }
  auto& footer = page.AddBand("footer", btPageFooter, 1000, 30);
  text(page, &footer, 20, 1005, 300, 14, "Impreso: [DATE]");
  text(page, &footer, 430, 1005, 300, 14, "Hoja [PAGE#]").Alignment = haRight;
  // Runs once all bands and callbacks are in place, and before the preview is connected.
  report.PrepareReport();

  TfrPreview preview;
  preview.resize(1000, 760);
  preview.Connect(&report);
  preview.TwoPages();
  return grab(preview);
}

const SceneRegistration registration("report-preview-two-pages", reportPreviewScene);

}  // namespace
