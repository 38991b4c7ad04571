/*
 * Overwrites memo lines in place, so a second call would look up text that is already translated.
 */
#include "ReportTranslation.h"

#include "TfrReport.h"

#include <Translation.h>

void translatePage(TfrPage& page) {
  for (const auto& object : page.Objects)
    if (object->Typ == gtMemo)
      for (auto& line : object->Memo) line = i18n::_(line);
}

void translateReport(TfrReport& report) {
  for (const auto& page : report.Pages) translatePage(*page);
}
