#pragma once
// Internal to review/reports: the two stress-test templates, seven pages each on A4
// portrait (summary; tables and trends; ST level trends; ST slope trends; averaged beats;
// event strips; full disclosure), with 13 leads (CM5 included) or 12.
class TfrReport;

void buildErgoReportTemplate(TfrReport& report, bool thirteenLeads);
