/*
 * Builds the stress-test template page by page from bands, many of them tied to a data set by
 * name, so that a table row or an event strip is laid out once and printed for each record. Each
 * page function adds its page, puts the header on it, lays its bands down the page and closes with
 * the footer. Contents of a band are placed in page units, not relative to the band. Charts and
 * ECG strips are only reserved as named placeholders. The 13-lead choice sets the number of leads
 * and the shape of the conclusion and event boxes.
 */
#include "ErgoReportTemplate.h"

#include <array>
#include <string>

#include "TemplateBuilder.h"
#include "TfrPictureView.h"
#include "TfrReport.h"
#include "TfrRichView.h"
#include "Translation.h"

using i18n::DN_;

namespace {

constexpr const char* R = "ErgoReport";
constexpr int left = 18;
constexpr int width = 720;
constexpr int right = left + width;
// The index of a name is also the lead number written into variables and placeholder names, so the
// order is fixed. CM5 has to stay last: the 12-lead template simply stops before index 12.
constexpr std::array<const char*, 13> leadNames = {"I",  "II", "III", "aVR", "aVL", "aVF", "V1",
                                                   "V2", "V3", "V4",  "V5",  "V6",  "CM5"};

// The footer is measured up from the bottom margin, so each note raises its top by 12 units: no
// notes give a height of 16, two give 40. The notes print right-aligned above the rule, the print
// date and page number below it.
void pageFooter(TemplateBuilder& t, std::vector<std::vector<std::string>> notes = {}) {
  const int height = 16 + 12 * static_cast<int>(notes.size());
  const int top = t.page().Height() - t.page().BottomMargin - height;
  TfrBand& footer = t.band("PageFooter" + std::to_string(t.page().Bands.size()), btPageFooter, top, height);
  int y = top;
  for (auto& note : notes) {
    t.memo(&footer, left, y, width, 12, std::move(note), 8, false, haRight);
    y += 12;
  }
  t.hline(&footer, left, y + 1, width);
  t.memo(&footer, left, y + 2, 300, 13, {DN_(R, "Impreso: [DATE]")}, 8);
  t.memo(&footer, right - 300, y + 2, 300, 13, {DN_(R, "Hoja [PAGE#]")}, 8, false, haRight);
}

// Ends at 42, which is why the first bands of the following pages start at 44 or 48. The band is
// returned so that the summary can keep it off its first page, where the report title stands
// instead.
TfrBand& pageHeader(TemplateBuilder& t) {
  TfrBand& header = t.band("PageHeader", btPageHeader, 18, 24);
  t.memo(&header, left, 18, 300, 16, {"[REPORT_NAME]"}, 10, true);
  t.memo(&header, left + 300, 19, width - 300, 16,
         {DN_(R, "Estudio: [demo/patient/name] [demo/patient/surname]  -  [studyDateTime]")}, 9, false,
         haRight);
  t.hline(&header, left, 37, width);
  return header;
}

// One table cell: a framed memo, grey and bold for headings.
void cell(TemplateBuilder& t, TfrBand* band, int x, int y, int w, int h, std::vector<std::string> lines,
          bool heading) {
  TfrMemoView& memo = t.memo(band, x, y, w, h, std::move(lines), heading ? 8 : 8.5, heading, haCenter);
  memo.FrameTyp = frAll;
  memo.VAlignment = vaCenter;
  // A long text must not make one cell taller than the others in its row.
  memo.Stretched = false;
  if (heading) memo.FillColor = QColor(0xE8, 0xE8, 0xE8);
}

// One column of a stage table. Each string of `heading` is a line of the heading cell. A `width`
// of 0 takes what is left up to `right`, so only the last column may use it: a later one would
// start at the edge.
struct Column {
  int width;
  std::vector<std::string> heading;
  std::string value;
};

// A stage table: heading band and detail band over the stages.
int stageTable(TemplateBuilder& t, const std::string& name, int top, const std::vector<Column>& columns) {
  TfrBand& header = t.band("bandStageTable" + name + "Header", btMasterHeader, top, 26);
  TfrBand& detail = t.band("bandStageTable" + name + "Detail", btMasterData, top + 26, 14, "dataStageTable");
  int x = left;
  for (const Column& column : columns) {
    // In the Generic table the fixed columns add up to 430, so the comment column starts at 448
    // and gets 738 - 448 = 290 units.
    const int w = column.width ? column.width : right - x;
    cell(t, &header, x, top, w, 26, column.heading, true);
    cell(t, &detail, x, top + 26, w, 14, {column.value}, false);
    x += w;
  }
  return top + 46;
}

// One ST table: title and headings in the header band, and in the detail band a row per stage with
// its name, the heart rate and a column for each lead. `band` is the stem of both band names;
// `variable` is the value's name, which takes the lead's index, as in STLEVEL_PER_STAGE(0) for
// lead I.
int stTable(TemplateBuilder& t, const std::string& band, const char* title, const char* variable, int top,
            int leads) {
  TfrBand& header = t.band(band + "Header", btMasterHeader, top, 38);
  TfrBand& detail = t.band(band + "Detail", btMasterData, top + 38, 14, "dataStageTable");
  t.memo(&header, left, top + 4, width, 16, {title}, 10, true);
  cell(t, &header, left, top + 22, 100, 16, {DN_(R, "Etapa")}, true);
  cell(t, &detail, left, top + 38, 100, 14, {"[stageName]"}, false);
  cell(t, &header, left + 100, top + 22, 40, 16, {DN_(R, "FC")}, true);
  cell(t, &detail, left + 100, top + 38, 40, 14, {"[BPM_PER_STAGE]"}, false);
  // Whole units only: 580 / 12 gives 48 and 580 / 13 gives 44, so the table ends 4 or 8 units
  // short of `right`.
  const int w = (width - 140) / leads;
  for (int lead = 0; lead < leads; ++lead) {
    const int x = left + 140 + lead * w;
    cell(t, &header, x, top + 22, w, 16, {leadNames[lead]}, true);
    cell(t, &detail, x, top + 38, w, 14, {std::string("[") + variable + "(" + std::to_string(lead) + ")]"},
         false);
  }
  return top + 60;
}

// Each band's height is added to `top` once its contents are placed, which puts the patient band
// at 130, the risk factors at 310, the results at 352 and the conclusion at 458. A new row needs a
// larger band height, or it runs into the next band.
void summaryPage(TfrReport& report, bool thirteenLeads) {
  TemplateBuilder t(report.AddPage());
  // Pages that carry the rest of the conclusion are named as the pages after the summary.
  pageHeader(t).PrintOnFirstPage = false;
  TfrBand& title = t.band("ReportTitle1", btReportTitle, 18, 84);
  TfrMemoView& frame = t.box(&title, left, 18, width, 80);
  frame.FillColor = Qt::white;
  t.picture(&title, left + 4, 22, 72, 72, "PictureLogo", "[institution/logo]");
  t.memo(&title, 100, 20, right - 104, 26, {"[institution/name]"}, 18, true);
  t.memo(&title, 100, 47, right - 104, 18, {"[institution/department]"}, 12).Font.Italic = true;
  t.hline(&title, 100, 67, right - 104);
  t.memo(&title, 100, 69, right - 104, 28, {"[institution/data]"}, 10);

  // Bands follow one another as they print, so that template and page coordinates agree.
  int top = 102;
  TfrBand& heading = t.band("MasterHeader1", btMasterHeader, top, 28);
  heading.Stretched = true;
  t.memo(&heading, left, top + 2, width, 18, {DN_(R, "Estudio [REPORT_NAME]")}, 12, true);
  t.hline(&heading, left, top + 23, width, 2.0);
  top += heading.dy;

  // Patient: label and value pairs in two columns, then the doctors, then the reasons.
  TfrBand& patient = t.band("MDPatient", btMasterData, top, 180, "dataSummary");
  // `row` is a distance in units below the band's top, not a row number, and grows by 14 from line
  // to line. In column 0 a value of the default width 216 ends at 386, just before the second
  // column at 390; the rows for long texts pass their own width and run to `right`.
  auto pair = [&](int column, int row, const char* label, const std::string& value, int valueWidth = 0) {
    const int x = column == 0 ? left : left + 372;
    const int y = patient.y + 2 + row;
    t.memo(&patient, x, y, 150, 14, {label}, 9, true).WordWrap = false;
    t.memo(&patient, x + 152, y, valueWidth ? valueWidth : 216, 14, {value}, 9);
  };
  pair(0, 0, DN_(R, "Paciente"), "[demo/patient/name] [demo/patient/surname]");
  pair(1, 0, DN_(R, "Fecha"), "[studyDateTime]");
  pair(0, 14, DN_(R, "Sexo"), "[demo/patient/gender]");
  pair(1, 14, DN_(R, "Edad"), "[demo/patient/age]");
  pair(0, 28, DN_(R, "Peso"), "[demo/patient/weight]");
  pair(1, 28, DN_(R, "Estatura"), "[demo/patient/height]");
  pair(0, 42, DN_(R, "IMC"), "[patientImc]");
  pair(1, 42, DN_(R, "N° historia clínica"), "[demo/patient/hospitalID]");
  pair(0, 56, DN_(R, "Obra social"), "[demo/patient/socialSecurity]");
  pair(1, 56, DN_(R, "Doc. Nº"), "[demo/patient/personID]");
  pair(0, 70, DN_(R, "Dirección"), "[demo/patient/address]");
  pair(1, 70, DN_(R, "Localidad"), "[demo/patient/city]");
  pair(0, 84, DN_(R, "Teléfono"), "[demo/patient/phoneNumber]");
  pair(1, 84, DN_(R, "Provincia"), "[demo/patient/state]");
  t.hline(&patient, left, top + 100, width);
  pair(0, 104, DN_(R, "Doctor"), "[demo/doctorName]");
  pair(1, 104, DN_(R, "Referido por"), "[demo/referringDoctorName]");
  t.hline(&patient, left, top + 120, width);
  pair(0, 124, DN_(R, "Indicación/motivo"), "[demo/indication]", width - 152);
  pair(0, 138, DN_(R, "Medicación/tratamiento"), "[demo/treatment]", width - 152);
  pair(0, 152, DN_(R, "Observaciones"), "[demo/comments]", width - 152);
  top += patient.dy;

  TfrBand& risk = t.band("MDRiskFactor", btMasterData, top, 42);
  // The band can grow with the risk factor texts, while its title keeps its 16 units.
  risk.Stretched = true;
  TfrMemoView& riskTitle =
      t.memo(&risk, left, top + 2, width, 16, {DN_(R, "Factores de Riesgo / Antecedentes")}, 9, true);
  riskTitle.FrameTyp = frAll;
  riskTitle.FillColor = QColor(0xE8, 0xE8, 0xE8);
  riskTitle.Stretched = false;
  t.memo(&risk, left + 4, top + 20, 236, 20, {"[riskFactorName]"}, 9);
  t.memo(&risk, left + 244, top + 20, 60, 20, {"[riskFactorState]"}, 9);
  t.memo(&risk, left + 308, top + 20, width - 312, 20, {"[riskFactorComment]"}, 9);
  top += risk.dy;

  TfrBand& results = t.band("MDResults", btMasterData, top, 106, "dataSummary");
  results.Stretched = true;
  t.memo(&results, left, top + 2, 170, 14, {DN_(R, "Fecha/hora inicio de la prueba")}, 9, true);
  t.memo(&results, left + 172, top + 2, 200, 14, {"[recordingDateTime]"}, 9);
  TfrMemoView& resultsTitle = t.memo(&results, left, top + 20, width, 16, {DN_(R, "Resultados")}, 9, true);
  resultsTitle.FrameTyp = frAll;
  resultsTitle.FillColor = QColor(0xE8, 0xE8, 0xE8);
  resultsTitle.Stretched = false;
  t.box(&results, left, top + 36, width, 68);
  const std::array<std::array<const char*, 2>, 4> lines = {{
      {DN_(R, "Protocolo: [protocolName]"), DN_(R, "Máx. presión arterial sistólica: [MAX_SYS_BP] mmHg")},
      {DN_(R, "Frec. cardíaca prevista (máx./submáx.): [PREDICTED_MAX_BPM] / [PREDICTED_SUBMAX_BPM] lpm"),
       DN_(R, "Máx. presión arterial diastólica: [MAX_DIA_BP] mmHg")},
      {DN_(R,
           "Máx. frec. cardíaca alcanzada: [MAX_BPM] lpm ([PREDICTED_MAX_BPM_PERCENT]% / "
           "[PREDICTED_SUBMAX_BPM_PERCENT]%)"),
       DN_(R, "Máx. METS: [MAX_METS]")},
      {DN_(R, "Máx. Doble Producto: [MAX_DP]"), DN_(R, "Máx. VO2: [MAX_VO2]")},
  }};
  for (int row = 0; row < 4; ++row) {
    // Fixed heights keep the rows 16 units apart; the last one ends 102 units below `top`, inside
    // the frame that ends at 104.
    t.memo(&results, left + 6, top + 40 + 16 * row, 440, 14, {lines[row][0]}, 9).Stretched = false;
    t.memo(&results, left + 452, top + 40 + 16 * row, width - 458, 14, {lines[row][1]}, 9).Stretched = false;
  }
  top += results.dy;

  // Conclusions: the box reaches down to the page footer and the text grows with it; a
  // conclusion longer than the box continues on further pages, and the signature prints
  // once, at the bottom of its last box. In the 13-lead template a second frame closes the
  // box at the bottom.
  const int frameHeight = thirteenLeads ? 300 : 328;
  constexpr int footerGap = 21;
  // The band holds 2 units above the frame and `footerGap` below it. The boxes anchored to the
  // bottom keep their distance from it when the band grows to fill the page.
  TfrBand& conclusions = t.band("DatosMaestros4", btMasterData, top, frameHeight + 2 + footerGap);
  conclusions.Stretched = thirteenLeads;
  conclusions.FillsPage = true;
  if (!thirteenLeads) conclusions.DataSet = "frUserDataset1";
  t.box(&conclusions, left, top + 2, width, frameHeight, "Memo88",
        thirteenLeads ? frLeft | frTop | frRight : frAll)
      .AnchorBottom = true;
  t.memo(&conclusions, left + 4, top + 4, 300, 16, {DN_(R, "Conclusiones")}, 10, true);
  t.hline(&conclusions, left + 4, top + 21, width - 8);
  t.rich(&conclusions, left + 6, top + 24, width - 12, thirteenLeads ? 262 : 289, "RichTextConclusion")
      .AnchorBottom = true;
  if (thirteenLeads)
    t.box(&conclusions, left, top + 2 + frameHeight, width, 0, "Memo230", frLeft | frRight | frBottom)
        .AnchorBottom = true;

  t.picture(&conclusions, right - 254, top + 2 + frameHeight - 90, 250, 80, "PictureSign", "").LastPartOnly =
      true;
  pageFooter(t);
}

// All three stage tables stand in the template, told apart by the word in their band names: the
// treadmill one adds speed and incline, the ergometer one the workload. Each table returns the
// `top` for the next, so adding or removing one moves the rest: they start at 48, 94 and 140, the
// ST tables at 186 and 246.
void tablesPage(TfrReport& report, bool thirteenLeads) {
  TemplateBuilder t(report.AddPage());
  pageHeader(t);
  const std::string pasPad = "[SYS_BP_PER_STAGE]/[DIA_BP_PER_STAGE]";
  int top = 48;
  top = stageTable(t, "Generic", top,
                   {{110, {DN_(R, "Etapa")}, "[stageName]"},
                    {50, {DN_(R, "Inicio")}, "[stageStartTime]"},
                    {50, {DN_(R, "Durac.")}, "[stageDuration]"},
                    {45, {DN_(R, "METS")}, "[METS_PER_STAGE]"},
                    {45, {DN_(R, "FC"), DN_(R, "(lpm)")}, "[BPM_PER_STAGE]"},
                    {70, {DN_(R, "PAS/PAD"), DN_(R, "(mmHg)")}, pasPad},
                    {60, {DN_(R, "Doble"), DN_(R, "producto")}, "[DP_PER_STAGE]"},
                    {0, {DN_(R, "Comentario")}, "[stageComment]"}});
  top = stageTable(t, "Treadmill", top,
                   {{110, {DN_(R, "Etapa")}, "[stageName]"},
                    {45, {DN_(R, "Inicio")}, "[stageStartTime]"},
                    {45, {DN_(R, "Durac.")}, "[stageDuration]"},
                    {55, {DN_(R, "Veloc."), DN_(R, "([speedUnits])")}, "[stageSpeed]"},
                    {55, {DN_(R, "Inclin."), DN_(R, "([inclineUnits])")}, "[stageIncline]"},
                    {40, {DN_(R, "METS")}, "[METS_PER_STAGE]"},
                    {40, {DN_(R, "FC"), DN_(R, "(lpm)")}, "[BPM_PER_STAGE]"},
                    {65, {DN_(R, "PAS/PAD"), DN_(R, "(mmHg)")}, pasPad},
                    {55, {DN_(R, "Doble"), DN_(R, "Producto")}, "[DP_PER_STAGE]"},
                    {0, {DN_(R, "Comentario")}, "[stageComment]"}});
  top = stageTable(t, "Ergometer", top,
                   {{110, {DN_(R, "Etapa")}, "[stageName]"},
                    {45, {DN_(R, "Inicio")}, "[stageStartTime]"},
                    {45, {DN_(R, "Durac.")}, "[stageDuration]"},
                    {60, {DN_(R, "Carga"), DN_(R, "([workloadUnits])")}, "[stageWorkload]"},
                    {40, {DN_(R, "METS")}, "[METS_PER_STAGE]"},
                    {40, {DN_(R, "FC"), DN_(R, "(lpm)")}, "[BPM_PER_STAGE]"},
                    {65, {DN_(R, "PAS/PAD"), DN_(R, "(mmHg)")}, pasPad},
                    {55, {DN_(R, "Doble"), DN_(R, "Producto")}, "[DP_PER_STAGE]"},
                    {0, {DN_(R, "Comentario")}, "[stageComment]"}});
  const int leads = thirteenLeads ? 13 : 12;
  top = stTable(t, "bandSTTable", DN_(R, "Nivel ST promedio (mm.)"), "STLEVEL_PER_STAGE", top, leads);
  top = stTable(t, "bandSTSlopeTable", DN_(R, "Pendiente ST promedio (mm/seg.)"), "STSLOPE_PER_STAGE", top,
                leads);

  TfrBand& graphics = t.band("bandGraphics", btMasterData, top + 4, 330, "dataSummary");
  const int y = top + 4;
  t.memo(&graphics, left, y + 4, width, 16, {DN_(R, "Tendencias")}, 10, true);
  // The width left beside two charts is split into three equal gaps: (720 - 568) / 3 = 50, so the
  // charts start at 68 and 402.
  const int gap = (width - 2 * 284) / 3;
  const std::array<std::pair<const char*, const char*>, 4> boxes = {
      {{DN_(R, "FC"), "memoBPMTrend"},
       {DN_(R, "METS"), "memoMETSTrend"},
       {DN_(R, "PAS/PAD"), "memoBPTrend"},
       {DN_(R, "Doble Producto"), "memoDPTrend"}}};
  // Fills the boxes row by row: `i % 2` is the column and `i / 2` the row. The lower charts end
  // 328 units below `y`, within the band's 330, so a taller chart needs a taller band.
  for (int i = 0; i < 4; ++i) {
    const int x = left + gap + (i % 2) * (284 + gap);
    const int boxTop = y + 26 + (i / 2) * 154;
    t.memo(&graphics, x, boxTop, 284, 14, {boxes[i].first}, 9, true);
    t.placeholder(&graphics, x, boxTop + 16, 284, 132, boxes[i].second);
  }
  pageFooter(t);
}

void stTrendPage(TfrReport& report, bool thirteenLeads, const char* title, const std::string& prefix) {
  TemplateBuilder t(report.AddPage());
  pageHeader(t);
  TfrBand& band = t.band("bandTrends" + prefix, btMasterData, 44, 960, "dataSummary");
  t.memo(&band, left, 48, width, 18, {title}, 11, true);
  const int gap = (width - 2 * 272) / 3;
  const int leads = thirteenLeads ? 13 : 12;
  for (int lead = 0; lead < leads; ++lead) {
    const int column = lead < 6 ? 0 : lead < 12 ? 1 : 0;
    const int row = lead < 12 ? lead % 6 : 6;
    const int x = left + gap + column * (272 + gap);
    const int y = 70 + row * 118;
    t.memo(&band, x, y, 272, 14, {leadNames[lead]}, 9, true);
    t.placeholder(&band, x, y + 14, 272, 100, prefix + std::to_string(lead));
  }
  pageFooter(t);
}

// A cross table: a row for each lead and a column for each stage. What lies within the x range of
// the column band is repeated for each stage; the lead's name, to the left of that range, is
// printed once in a row.
void averagedBeatsPage(TfrReport& report) {
  TemplateBuilder t(report.AddPage());
  pageHeader(t);
  TfrBand& header = t.band("MasterHeaderBeats", btMasterHeader, 44, 18);
  header.RepeatHeader = true;
  TfrBand& rows = t.band("MasterDataBeats", btMasterData, 62, 112, "dataLeadTable");
  TfrBand& columns = t.band("CrossDataBeats", btCrossData, 0, 0, "dataStageTable");
  // A column band is placed by x and width, so its y and height stay 0. It covers 62 to 138, and
  // the stage name and the beat placeholder must lie within it.
  columns.x = left + 44;
  columns.dx = 76;
  t.memo(&header, left + 44, 46, 76, 14, {"[stageName]"}, 7, true, haCenter);
  t.memo(&rows, left, 64, 42, 14, {"[leadName]"}, 9, true);
  t.placeholder(&rows, left + 46, 64, 72, 108, "memoBeatAverage");
  pageFooter(t, {{DN_(R, "25 mm/seg - 10 mm/mV")}});
}

void eventStripsPage(TfrReport& report, bool thirteenLeads) {
  TfrPage& page = report.AddPage();
  page.LeftMargin = 54;
  TemplateBuilder t(page);
  pageHeader(t);
  // Two 12-lead strips take 2 * 428 = 856 units, about the room of a single 13-lead strip at 848.
  TfrBand& band = t.band("DatosMaestros5", btMasterData, 44, thirteenLeads ? 848 : 428, "dataEventStrips");
  band.PrintIfSubsetEmpty = true;
  t.memo(&band, 54, 46, 340, 16, {"[eventDescription]"}, 10, true);
  t.memo(&band, 396, 47, 130, 14, {"[eventPasPad]"}, 9, false, haRight);
  t.memo(&band, 528, 47, 202, 14, {"[eventWorkLoad]"}, 9, false, haRight);
  t.placeholder(&band, 54, 64, 676, band.dy - 40, "MemoEventStrip");
  pageFooter(t, {{DN_(R, "25 mm/seg - 10 mm/mV")}, {DN_(R, "Filtro: [filter]")}});
}

void fullDisclosurePage(TfrReport& report) {
  TemplateBuilder t(report.AddPage());
  pageHeader(t);
  TfrBand& band = t.band("MasterDataFullDisclosure", btMasterData, 44, 872, "dataFullDisclosureSegments");
  // Each segment gets a page of its own, so the title can show the start time of that page.
  band.PageBreak = true;
  t.memo(&band, left, 48, width, 18,
         {DN_(R,
              "ECG comprimido \"full disclosure\" ( [fullDisclosureLead] )  -  [fullDisclosurePageStartTime] "
              "hs.")},
         11, true, haCenter);
  t.placeholder(&band, left + (width - 644) / 2, 72, 644, 828, "MemoFullDisclosure");
  pageFooter(t);
}

}  // namespace

// The pages print in the order of these calls. Averaged beats and full disclosure take no lead
// count, as their bands run over data sets.
void buildErgoReportTemplate(TfrReport& report, bool thirteenLeads) {
  report.Title = "Informe <REPORT_NAME>";
  summaryPage(report, thirteenLeads);
  tablesPage(report, thirteenLeads);
  stTrendPage(report, thirteenLeads, DN_(R, "Tendencia nivel ST (mm)"), "MemoSTTrend");
  stTrendPage(report, thirteenLeads, DN_(R, "Tendencia pendiente ST (mm/seg)"), "MemoSTSlopeTrend");
  averagedBeatsPage(report);
  eventStripsPage(report, thirteenLeads);
  fullDisclosurePage(report);
}
