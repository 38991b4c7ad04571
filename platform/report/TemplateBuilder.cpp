/*
 * Adds bands and objects to a template page and returns references for further settings. The page
 * takes ownership of each object through Add, and place then gives it its band, name and
 * rectangle.
 */
#include "TemplateBuilder.h"

#include "TfrLineView.h"
#include "TfrPictureView.h"
#include "TfrRichView.h"

namespace {

// Coordinates are measured on the page, not from the band: ReportPreparer subtracts the band's
// top, so y 130 in a band at 100 prints 30 below its top. A null band makes the object one that
// prints once, on the first page made from the template.
template <typename T>
T& place(T& object, TfrBand* band, int x, int y, int w, int h, const std::string& name) {
  object.Parent = band;
  object.Name = name;
  object.x = x;
  object.y = y;
  object.dx = w;
  object.dy = h;
  return object;
}

}  // namespace

TfrBand& TemplateBuilder::band(const std::string& name, int type, int top, int height,
                               const std::string& dataset) {
  TfrBand& added = page_.AddBand(name, type, top, height);
  added.DataSet = dataset;
  return added;
}

TfrMemoView& TemplateBuilder::memo(TfrBand* band, int x, int y, int w, int h, std::vector<std::string> lines,
                                   double size, bool bold, int align, const std::string& name) {
  auto& added = place(page_.Add(std::make_unique<TfrMemoView>()), band, x, y, w, h, name);
  added.Memo = std::move(lines);
  added.Font.Size = size;
  added.Font.Bold = bold;
  added.Alignment = align;
  return added;
}

// An empty memo used as a frame. With Stretched off it keeps its height even when a stretched band
// grows.
TfrMemoView& TemplateBuilder::box(TfrBand* band, int x, int y, int w, int h, const std::string& name,
                                  int sides, bool grey) {
  TfrMemoView& added = memo(band, x, y, w, h, {}, 9, false, haLeft, name);
  added.FrameTyp = sides;
  added.Stretched = false;
  if (grey) added.FillColor = QColor(0xE8, 0xE8, 0xE8);
  return added;
}

// The line is a rectangle with no height; vline likewise has no width.
TfrLineView& TemplateBuilder::hline(TfrBand* band, int x, int y, int w, double width) {
  auto& added = place(page_.Add(std::make_unique<TfrLineView>()), band, x, y, w, 0, {});
  added.SetHorizontal(true);
  added.FrameWidth = width;
  return added;
}

TfrLineView& TemplateBuilder::vline(TfrBand* band, int x, int y, int h) {
  auto& added = place(page_.Add(std::make_unique<TfrLineView>()), band, x, y, 0, h, {});
  added.SetHorizontal(false);
  return added;
}

TfrPictureView& TemplateBuilder::picture(TfrBand* band, int x, int y, int w, int h, const std::string& name,
                                         const std::string& expression) {
  auto& added = place(page_.Add(std::make_unique<TfrPictureView>()), band, x, y, w, h, name);
  // Kept in Memo, which the report's OnEnterRect handler receives for each copy.
  added.Memo = {expression};
  return added;
}

TfrRichView& TemplateBuilder::rich(TfrBand* band, int x, int y, int w, int h, const std::string& name) {
  return place(page_.Add(std::make_unique<TfrRichView>()), band, x, y, w, h, name);
}

TfrMemoView& TemplateBuilder::placeholder(TfrBand* band, int x, int y, int w, int h,
                                          const std::string& name) {
  TfrMemoView& added = box(band, x, y, w, h, name);
  return added;
}
