#pragma once
// Internal to the database: element helpers and number lists shared by its XML
// readers and writers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

// Appends an element of that name holding the value as its text.
pugi::xml_node addTextElement(pugi::xml_node parent, const char* name, std::string_view value);

// The text content of the node: all text below it, in document order.
std::string elementText(pugi::xml_node node);

// The first element of that name among all descendants of the element, in document
// order; null when there is none.
pugi::xml_node firstElement(pugi::xml_node element, const char* name);

// The text content of the first element of that name among all descendants of the
// element, in document order; empty when there is none.
std::string getElementText(pugi::xml_node element, const char* name);

// Numbers one after the other, separated by white space, read by strtod rules with a
// decimal comma or point: a token that is not a number counts as 0. At most maxCount numbers.
std::vector<double> parseDoubles(std::string_view text, size_t maxCount);
// As parseDoubles, each number stored as 1 when not 0.
std::vector<uint8_t> parseFlags(std::string_view text, size_t maxCount);

// A whole decimal integer (blanks around it allowed) that fits an int; nullopt otherwise.
std::optional<int> parseDecimal(std::string_view text);

// The text without blanks and control characters at both ends.
std::string trimmed(std::string_view text);

// The first element of each name among all descendants of an element, found in one
// pass: getElementText for many names of one element.
class ElementTexts {
 public:
  explicit ElementTexts(pugi::xml_node element);
  std::string operator()(const char* name) const;

 private:
  void collect(pugi::xml_node node);
  std::vector<std::pair<std::string_view, pugi::xml_node>> first;
};
