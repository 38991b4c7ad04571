// The protocol catalogue "PROTOCOLS" and the protocol element shared with the study
// documents.

#include <array>

#include "BuiltInCatalogues.h"
#include "MapCursor.h"
#include "TErgoProtocol.h"
#include "TVclErgoDatabase.h"
#include "TextFormat.h"
#include "Translation.h"
#include "XmlStore.h"
#include "XmlUtil.h"

namespace {

// The position of a word in these three arrays is the code that a protocol or stage holds, so
// their order is fixed: "STAGE" reads as mode 0 and "RECOVERY" as phase 2.
constexpr auto typeWords = TErgoProtocol::typeTexts;
constexpr std::array<const char*, 2> modeWords = {"STAGE", "RAMP"};
constexpr std::array<const char*, 3> phaseWords = {"REST", "EXERCISE", "RECOVERY"};

// The comparison is exact, case included: "RAMP" gives 1, "ramp" gives none, which callers can
// tell from code 0.
template <size_t N>
std::optional<int> codeOf(const std::array<const char*, N>& words, std::string_view word) {
  for (size_t i = 0; i < N; ++i)
    if (word == words[i]) return static_cast<int>(i);
  return std::nullopt;
}

// Inverse of codeOf. A code outside the array, negative ones included, gives null, so the result
// has to be tested before it is written.
template <size_t N>
const char* wordOf(const std::array<const char*, N>& words, int code) {
  return code >= 0 && code < static_cast<int>(N) ? words[code] : nullptr;
}

// A protocol name through the translation catalogue; unknown names stay as written.
std::string translatedName(const char* name) {
  // The empty name skips the lookup because gettext answers an empty message with the catalogue's
  // header.
  return *name ? i18n::dgettext("default", name) : "";
}

double number(pugi::xml_node element, const char* name) {
  return text::parseStoredDecimal(getElementText(element, name)).value_or(0.0);
}

// The fallback replaces only text that is no number: with fallback 1, "0" is still false and "2"
// is true.
bool flag(pugi::xml_node element, const char* name, int fallback) {
  return parseDecimal(getElementText(element, name)).value_or(fallback) != 0;
}

}  // namespace

// A type, mode or phase word that the arrays lack leaves the object's own value in place, while
// the stages are replaced outright. The type has to be set before the stage loop, which picks each
// stage's parameters by it.
void TVclErgoDatabase::readProtocol(pugi::xml_node element, TErgoProtocol& protocol) {
  if (const auto type = codeOf(typeWords, element.attribute("type").value())) protocol.setType(*type);
  if (const auto mode = codeOf(modeWords, element.attribute("mode").as_string("0"))) protocol.setMode(*mode);
  protocol.setAutoPrint(flag(element, "autoPrint", 0));
  protocol.setName(translatedName(element.attribute("name").value()));
  protocol.clearStages();
  for (pugi::xml_node stageElement : element.children("stage")) {
    // Inserting at the current count appends, so stages follow the order of their elements; the
    // "order" and "stageCount" attributes that writeProtocol adds are not consulted.
    TErgoProtocolStage& stage = *protocol.insertStage(protocol.getStageCount());
    if (const auto phase = codeOf(phaseWords, getElementText(stageElement, "phase"))) stage.setPhase(*phase);
    stage.setDuration(number(stageElement, "duration"));
    if (protocol.getType() == TErgoProtocol::treadmill) {
      stage.setParameter("speed", number(stageElement, "speed"), "km/h");
      stage.setParameter("incline", number(stageElement, "incline"), "%");
    } else if (protocol.getType() == TErgoProtocol::ergometer) {
      stage.setParameter("workload", number(stageElement, "workload"), "watts");
    }
    stage.setComment(getElementText(stageElement, "comment"));
    stage.setPrintStage(flag(stageElement, "printStage", 1));
    stage.setStageVisible(flag(stageElement, "stageVisible", 1));
  }
}

