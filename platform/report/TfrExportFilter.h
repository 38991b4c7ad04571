#pragma once
// The export-filter interface: the engine walks the prepared pages and hands every page,
// every object and every memo text line (at the position the preparation computed) to
// the filter. Coordinates are report units from the page's top-left corner.
#include <string>

class TfrView;

class TfrExportFilter {
 public:
  virtual ~TfrExportFilter() = default;
  virtual void OnBeginDoc() {}
  virtual void OnEndDoc() {}
  // pageWidth, pageHeight: the prepared page's paper in tenths of a millimetre.
  virtual void OnBeginPage(int pageWidth, int pageHeight) = 0;
  virtual void OnEndPage() {}
  virtual void OnData(int x, int y, TfrView& view) = 0;
  virtual void OnText(int x, int y, const std::string& text, TfrView& view) = 0;
};
