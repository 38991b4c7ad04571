// The study document "%08d.study": the study's record, protocol, risk factors and results.
#include "FileFailure.h"
#include "TErgoResultSet.h"
#include "TErgoStudy.h"
#include "TEventList.h"
#include "TTrend.h"
#include "TValue.h"
#include "TValueArray.h"
#include "TVclErgoDatabase.h"
#include "TextFormat.h"
#include "Translation.h"
#include "XmlStore.h"
#include "XmlUtil.h"

namespace {

// Counts beyond this are not read: no result of a study holds that many values.
constexpr int maxResultCount = 1 << 20;

// These names are the file format: readResult compares against the same literals, so a new kind
// needs an entry here and a branch in both writeResult and readResult. A kind without a name
// yields nullptr, and writeStudyDocument then leaves that result out.
const char* elementName(int kind) {
  switch (kind) {
    case TResult::valueKind:
      return "valueResult";
    case TResult::valueArrayKind:
      return "valueArrayResult";
    case TResult::eventKind:
      return "eventResult";
    case TResult::eventListKind:
      return "eventListResult";
    case TResult::trendKind:
      return "trendResult";
    default:
      return nullptr;
  }
}

// Puts a space after each number, the last one included: {1, 2.5} gives "1 2.5 ", and an empty
// vector gives an empty string.
std::string numberList(const std::vector<double>& numbers) {
  std::string text;
  for (double number : numbers) text += text::formatG(number) + ' ';
  return text;
}

// Text that does not parse counts as 0.0, so a damaged number does not stop the document from
// opening; countAttribute throws instead.
double numberAttribute(pugi::xml_node element, const char* name) {
  return text::parseStoredDecimal(element.attribute(name).value()).value_or(0.0);
}

int countAttribute(pugi::xml_node element) {
  const char* text = element.attribute("count").value();
  const std::optional<int> count = parseDecimal(text);
  if (!count) throw ErgoError("'" + std::string(text) + "' is not a valid integer value");
  // Must come before callers cast to size_t, where -1 would turn into a huge length. 1048576 still
  // passes, 1048577 throws.
  if (*count < 0 || *count > maxResultCount)
    throw ErgoError("'" + std::string(text) + "' is not a valid count");
  return *count;
}

// readResult depends on getting at most maxCount numbers: it copies them into a vector of that
// size, or indexes an earlier list by the length of a later one. Fewer are acceptable.
std::vector<double> numbers(pugi::xml_node element, const char* name, size_t maxCount) {
  return parseDoubles(getElementText(element, name), maxCount);
}

}  // namespace

// Goes by the object's dynamic type, while the element's name came from its kind. The two must
// agree, or readResult will look for attributes and lists that were not written.
void TVclErgoDatabase::writeResult(pugi::xml_node element, const TResult& result) {
  if (const auto* value = dynamic_cast<const TValue*>(&result)) {
    element.append_attribute("value") = text::formatG(value->value).c_str();
  } else if (const auto* array = dynamic_cast<const TValueArray*>(&result)) {
    element.append_attribute("count") = text::formatInt(static_cast<long long>(array->values.size())).c_str();
    addTextElement(element, "values", numberList(array->values));
  } else if (const auto* event = dynamic_cast<const TEvent*>(&result)) {
    element.append_attribute("timestamp") = text::formatG(event->start).c_str();
    element.append_attribute("duration") = text::formatG(event->duration).c_str();
    element.append_attribute("value") = text::formatG(event->value).c_str();
  } else if (const auto* list = dynamic_cast<const TEventList*>(&result)) {
    element.append_attribute("count") = text::formatInt(static_cast<long long>(list->events.size())).c_str();
    // Events are stored as three parallel lists, where position i in each belongs to the same
    // event. Events (1, 0.5, 80) and (4, 1, 90) become timestamps "1 4 ", durations "0.5 1 " and
    // values "80 90 ". Descriptions are not stored; readResult takes them from the list itself.
    std::vector<double> starts, durations, values;
    for (const TEvent& e : list->events) {
      starts.push_back(e.start);
      durations.push_back(e.duration);
      values.push_back(e.value);
    }
    addTextElement(element, "timestamps", numberList(starts));
    addTextElement(element, "durations", numberList(durations));
    addTextElement(element, "values", numberList(values));
  } else if (const auto* trend = dynamic_cast<const TTrend*>(&result)) {
    element.append_attribute("count") = text::formatInt(trend->getCount()).c_str();
    std::vector<double> times, values;
    for (int i = 0; i < trend->getCount(); ++i) {
      times.push_back(trend->getTime(i));
      values.push_back(trend->getValue(i));
    }
    addTextElement(element, "timestamps", numberList(times));
    addTextElement(element, "values", numberList(values));
  }
}

