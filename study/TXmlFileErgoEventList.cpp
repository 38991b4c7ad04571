/*
 * Keeps a study's events in memory and moves them between the list and an XML file. Loading first
 * creates as many events as the root's count allows and then fills them through their index
 * attribute, so the order of the elements does not matter. Saving numbers the events by their
 * place in the list.
 */
#include "TXmlFileErgoEventList.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "ErgoError.h"
#include "TextFormat.h"
#include "XmlFile.h"

namespace {

// An attribute that must hold a decimal integer; throws the conversion error, naming the
// file, otherwise.
long long integerOf(const pugi::xml_attribute& attribute, const std::string& path) {
  std::optional<long long> value = text::parseInt(attribute.value());
  if (!value) throw ErgoError(path + ": '" + attribute.value() + "' is not a valid integer value");
  return *value;
}

}  // namespace

TXmlFileErgoEventList::TXmlFileErgoEventList(TSignal* signal, const std::string& path, FileMode mode)
    : signal(signal), path(path) {
  if (mode == FileMode::open)
    load();
  else if (mode == FileMode::create)
    save();
}

TXmlFileErgoEventList::~TXmlFileErgoEventList() = default;

TErgoEvent* TXmlFileErgoEventList::getEvent(int index) {
  if (index < 0 || index >= getCount()) return nullptr;
  return events[index].get();
}

TErgoEvent* TXmlFileErgoEventList::addEvent() {
  // getCount() is read before the push, so the number passed equals the new event's index: 0 for
  // the first.
  events.push_back(std::make_unique<TErgoEvent>(getCount(), signal));
  return events.back().get();
}

void TXmlFileErgoEventList::deleteEvent(int index) {
  if (index < 0 || index >= getCount()) return;
  // Frees the event, so pointers to it dangle. Later events move down one index, but pointers to
  // them stay valid because the vector holds only their owners.
  events.erase(events.begin() + index);
}

void TXmlFileErgoEventList::load() {
  // A study with no events file starts with an empty list instead of an error.
  if (!std::filesystem::exists(path)) return;
  pugi::xml_document document;
  loadXmlFile(document, path);
  pugi::xml_node root = document.document_element();
  pugi::xpath_node_set elements = root.select_nodes("descendant::event");

  // The list holds as many events as the root's count says, but never more than the
  // document has elements for.
  long long count = std::clamp<long long>(integerOf(root.attribute("count"), path), 0, elements.size());
  // With three elements, a count of 5 creates three events, a count of 2 creates two and a count
  // of -1 none.
  for (long long i = 0; i < count; ++i) addEvent();

  for (const pugi::xpath_node& element : elements) {
    pugi::xml_node node = element.node();
    pugi::xml_attribute index = node.attribute("index"), position = node.attribute("position"),
                        duration = node.attribute("duration"), description = node.attribute("description"),
                        showReport = node.attribute("showReport");
    // An element that lacks one of the five attributes is skipped whole, and its event stays as
    // addEvent() made it.
    if (!index || !position || !duration || !description || !showReport) continue;
    long long i = integerOf(index, path);
    // Elements beyond the count are ignored. When two share an index, the later one overwrites the
    // earlier.
    if (i < 0 || i >= getCount()) continue;
    TErgoEvent& event = *events[i];
    // An unreadable position or duration becomes 0, whereas a malformed index or showReport makes
    // the load throw.
    event.position = text::parseStoredDecimal(position.value()).value_or(0.0);
    event.duration = text::parseStoredDecimal(duration.value()).value_or(0.0);
    event.setDescription(description.value());
    event.showReport = integerOf(showReport, path) == 1;
  }
}

void TXmlFileErgoEventList::save() {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("ergoEventList");
  root.append_attribute("count").set_value(text::formatInt(getCount()).c_str());
  for (int i = 0; i < getCount(); ++i) {
    const TErgoEvent& event = *events[i];
    pugi::xml_node node = root.append_child("event");
    node.append_attribute("index").set_value(text::formatInt(i).c_str());
    node.append_attribute("position").set_value(text::formatG(event.position).c_str());
    node.append_attribute("duration").set_value(text::formatG(event.duration).c_str());
    node.append_attribute("description").set_value(event.description.c_str());
    node.append_attribute("showReport").set_value(event.showReport ? "1" : "0");
  }
  saveXmlFile(document, path);
}
