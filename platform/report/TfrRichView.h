#pragma once
// Rich text: RTF source (or plain text) drawn into the box. Bracketed names in the
// source are expanded like a memo's unless ExpandVariables is off.
#include "TfrView.h"

#include <string>

class TfrRichView : public TfrView {
 public:
  TfrRichView() { Typ = gtAddIn; }
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrRichView>(*this); }
  void Draw(QPainter& canvas) override;

  // Appends a paragraph of plain text to the source.
  void AddLine(const std::string& text);
  // Keeps the lines that fit in the height (report units) at the box's width, the first
  // line at least, and returns the rest as RTF; empty when the whole text fits. Each
  // paragraph's lines lie one font size apart, as every output prints them, and a line fits
  // with the room of one descent under it.
  std::string SplitAt(int height);
  // The height (report units) that the text takes at the box's width: the least height in
  // which it fits.
  int TextHeight() const;

  std::string RichText;
  bool ExpandVariables = true;
};
