/*
 * Helpers for building XML elements, finding them by name and turning their text into numbers.
 * Single lookups go through firstElement and elementText; ElementTexts walks the tree once and
 * then answers by name from its list. The number readers accept malformed input without throwing:
 * list readers put 0 in place of a bad token, while parseDecimal returns nullopt.
 */
#include "XmlUtil.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "TextFormat.h"

pugi::xml_node addTextElement(pugi::xml_node parent, const char* name, std::string_view value) {
  pugi::xml_node element = parent.append_child(name);
  // The copy supplies the terminating null that set_value needs and a string_view need not have.
  element.append_child(pugi::node_pcdata).set_value(std::string(value).c_str());
  return element;
}

namespace {

// Depth first, so text inside nested elements lands between the texts around it; comments and
// processing instructions add nothing.
void appendText(pugi::xml_node node, std::string& out) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      out += child.value();
    else if (child.type() == pugi::node_element)
      appendText(child, out);
  }
}

// The unsigned parameter matters: isspace is undefined for negative values, which a plain char
// above 127 can have.
bool isBlank(unsigned char c) {
  return std::isspace(c) != 0;
}

}  // namespace

std::string elementText(pugi::xml_node node) {
  std::string text;
  appendText(node, text);
  return text;
}

pugi::xml_node firstElement(pugi::xml_node element, const char* name) {
  return element.find_node([name](pugi::xml_node node) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
  });
}

std::string getElementText(pugi::xml_node element, const char* name) {
  const pugi::xml_node found = firstElement(element, name);
  return found ? elementText(found) : std::string();
}

std::vector<double> parseDoubles(std::string_view text, size_t maxCount) {
  std::vector<double> numbers;
  size_t i = 0;
  while (numbers.size() < maxCount) {
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i == text.size()) break;
    const size_t end = std::min(text.find_first_of(" \t\n\v\f\r", i), text.size());
    // A bad token still takes its place, so later numbers keep their positions: "1.5 x 3" gives
    // 1.5, 0, 3.
    numbers.push_back(text::parseStoredDecimal(text.substr(i, end - i)).value_or(0.0));
    i = end;
  }
  return numbers;
}

std::vector<uint8_t> parseFlags(std::string_view text, size_t maxCount) {
  std::vector<uint8_t> flags;
  for (double number : parseDoubles(text, maxCount)) flags.push_back(number != 0 ? 1 : 0);
  return flags;
}

std::optional<int> parseDecimal(std::string_view text) {
  const std::string trim = trimmed(text);
  std::string_view digits = trim;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  // from_chars accepts no leading plus, hence its removal above. It must also consume everything:
  // " +12 " gives 12, but "12a" stops early and "2147483648" overflows, so both give nullopt.
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
    return std::nullopt;
  return value;
}

// Compared as unsigned, since bytes above 127 could otherwise be negative and be cut off as
// blanks.
std::string trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return std::string(text);
}

ElementTexts::ElementTexts(pugi::xml_node element) {
  collect(element);
}

void ElementTexts::collect(pugi::xml_node node) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    // Parents are entered before their children, so the first entry of a name is the first in
    // document order. The stored names and nodes point into the document, which must outlive this
    // object.
    if (std::none_of(first.begin(), first.end(), [&](const auto& entry) { return entry.first == name; }))
      first.emplace_back(name, child);
    collect(child);
  }
}

std::string ElementTexts::operator()(const char* name) const {
  for (const auto& [entryName, element] : first)
    if (entryName == name) return elementText(element);
  return {};
}
