#pragma once
// A prepared report written to PDF files as the reader gets it other than by the export:
// drawn page by page as the preview draws it, and printed.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <filesystem>
#include <string>

#include "ReportUnits.h"
#include "TfrPageRenderer.h"
#include "TfrPrintJob.h"
#include "TfrReport.h"

// The report's pages drawn as the preview draws them, each on a sheet of its size.
inline void drawAsPreview(const TfrReport& report, const std::filesystem::path& path) {
  QPdfWriter writer(QString::fromStdString(path.string()));
  writer.setResolution(72);
  writer.setPageMargins(QMarginsF());
  QPainter painter;
  for (const auto& page : report.PreparedPages()) {
    writer.setPageSize(
        QPageSize(QSizeF(page->PaperWidth / 10.0, page->PaperHeight / 10.0), QPageSize::Millimeter));
    if (!painter.isActive())
      painter.begin(&writer);
    else
      writer.newPage();
    TfrPageRenderer::Draw(*page, painter, report_units::pixelsPerUnit(72));
  }
}

inline void print(const TfrReport& report, const std::filesystem::path& path) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path.string()));
  ASSERT_TRUE(TfrPrintJob(report, printer).print());
}

// A conclusion of COUNT lines, "Renglon101" onwards, as stored rich text.
inline std::string numberedConclusion(int count) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  for (int i = 1; i <= count; ++i)
    rtf += "Renglon" + std::to_string(100 + i) + " de la conclusion del estudio\\par ";
  return rtf + "}";
}
