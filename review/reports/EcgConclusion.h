#pragma once
// A resting-ECG conclusion cut to the report's boxes. Page 1 keeps the lines that fit its
// box; the rest runs over further pages, each filled before the next starts, the last of
// which keeps room under its text for the signature; the card keeps the lines that fit its box and closes
// with a note that the conclusion continues in the report.
#include <string>
#include <vector>

class TfrView;

class EcgConclusion {
 public:
  EcgConclusion() = default;
  // `pageBox` and `cardBox` are the rich texts of page 1 and of the card (none: no card);
  // `note` is the card's closing line.
  EcgConclusion(const std::string& rtf, const TfrView& pageBox, const TfrView* cardBox,
                const std::string& note);

  bool continues() const { return !further.empty(); }

  std::string first;                 // page 1's lines
  std::vector<std::string> further;  // one part for each further page
  int lastHeight = 0;                // report units of the last part's text
  std::string card;
};
