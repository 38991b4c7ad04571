/*
 * Lays out the resting-ECG report as named memos, boxes and pictures at fixed report units, with
 * no bands. The landscape page goes into the template first and the card second; a page that
 * continues the conclusion can then be inserted between them and repeats the patient lines. Texts
 * in square brackets are variables. Boxes meet or nest by their numbers alone, so moving one means
 * checking its neighbours.
 */
#include "EcgReportTemplate.h"

#include <array>

#include "ReportTranslation.h"
#include "TemplateBuilder.h"
#include "TfrLineView.h"
#include "TfrPictureView.h"
#include "TfrReport.h"
#include "TfrRichView.h"
#include "TfrShapeView.h"
#include "Translation.h"

using i18n::DN_;

namespace {

constexpr const char* R = "ErgoReport";

// A one-line memo of the template: font size, bold, horizontal and vertical alignment.
TfrMemoView& text(TemplateBuilder& t, const char* name, int x, int y, int w, int h,
                  std::vector<std::string> lines, double size, bool bold = false, int align = haLeft,
                  int valign = vaBottom) {
  // The null band puts the memo on the page itself. Wrapping and stretching are switched off
  // below, so the box keeps the size given here; a caller can switch wrapping on again through the
  // returned reference.
  TfrMemoView& memo = t.memo(nullptr, x, y, w, h, std::move(lines), size, bold, align, name);
  memo.VAlignment = valign;
  memo.WordWrap = false;
  memo.Stretched = false;
  return memo;
}

TfrPictureView& logo(TemplateBuilder& t, const char* name, int x, int y, int w, int h) {
  TfrPictureView& picture = t.picture(nullptr, x, y, w, h, name, "[institution/logo]");
  picture.Centered = true;
  return picture;
}

// Study date, medical record number and patient, from `left`: the lines that name every
// landscape page.
void patientLines(TemplateBuilder& t, int left) {
  // The memo names are fixed, so page 1 and each continuation page carry the same ones: a name
  // tells these memos apart only within one page.
  text(t, "Memo8", left, 22, 103, 14, {DN_(R, "Fecha del estudio")}, 9, true);
  text(t, "Memo20", left + 107, 22, 77, 14, {"[studyDateTime]"}, 9, false, haRight);
  text(t, "Memo12", left, 37, 108, 14, {DN_(R, "N° historia clínica")}, 9, true);
  text(t, "Memo17", left + 112, 37, 91, 14, {"[demo/patient/hospitalID]"}, 9);
  text(t, "Memo125", left, 52, 320, 14, {DN_(R, "Paciente: [demo/patient/name] [demo/patient/surname]")}, 9,
       true);
}

// Age, weight and height, each label wide enough for its translations, from `left`; the
// memos' names in that order.
void bodyLine(TemplateBuilder& t, int left, int y, const std::array<const char*, 6>& names) {
  text(t, names[0], left, y, 35, 14, {DN_(R, "Edad")}, 9, true);
  text(t, names[1], left + 37, y, 40, 14, {"[demo/patient/age]"}, 9);
  text(t, names[2], left + 81, y, 43, 14, {DN_(R, "Peso")}, 9, true);
  text(t, names[3], left + 126, y, 42, 14, {"[demo/patient/weight]"}, 9);
  text(t, names[4], left + 172, y, 53, 14, {DN_(R, "Estatura")}, 9, true);
  text(t, names[5], left + 227, y, 48, 14, {"[demo/patient/height]"}, 9);
}

// The page is a stack of boxes that share the left edge 20 and the width 1022: heading 20 to 97,
// strip 98 to 616, rhythm 617 to 653, conclusions 653 to 736. Two vertical rules cut the heading
// into institution, patient and measures.
void landscapePage(TfrReport& report) {
  TemplateBuilder t(report.AddPage(2100, 2970, poLandscape));
  t.box(nullptr, 20, 20, 1022, 77, "Memo33").FillColor = Qt::white;
  t.vline(nullptr, 531, 20, 77);
  t.vline(nullptr, 860, 20, 77);
  logo(t, "PictureLogo", 26, 23, 72, 72);
  text(t, "MemoInstitutionName", 121, 22, 404, 23, {"[institution/name]"}, 16, true);
  text(t, "MemoDepartment", 121, 47, 404, 16, {"[institution/department]"}, 11).Font.Italic = true;
  t.hline(nullptr, 121, 64, 403).Name = "Line34";
  TfrMemoView& other =
      text(t, "MemoOtherData", 121, 65, 404, 30, {"[institution/data]"}, 10, false, haLeft, vaTop);
  other.WordWrap = true;
  patientLines(t, 535);
  text(t, "Memo237", 741, 37, 46, 14, {DN_(R, "Doc. Nº")}, 9, true, haRight, vaTop);
  text(t, "Memo238", 789, 37, 67, 14, {"[demo/patient/personID]"}, 9, false, haLeft, vaTop);
  bodyLine(t, 535, 67, {"Memo11", "Memo15", "Memo13", "Memo18", "Memo14", "Memo19"});
  text(t, "Memo10", 535, 82, 101, 14, {DN_(R, "Referido por")}, 9, true);
  text(t, "Memo25", 638, 82, 217, 14, {"[demo/referringDoctorName]"}, 9);
  text(t, "Memo130", 865, 24, 171, 11, {"[ecgDescription]"}, 8, true).Visible = false;
  text(t, "Memo5", 866, 40, 140, 9, {"[PR_INTERVAL]"}, 7, false, haLeft, vaCenter);
  text(t, "Memo1", 866, 50, 140, 9, {"[QRS_INTERVAL]"}, 7, false, haLeft, vaCenter);
  text(t, "Memo4", 866, 60, 140, 9, {"[QT_INTERVAL]"}, 7, false, haLeft, vaCenter);
  text(t, "Memo6", 866, 70, 140, 9, {"[ST_SLOPE]"}, 7, false, haLeft, vaCenter);
  text(t, "Memo16", 866, 81, 140, 9, {"[SYS_BP_PER_STAGE][DIA_BP_PER_STAGE]"}, 7, false, haLeft, vaCenter);
  t.box(nullptr, 20, 98, 1022, 518, "MemoEcgStrip", frLeft | frRight);
  // The filter line and the paper legend stand above the rhythm strip's top rule, not on it.
  text(t, "Memo235", 624, 603, 300, 10, {DN_(R, "Filtro: [filter]")}, 7, false, haRight, vaTop);
  text(t, "memoSignalReference", 928, 603, 112, 10, {DN_(R, "25 mm/seg - 10 mm/mV")}, 7, false, haLeft,
       vaTop);
  t.box(nullptr, 20, 617, 1022, 36, "MemoECGReference");
  text(t, "memoRhythmReference", 928, 642, 112, 10, {DN_(R, "12,5 mm/seg - 5 mm/mV")}, 7, false, haLeft,
       vaTop);
  auto& shape = t.page().Add(std::make_unique<TfrShapeView>());
  shape.Name = "Shape1";
  shape.x = 400;
  shape.y = 618;
  shape.dx = 256;
  shape.dy = 34;
  shape.FrameColor = QColor(0xDF, 0xDF, 0xDF);
  shape.FillColor = QColor(0xE0, 0xE0, 0xE0);
  shape.FrameTyp = frAll;
  TfrMemoView& conclusions =
      text(t, "Memo3", 20, 653, 1022, 83, {DN_(R, "Conclusiones")}, 8, true, haLeft, vaTop);
  conclusions.FrameTyp = frAll;
  t.vline(nullptr, 782, 653, 83);
  t.picture(nullptr, 786, 655, 250, 80, "PictureSign", "[institution/logo]").Centered = true;
  // EcgConclusion cuts page 1's text to the width and height of this box, so a change here moves
  // the point where the conclusion breaks. The text ends at 778, left of the rule at 782 that sets
  // off the signature.
  t.rich(nullptr, 22, 668, 756, 67, "RichTextConclusion");
  text(t, "Memo24", 805, 718, 200, 16, {"[demo/doctorName]"}, 9, false, haCenter, vaTop);
}

// Two halves of 345 units stand side by side and meet at 370: the texts on the left, the box for
// the ECG on the right with its paper legend in the bottom corner.
void cardPage(TfrReport& report) {
  TemplateBuilder t(report.AddPage());
  t.box(nullptr, 25, 20, 345, 256, "Memo7");
  t.box(nullptr, 370, 20, 345, 256, "MemoEcgCard");
  text(t, "CardInstitutionName", 126, 24, 241, 23, {"[institution/name]"}, 11, true);
  logo(t, "CardLogo", 33, 25, 84, 72);
  text(t, "CardDepartment", 125, 52, 242, 16, {"[institution/department]"}, 9).Font.Italic = true;
  t.hline(nullptr, 125, 69, 241);
  TfrMemoView& other =
      text(t, "CardOtherData", 125, 70, 242, 27, {"[institution/data]"}, 9, false, haLeft, vaTop);
  other.WordWrap = true;
  text(t, "Memo26", 33, 108, 103, 14, {DN_(R, "Fecha del estudio")}, 9, true);
  text(t, "Memo27", 140, 108, 77, 14, {"[studyDateTime]"}, 9, false, haRight);
  text(t, "Memo23", 33, 123, 320, 14, {DN_(R, "Paciente: [demo/patient/name] [demo/patient/surname]")}, 9,
       true);
  bodyLine(t, 33, 138, {"Memo9", "Memo36", "Memo34", "Memo37", "Memo35", "Memo38"});
  text(t, "Memo31", 33, 159, 140, 9, {"[PR_INTERVAL]"}, 7, false, haLeft, vaCenter);
  text(t, "Memo21", 181, 159, 140, 9, {"[SYS_BP_PER_STAGE][DIA_BP_PER_STAGE]"}, 7, false, haLeft, vaCenter);
  text(t, "Memo29", 33, 169, 140, 9, {"[QRS_INTERVAL]"}, 7, false, haLeft, vaCenter);
  text(t, "Memo30", 33, 179, 140, 9, {"[QT_INTERVAL]"}, 7, false, haLeft, vaCenter);
  text(t, "Memo32", 33, 189, 140, 9, {"[ST_SLOPE]"}, 7, false, haLeft, vaCenter);
  TfrMemoView& conclusion =
      text(t, "Memo39", 29, 201, 327, 73, {DN_(R, "Conclusión")}, 8, true, haLeft, vaTop);
  conclusion.FrameTyp = frTop;
  t.rich(nullptr, 33, 215, 319, 56, "CardTextConclusion");
  text(t, "Memo22", 601, 265, 112, 10, {DN_(R, "15 mm/seg - 6 mm/mV")}, 7, false, haLeft, vaTop);
}

}  // namespace

