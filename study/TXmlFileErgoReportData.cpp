/*
 * Holds user data and options as texts by key and moves both to and from an XML file. The built-in
 * defaults go into a third map before the file is touched, and getOption() falls back to that map
 * when no option is stored. Setters change only the memory; save() writes the file whole.
 */
#include "TXmlFileErgoReportData.h"

#include <filesystem>

#include "XmlFile.h"

namespace {

// The concatenated text below the node.
std::string textContent(const pugi::xml_node& node) {
  std::string text;
  // Recurses in document order, so text a, a child element holding b and then text c come back as
  // abc.
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      text += child.value();
    else if (child.type() == pugi::node_element)
      text += textContent(child);
  }
  return text;
}

std::string valueIn(const std::map<std::string, std::string>& map, const std::string& key) {
  auto it = map.find(key);
  // An absent key and a stored empty text look alike here; for user data hasUserData() tells them
  // apart.
  return it == map.end() ? std::string() : it->second;
}

}  // namespace

TXmlFileErgoReportData::TXmlFileErgoReportData(const std::string& path, bool create) : path(path) {
  initDefaultOptions();
  if (create)
    save();
  else
    load();
}

std::string TXmlFileErgoReportData::getUserData(const std::string& key) const {
  return valueIn(userData, key);
}

std::string TXmlFileErgoReportData::getDefaultOption(const std::string& key) const {
  return valueIn(defaults, key);
}

std::string TXmlFileErgoReportData::getOption(const std::string& key) const {
  auto it = options.find(key);
  // Only a missing key falls back to the default: an option stored as an empty text still hides
  // it.
  return it == options.end() ? getDefaultOption(key) : it->second;
}

void TXmlFileErgoReportData::initDefaultOptions() {
  for (const ReportOptionDefault& option : reportOptionDefaults) defaults.emplace(option.key, option.value);
}

void TXmlFileErgoReportData::load() {
  if (!std::filesystem::exists(path)) return;
  pugi::xml_document document;
  // Whitespace-only texts are values too.
  loadXmlFile(document, path, pugi::parse_default | pugi::parse_ws_pcdata);
  for (pugi::xml_node node : document.document_element().children()) {
    // Since whitespace texts are kept, the indentation between elements shows up as nodes of its
    // own and has to be passed over.
    if (node.type() != pugi::node_element) continue;
    pugi::xml_attribute key = node.attribute("key");
    if (!key) continue;
    std::string name = node.name();
    // A repeated key keeps its last text; elements with other names are ignored.
    if (name == "userData")
      userData[key.value()] = textContent(node);
    else if (name == "option")
      options[key.value()] = textContent(node);
  }
}

void TXmlFileErgoReportData::save() {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("ergoReport");
  auto append = [&root](const char* tag, const std::map<std::string, std::string>& entries) {
    for (const auto& [key, value] : entries) {
      pugi::xml_node node = root.append_child(tag);
      node.append_attribute("key").set_value(key.c_str());
      // An empty value still gets its element, so load() brings the key back with an empty text.
      node.append_child(pugi::node_pcdata).set_value(value.c_str());
    }
  };
  append("userData", userData);
  append("option", options);
  saveXmlFile(document, path);
}
