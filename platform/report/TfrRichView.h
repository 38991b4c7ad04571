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

  std::string RichText;
  bool ExpandVariables = true;
};