// `index` must lie between 0 and the number of pages; 1 puts the new page right after the first.
// The list holds pages by unique_ptr, so `page` stays valid even when the list moves its elements.
void insertConclusionPage(TfrReport& report, int index, const std::string& rtf,
                          std::optional<int> signatureTop) {
  TfrPage& page =
      **report.Pages.insert(report.Pages.begin() + index, std::make_unique<TfrPage>(2100, 2970, poLandscape));
  TemplateBuilder t(page);
  t.box(nullptr, 20, 20, 1022, 48);
  patientLines(t, 26);
  const TemplateBox& box = continuedConclusion;
  // The frame starts 15 units above the text to leave a line for the title and ends one unit below
  // it: 72 to 736, the same bottom as the conclusions frame on page 1.
  TfrMemoView& frame = text(t, "ContinuedConclusions", 20, box.y - 15, 1022, box.height + 16,
                            {DN_(R, "Conclusiones (continuación)")}, 8, true, haLeft, vaTop);
  frame.FrameTyp = frAll;
  TfrRichView& rest = t.rich(nullptr, box.x, box.y, box.width, box.height, "ContinuedConclusion");
  rest.RichText = rtf;
  // The text is already final, so a word in square brackets must print as it stands and not be
  // taken for a variable.
  rest.ExpandVariables = false;
  if (signatureTop) {
    // 560 is the tallest text that EcgConclusion keeps together with a signature: 87 + 560 + 6 =
    // 653. The picture then ends at 733, still inside the frame that ends at 736.
    const int top = box.y + *signatureTop + signatureGap;
    t.picture(nullptr, 786, top, 250, 80, "ContinuedSign", "[institution/logo]").Centered = true;
    text(t, "ContinuedDoctor", 805, top + 63, 200, 16, {"[demo/doctorName]"}, 9, false, haCenter, vaTop);
  }
  // Comes last because it works on the page as it stands: a memo added after it would keep its
  // source text.
  translatePage(page);
}

void buildEcgReportTemplate(TfrReport& report) {
  report.Title = "Informe <REPORT_NAME>";
  landscapePage(report);
  cardPage(report);
}