// A type or mode code without a word omits its attribute, and readProtocol then keeps what its
// object had. Durations and parameters are written with one decimal, so a speed of 4.27 is stored
// as 4.3.
void TVclErgoDatabase::writeProtocol(pugi::xml_node element, const TErgoProtocol& protocol) {
  if (const char* type = wordOf(typeWords, protocol.getType())) element.append_attribute("type") = type;
  if (const char* mode = wordOf(modeWords, protocol.getMode())) element.append_attribute("mode") = mode;
  addTextElement(element, "autoPrint", protocol.getAutoPrint() ? "1" : "0");
  element.append_attribute("name") = protocol.getName().c_str();
  element.append_attribute("stageCount") = text::formatInt(protocol.getStageCount()).c_str();
  for (int i = 0; i < protocol.getStageCount(); ++i) {
    const TErgoProtocolStage& stage = *protocol.getStage(i);
    pugi::xml_node stageElement = element.append_child("stage");
    stageElement.append_attribute("order") = text::formatInt(i + 1).c_str();
    const char* phase = wordOf(phaseWords, stage.getPhase());
    addTextElement(stageElement, "phase", phase ? phase : "");
    addTextElement(stageElement, "duration", text::formatFixed(stage.getDuration(), 1));
    if (protocol.getType() == TErgoProtocol::treadmill) {
      addTextElement(stageElement, "speed", text::formatFixed(stage.getParameter("speed", "km/h"), 1));
      addTextElement(stageElement, "incline", text::formatFixed(stage.getParameter("incline", "%"), 1));
    } else if (protocol.getType() == TErgoProtocol::ergometer) {
      addTextElement(stageElement, "workload", text::formatFixed(stage.getParameter("workload", "watts"), 1));
    }
    addTextElement(stageElement, "comment", stage.getComment());
    addTextElement(stageElement, "printStage", stage.getPrintStage() ? "1" : "0");
    addTextElement(stageElement, "stageVisible", stage.getStageVisible() ? "1" : "0");
  }
}

// Names are translated while reading, so the map is keyed by the translated names and getProtocol
// has to be asked for those. When two elements end up with the same name, the later one stays.
void TVclErgoDatabase::loadProtocols() {
  const std::filesystem::path path = file("PROTOCOLS");
  if (!catalogueExists("PROTOCOLS")) writeDefaultProtocols();
  protocols.clear();
  pugi::xml_document document;
  xmlstore::load(path, document);
  for (pugi::xml_node element : document.document_element().children("protocol")) {
    TErgoProtocol protocol;
    readProtocol(element, protocol);
    protocols[protocol.getName()] = protocol;
  }
}

void TVclErgoDatabase::writeDefaultProtocols() {
  xmlstore::saveBytes(builtin::protocols(), file("PROTOCOLS"));
}

void TVclErgoDatabase::saveProtocols() {
  pugi::xml_document document;
  pugi::xml_node root = xmlstore::createRoot(document, "protocolTable", true);
  for (const auto& [name, protocol] : protocols) writeProtocol(root.append_child("protocol"), protocol);
  xmlstore::save(document, file("PROTOCOLS"));
}

// Hands out a copy: changes to it reach the catalogue only through setProtocol. A miss leaves
// `protocol` untouched.
bool TVclErgoDatabase::getProtocol(const std::string& name, TErgoProtocol& protocol) {
  const auto found = protocols.find(name);
  if (found == protocols.end()) return false;
  protocol = found->second;
  return true;
}

void TVclErgoDatabase::setProtocol(const std::string& name, const TErgoProtocol& protocol) {
  TErgoProtocol& stored = protocols[name];
  stored = protocol;
  // The assignment brought the source's own name along, so the name is set after it. Key and
  // stored name must agree, because loadProtocols rebuilds the keys from the names.
  stored.setName(name);
  saveProtocols();
}

// An unknown name removes nothing, yet the file is still rewritten.
void TVclErgoDatabase::deleteProtocol(const std::string& name) {
  protocols.erase(name);
  saveProtocols();
}

std::optional<std::string> TVclErgoDatabase::firstProtocolName(int type) {
  protocolCursor.reset();
  return nextProtocolName(type);
}

// Continues from the cursor that firstProtocolName resets, stepping over protocols of other types.
// There is one cursor for all types, so two walks cannot be interleaved.
std::optional<std::string> TVclErgoDatabase::nextProtocolName(int type) {
  std::optional<std::string> name = advanceCursor(protocols, protocolCursor);
  while (name && protocols.at(*name).getType() != type) name = advanceCursor(protocols, protocolCursor);
  return name;
}
