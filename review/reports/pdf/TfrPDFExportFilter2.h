#pragma once
// Turns a prepared report into a PDF file whose text stays searchable: the engine's export
// walk hands every page, object and memo line to the filter, which draws them with
// QPdfWriter at 72 dpi, so that painter coordinates are points from the page's top-left
// corner. Memo text is written in Arial by style, pictures and graphic views become one
// image each (graphic views rasterised at 300 dpi), rich text is laid out by TRTF2PDF.
// The document is kept in memory and written to the stream whole at the end of the
// document, where a failure can still be reported.
//
// What QPdfWriter decides for itself: fonts are embedded as subsets of the installed faces
// (Liberation Sans for Arial) instead of being named as the reader's standard fonts, image
// objects get the writer's own names, pictures of every format Qt reads but JPEG are stored
// Flate-compressed RGB and JPEG pictures are encoded again as JPEG.
#include <QBuffer>
#include <QColor>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <string>
#include <utility>
#include <vector>

#include "TfrExportFilter.h"

class QIODevice;
class TfrCustomGraphicView;
class TfrPictureView;
class TfrReport;
class TfrRichView;
class TfrShapeView;

class TfrPDFExportFilter2 : public TfrExportFilter {
 public:
  // The creator entry of every document.
  static constexpr const char* creator = "FastReport to PDF export filter";
  // Graphic views are rasterised at this resolution.
  static constexpr double graphicDpi = 300;

  // stream: where the document goes at OnEndDoc (not owned); title: the report's.
  TfrPDFExportFilter2(QIODevice& stream, const std::string& title);
  ~TfrPDFExportFilter2() override;

  // Exports the prepared pages of the report to the file, replacing it only once the
  // whole document is written. Throws ErgoError naming the file and the reason.
  static void ExportToFile(TfrReport& report, const std::string& fileName);

  // Finishes the document and writes it to the stream; throws ErgoError when it cannot.
  void OnEndDoc() override;
  void OnBeginPage(int pageWidth, int pageHeight) override;
  void OnData(int x, int y, TfrView& view) override;
  void OnText(int x, int y, const std::string& text, TfrView& view) override;

  // The contents of an object's box (x, y: top-left corner; w, h: size; in points).
  void DrawView(double x, double y, double w, double h, TfrPictureView& view);
  void DrawView(double x, double y, double w, double h, TfrRichView& view);
  void DrawView(double x, double y, double w, double h, TfrShapeView& view);
  void DrawView(double x, double y, double w, double h, TfrCustomGraphicView& view);

 private:
  void drawFrame(double x, double y, double w, double h, const TfrView& view);

  QIODevice& stream_;
  QBuffer document_;
  QPdfWriter writer_;
  QPainter painter_;
  int pageCount_ = 0;
  // The boxes filled on the current page, in points: what a graphic view's image shows under it.
  std::vector<std::pair<QRectF, QColor>> fills_;
};
