#include "EcgConclusion.h"

#include "EcgReportTemplate.h"
#include "TfrRichView.h"

namespace {

TfrRichView textBox(const std::string& rtf, int width) {
  TfrRichView box;
  box.dx = width;
  box.RichText = rtf;
  return box;
}

// The lines that fit the card, the note after them; the whole text when it fits.
std::string cardText(const std::string& rtf, const TfrView& cardBox, const std::string& note) {
  TfrRichView card = textBox(rtf, cardBox.dx);
  for (int height = cardBox.dy; !card.SplitAt(height).empty();) {
    card.AddLine(note);
    const int overflow = card.TextHeight() - cardBox.dy;
    if (overflow <= 0 || overflow >= height) break;
    height -= overflow;
    card.RichText = rtf;
  }
  return card.RichText;
}

}  // namespace

EcgConclusion::EcgConclusion(const std::string& rtf, const TfrView& pageBox, const TfrView* cardBox,
                             const std::string& note) {
  TfrRichView page = textBox(rtf, pageBox.dx);
  std::string rest = page.SplitAt(pageBox.dy);
  first = page.RichText;
  while (!rest.empty()) {
    TfrRichView next = textBox(rest, continuedConclusion.width);
    rest = next.SplitAt(continuedConclusion.height);
    // The last page keeps room for the signature under its text: when the page is too full
    // for it, the last line goes on with the signature to a page of its own.
    if (rest.empty() && next.TextHeight() > continuedConclusion.height - signatureHeight)
      rest = next.SplitAt(next.TextHeight() - 1);
    further.push_back(next.RichText);
    if (rest.empty()) lastHeight = next.TextHeight();
  }
  if (cardBox) card = cardText(rtf, *cardBox, note);
}