// The element's name picks the branch and the cast confirms it; on a mismatch the result stays as
// it was. Events are appended to those already in the list, so it should be empty beforehand. A
// bad count throws ErgoError.
void TVclErgoDatabase::readResult(pugi::xml_node element, TResult& result) {
  const std::string_view name = element.name();
  if (name == "valueResult") {
    if (auto* value = dynamic_cast<TValue*>(&result)) value->value = numberAttribute(element, "value");
  } else if (name == "valueArrayResult") {
    auto* array = dynamic_cast<TValueArray*>(&result);
    if (!array) return;
    const int count = countAttribute(element);
    // The stored count fixes the length even when fewer numbers follow: with count 5 and three
    // numbers, an array that was empty ends with two zeros.
    array->values.resize(static_cast<size_t>(count));
    const std::vector<double> read = numbers(element, "values", static_cast<size_t>(count));
    std::copy(read.begin(), read.end(), array->values.begin());
  } else if (name == "eventResult") {
    if (auto* event = dynamic_cast<TEvent*>(&result)) {
      event->start = numberAttribute(element, "timestamp");
      event->duration = numberAttribute(element, "duration");
      event->value = numberAttribute(element, "value");
    }
  } else if (name == "eventListResult") {
    auto* list = dynamic_cast<TEventList*>(&result);
    if (!list) return;
    const std::vector<double> starts =
        numbers(element, "timestamps", static_cast<size_t>(countAttribute(element)));
    // Each list is capped by the length of the one before, so values is never the longest and its
    // size is a valid bound for all three. With 4 starts, 3 durations and 2 values, two events are
    // added.
    const std::vector<double> durations = numbers(element, "durations", starts.size());
    const std::vector<double> values = numbers(element, "values", durations.size());
    for (size_t i = 0; i < values.size(); ++i)
      list->events.emplace_back(list->description, starts[i], durations[i], values[i]);
  } else if (name == "trendResult") {
    auto* trend = dynamic_cast<TTrend*>(&result);
    if (!trend) return;
    const std::vector<double> times =
        numbers(element, "timestamps", static_cast<size_t>(countAttribute(element)));
    const std::vector<double> values = numbers(element, "values", times.size());
    for (size_t i = 0; i < values.size(); ++i) trend->add(times[i], values[i]);
  }
}

// With null parts, only the record and a non-blank protocol type are written, without risk factors
// or results.
void TVclErgoDatabase::writeStudyDocument(const std::filesystem::path& path, const StudyRecord& record,
                                          const StudyDocumentParts* parts) {
  pugi::xml_document document;
  pugi::xml_node root = xmlstore::createRoot(document, "ergoStudy", true);
  writeStudyRecord(root, record);
  // A rebuilt study index takes the protocol type from here.
  if (!parts && !trimmed(record.protocolType.str()).empty())
    root.append_child("protocol").append_attribute("type") = trimmed(record.protocolType.str()).c_str();
  if (parts) {
    writeProtocol(root.append_child("protocol"), parts->protocol);
    writeRiskFactorTable(root.append_child("riskFactorTable"), parts->riskFactors);
    pugi::xml_node resultSet = root.append_child("resultSet");
    // The result set itself keeps the position of this walk, so nothing in the loop may start
    // another one over the same set.
    for (const char* name = parts->resultSet.firstResultName(); name;
         name = parts->resultSet.nextResultName()) {
      const TResult* result = parts->resultSet.getResult(name);
      const char* element = elementName(result->kind);
      if (!element) continue;
      pugi::xml_node resultElement = resultSet.append_child(element);
      resultElement.append_attribute("name") = name;
      writeResult(resultElement, *result);
    }
  }
  // Saving comes last: an exception while the document is being built leaves the existing file
  // untouched.
  xmlstore::save(document, path);
}

// Returns false only when the XML does not parse; other failures reach the caller as exceptions.
// The parts are filled in place, so an exception midway can leave them partly read.
bool TVclErgoDatabase::readStudyDocument(const std::filesystem::path& path, const StudyDocumentParts& parts,
                                         std::optional<int> id) {
  pugi::xml_document document;
  try {
    xmlstore::load(path, document);
  } catch (const XmlParseError&) {
    return false;
  }
  const pugi::xml_node root = document.document_element();
  // A missing or non-numeric id parses to an empty optional, which also differs from the expected
  // one and is refused. This precedes any change to the parts. Without an expected id, the check
  // is skipped.
  if (id && parseDecimal(root.attribute("id").value()) != id)
    refuseStudyFile(
        path, *id,
        i18n::substitute(i18n::_("su raíz indica el estudio \"%s\"."), {root.attribute("id").value()}));
  // Sections are optional: an absent one leaves its part unchanged.
  if (const pugi::xml_node protocol = firstElement(root, "protocol")) readProtocol(protocol, parts.protocol);
  if (const pugi::xml_node table = firstElement(root, "riskFactorTable")) {
    if (const int skipped = readRiskFactorTable(table, parts.riskFactors))
      note(i18n::N_("Se pasaron por alto %s factores de riesgo de \"%s\" cuyo estado no es un número."),
           {std::to_string(skipped), path.filename().string()});
  }
  if (const pugi::xml_node resultSet = firstElement(root, "resultSet")) {
    for (pugi::xml_node element : resultSet.children()) {
      if (element.type() != pugi::node_element) continue;
      // Results are looked up, not created, so the set must already hold them; elements with
      // unknown names are passed over.
      if (TResult* result = parts.resultSet.getResult(element.attribute("name").value())) try {
          readResult(element, *result);
        } catch (const ErgoError& error) {
          // readResult does not know which file it reads, so the path is added to the message
          // here.
          throw ErgoError(path.string() + ": " + error.what());
        }
    }
  }
  return true;
}

// The parts only refer to the study's own objects, so its protocol and result set must exist
// before the call.
void TVclErgoDatabase::writeStudyDocument(const std::filesystem::path& path, const StudyRecord& record,
                                          TErgoStudy& study) {
  const StudyDocumentParts parts{*study.protocol, study.riskFactors, *study.resultSet};
  writeStudyDocument(path, record, &parts);
}

// Passing the study's id means the root's id is checked here every time.
bool TVclErgoDatabase::readStudyDocument(const std::filesystem::path& path, TErgoStudy& study) {
  return readStudyDocument(path, StudyDocumentParts{*study.protocol, study.riskFactors, *study.resultSet},
                           study.id);
}
