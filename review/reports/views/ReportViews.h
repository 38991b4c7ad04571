#pragma once
// The program's report graphic views, registered with the report engine by class name.

// Registers the nine view classes once; the program calls it at start, before any report
// is prepared.
void registerReportViews();
