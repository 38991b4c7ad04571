#pragma once
// Internal to review/reports: the resting-ECG template, a landscape A4 page with the
// heading, measures, 12-lead strip, rhythm strip and conclusion, and a portrait A4 page
// with the pocket card; and the landscape pages that carry a conclusion longer than its box.
#include <optional>
#include <string>

class TfrReport;

// A box of the template, report units.
struct TemplateBox {
  int x, y, width, height;
};
// The conclusion's text on a further page, and the room that the signature and the doctor's
// name take under its last line, a gap above them included.
inline constexpr TemplateBox continuedConclusion{22, 87, 1016, 648};
inline constexpr int signatureGap = 6;
inline constexpr int signatureHeight = 82 + signatureGap;

void buildEcgReportTemplate(TfrReport& report);
// Inserts at `index` a page that continues the conclusion: page 1's patient lines,
// "Conclusiones (continuación)" and `rtf`; with `signatureTop` (units below the text's top),
// the signature and the doctor's name there. Its texts take the current language.
void insertConclusionPage(TfrReport& report, int index, const std::string& rtf,
                          std::optional<int> signatureTop);
