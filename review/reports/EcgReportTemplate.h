#pragma once
// Internal to review/reports: the resting-ECG template, a landscape A4 page with the
// heading, measures, 12-lead strip, rhythm strip and conclusion, and a portrait A4 page
// with the pocket card.
class TfrReport;

void buildEcgReportTemplate(TfrReport& report);
