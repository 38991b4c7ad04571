#pragma once
// Translates a report's templates: every line of every memo on every page, one message
// id a line (brackets included), in the current language and text domain. Lines without
// translation stay as they are; pictures, lines, rich text and program views are left.
class TfrPage;
class TfrReport;

void translateReport(TfrReport& report);
void translatePage(TfrPage& page);
