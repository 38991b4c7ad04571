/*
 * Copies the leading number into a plain string with a point as separator, then has
 * text::parseDouble convert it.
 */
#include "DecimalText.h"

#include <string>

#include "TextFormat.h"

namespace {

bool isDigit(const QString& text, qsizetype at) {
  return at < text.size() && text[at].unicode() >= u'0' && text[at].unicode() <= u'9';
}

}  // namespace

std::optional<double> leadingDecimal(const QString& text) {
  qsizetype at = 0;
  while (at < text.size() && text[at].isSpace()) ++at;
  std::string number;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
    number += static_cast<char>(text[at++].unicode());
  bool digits = false;
  for (; isDigit(text, at); ++at, digits = true) number += static_cast<char>(text[at].unicode());
  // The separator counts only with a digit after it: "3,5 km/h" yields "3.5", while "3. " yields
  // "3".
  if (at < text.size() && (text[at] == u'.' || text[at] == u',') && isDigit(text, at + 1)) {
    number += '.';
    for (++at; isDigit(text, at); ++at, digits = true) number += static_cast<char>(text[at].unicode());
  }
  // A lone sign or separator is not a number.
  if (!digits) return std::nullopt;
  return text::parseDouble(number);
}
