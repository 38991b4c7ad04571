#pragma once
// A few calls that put bands, memos, lines, pictures and placeholders on a template page, in
// report units (3.6 per millimetre): the reports build their templates with them.
#include <string>
#include <vector>

#include "TfrMemoView.h"
#include "TfrPage.h"

class TfrLineView;
class TfrPictureView;
class TfrRichView;

class TemplateBuilder {
 public:
  explicit TemplateBuilder(TfrPage& page) : page_(page) {}

  TfrBand& band(const std::string& name, int type, int top, int height, const std::string& dataset = {});

  // A memo of the band (or of the page when band is null); font size in points.
  TfrMemoView& memo(TfrBand* band, int x, int y, int w, int h, std::vector<std::string> lines,
                    double size = 9, bool bold = false, int align = haLeft, const std::string& name = {});
  // An empty framed box, grey filled when asked; never stretched.
  TfrMemoView& box(TfrBand* band, int x, int y, int w, int h, const std::string& name = {}, int sides = frAll,
                   bool grey = false);
  TfrLineView& hline(TfrBand* band, int x, int y, int w, double width = 1.0);
  TfrLineView& vline(TfrBand* band, int x, int y, int h);
  TfrPictureView& picture(TfrBand* band, int x, int y, int w, int h, const std::string& name,
                          const std::string& expression);
  TfrRichView& rich(TfrBand* band, int x, int y, int w, int h, const std::string& name);
  // A placeholder that the report replaces by a graphic view: an empty framed memo.
  TfrMemoView& placeholder(TfrBand* band, int x, int y, int w, int h, const std::string& name);

  TfrPage& page() { return page_; }

 private:
  TfrPage& page_;
};
