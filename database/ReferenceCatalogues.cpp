// The reference catalogues "RISKFACTORS", "HEADINGS", "ACQTEMPLATES", "AUXTABLES" and
// "COLORS".
#include <array>

#include "BuiltInCatalogues.h"
#include "MapCursor.h"
#include "TVclErgoDatabase.h"
#include "TextFormat.h"
#include "Translation.h"
#include "XmlStore.h"
#include "XmlUtil.h"

namespace {

// Ties the element names of one auxiliary table to the member list that holds its lines. The
// pointer to member lets loadAuxTables and saveAuxTables run the same loop over all the lists.
struct AuxTable {
  const char* tableElement;
  const char* itemElement;
  std::vector<std::string> TErgoDatabase::*list;
};

// This is also the order in which saveAuxTables writes the tables. A further table needs only a
// row here and the array's size raised.
constexpr std::array<AuxTable, 6> auxTables = {{
    {"PlansTable", "Plan", &TErgoDatabase::planTable},
    {"DoctorsTable", "Doctors", &TErgoDatabase::doctorsTable},
    {"RefersTable", "Refers", &TErgoDatabase::refersTable},
    {"TreatmentTable", "Treatment", &TErgoDatabase::treatmentTable},
    {"MedicationTable", "Medication", &TErgoDatabase::medicationTable},
    {"CommentsTable", "Comments", &TErgoDatabase::commentsTable},
}};

// writeColorGroup uses the result of colorList for these names without a null test, so each name
// here needs its branch there.
constexpr std::array<const char*, 3> colorKinds = {"colorBase", "colorPoint", "colorClass"};

// Null stands for an element name that is no color list; readColorGroup skips such elements.
std::vector<std::string> EcgColorData::*colorList(std::string_view kind) {
  if (kind == "colorBase") return &EcgColorData::colorBase;
  if (kind == "colorPoint") return &EcgColorData::colorPoint;
  if (kind == "colorClass") return &EcgColorData::colorClass;
  return nullptr;
}

// A blank follows each flag, the last one too: flags 1, 0, 1 at the end of the array give "1 0 1
// ".
std::string flagList(const std::array<uint8_t, AcqTemplateData::leadCount>& flags) {
  std::string text;
  for (uint8_t flag : flags) text += flag ? "1 " : "0 ";
  return text;
}

// When fewer flags come back than the array holds, the remaining ones keep their values. The copy
// has no bound of its own and relies on parseFlags returning no more than the size it is given.
void readFlagList(std::string_view text, std::array<uint8_t, AcqTemplateData::leadCount>& flags) {
  const std::vector<uint8_t> read = parseFlags(text, flags.size());
  std::copy(read.begin(), read.end(), flags.begin());
}

// The number is compared as a decimal, so "0.5" gives 1; text that is no number gives 0.
uint8_t readFlag(std::string_view text) {
  return text::parseStoredDecimal(text).value_or(0.0) != 0 ? 1 : 0;
}

}  // namespace

// Appends to `table` without emptying it and returns how many rows were left out because their
// state is no number. With states "1", "x" and "0", two rows are added and 1 is returned.
int TVclErgoDatabase::readRiskFactorTable(pugi::xml_node element, std::vector<RiskFactorData>& table) {
  int skipped = 0;
  for (pugi::xml_node row : element.children("riskFactor")) {
    const std::optional<int> state = parseDecimal(getElementText(row, "state"));
    if (!state) {
      ++skipped;
      continue;
    }
    table.push_back({row.attribute("name").value(), *state, getElementText(row, "comment")});
  }
  return skipped;
}

// Uses the element and attribute names that readRiskFactorTable looks for, so a name changed in
// one has to change in the other.
void TVclErgoDatabase::writeRiskFactorTable(pugi::xml_node element,
                                            const std::vector<RiskFactorData>& table) {
  for (const RiskFactorData& row : table) {
    pugi::xml_node riskFactor = element.append_child("riskFactor");
    riskFactor.append_attribute("name") = row.name.c_str();
    addTextElement(riskFactor, "state", text::formatInt(row.state));
    addTextElement(riskFactor, "comment", row.comment);
  }
}

// The default file is written before the load, so a first run reads its rows through the same path
// as later ones. The list is emptied here because readRiskFactorTable only appends.
void TVclErgoDatabase::loadRiskFactors() {
  const std::filesystem::path path = file("RISKFACTORS");
  if (!catalogueExists("RISKFACTORS")) writeDefaultRiskFactors();
  riskFactors.clear();
  pugi::xml_document document;
  xmlstore::load(path, document);
  if (const int skipped = readRiskFactorTable(document.document_element(), riskFactors))
    note(i18n::N_("Se pasaron por alto %s factores de riesgo de \"%s\" cuyo estado no es un número."),
         {std::to_string(skipped), "RISKFACTORS"});
}

void TVclErgoDatabase::writeDefaultRiskFactors() {
  xmlstore::saveBytes(builtin::riskFactors(), file("RISKFACTORS"));
}

// The list has to be emptied before the existence test: createHeadingsFile saves whatever
// `headings` holds, so a missing file is created as an empty table. A file that is not well-formed
// XML still reaches the caller as XmlParseError, while other standard exceptions end here and
// loading carries on.
void TVclErgoDatabase::loadHeadings() {
  headings.clear();
  const std::filesystem::path path = file("HEADINGS");
  try {
    if (!catalogueExists("HEADINGS")) createHeadingsFile();
    pugi::xml_document document;
    xmlstore::load(path, document);
    readHeadingTable(document.document_element(), headings);
  } catch (const XmlParseError&) {
    throw;
  } catch (const std::exception&) {
    // An unreadable "HEADINGS" leaves the table as far as it was read.
  }
}

void TVclErgoDatabase::createHeadingsFile() {
  saveHeadings();
}

// The initializers follow the order of HeadingData's fields, so reordering that struct would
// silently swap texts. All eight values stay text, "printSign" and "selected" included; nothing is
// converted to a flag here.
void TVclErgoDatabase::readHeadingTable(pugi::xml_node element, std::vector<HeadingData>& table) {
  for (pugi::xml_node row : element.children("heading"))
    table.push_back({getElementText(row, "name"), getElementText(row, "department"),
                     getElementText(row, "logo"), getElementText(row, "sign"),
                     getElementText(row, "printSign"), getElementText(row, "data0"),
                     getElementText(row, "data1"), getElementText(row, "selected")});
}

void TVclErgoDatabase::writeHeading(pugi::xml_node element, const HeadingData& heading) {
  addTextElement(element, "name", heading.name);
  addTextElement(element, "department", heading.department);
  addTextElement(element, "logo", heading.logo);
  addTextElement(element, "sign", heading.sign);
  addTextElement(element, "printSign", heading.printSign);
  addTextElement(element, "data0", heading.data0);
  addTextElement(element, "data1", heading.data1);
  addTextElement(element, "selected", heading.selected);
}

// Rebuilds the whole document from `headings`, so anything in the file that the list does not hold
// is gone after a save.
void TVclErgoDatabase::saveHeadings() {
  pugi::xml_document document;
  pugi::xml_node root = xmlstore::createRoot(document, "headingTable", true);
  for (const HeadingData& heading : headings) writeHeading(root.append_child("heading"), heading);
  xmlstore::save(document, file("HEADINGS"));
}

// Emptied before reading because readAcqTemplateTable appends. The cursor is not reset here, so a
// walk over the names has to begin again with firstAcqTemplateName after a load.
void TVclErgoDatabase::loadAcqTemplates() {
  const std::filesystem::path path = file("ACQTEMPLATES");
  if (!catalogueExists("ACQTEMPLATES")) writeDefaultAcqTemplates();
  acqTemplates.clear();
  pugi::xml_document document;
  xmlstore::load(path, document);
  readAcqTemplateTable(document.document_element(), acqTemplates);
}

void TVclErgoDatabase::writeDefaultAcqTemplates() {
  xmlstore::saveBytes(builtin::acqTemplates(), file("ACQTEMPLATES"));
}

// The flags go through readFlagList and readFlag, so bad text in one template does not stop the
// others; a template without a name is still added, with an empty one.
void TVclErgoDatabase::readAcqTemplateTable(pugi::xml_node element, std::vector<AcqTemplateData>& table) {
  for (pugi::xml_node row : element.children("acqTemplate")) {
    AcqTemplateData entry;
    entry.name = row.attribute("name").value();
    readFlagList(getElementText(row, "ClearLead"), entry.ClearLead);
    readFlagList(getElementText(row, "ShowLead_1"), entry.ShowLead_1);
    readFlagList(getElementText(row, "ShowLead_2"), entry.ShowLead_2);
    entry.UseMonitor2 = readFlag(getElementText(row, "UseMonitor2"));
    entry.Selected = readFlag(getElementText(row, "Selected"));
    table.push_back(std::move(entry));
  }
}

// Fills an element that the caller has already created. Flags are written as "1" or "0" whatever
// nonzero value they hold, which readFlag turns back into 1 or 0.
void TVclErgoDatabase::writeAcqTemplate(pugi::xml_node element, const AcqTemplateData& acqTemplate) {
  element.append_attribute("name") = acqTemplate.name.c_str();
  addTextElement(element, "ClearLead", flagList(acqTemplate.ClearLead));
  addTextElement(element, "ShowLead_1", flagList(acqTemplate.ShowLead_1));
  addTextElement(element, "ShowLead_2", flagList(acqTemplate.ShowLead_2));
  addTextElement(element, "UseMonitor2", acqTemplate.UseMonitor2 ? "1" : "0");
  addTextElement(element, "Selected", acqTemplate.Selected ? "1" : "0");
}

void TVclErgoDatabase::saveAcqTemplates() {
  pugi::xml_document document;
  pugi::xml_node root = xmlstore::createRoot(document, "acqTemplateTable", true);
  for (const AcqTemplateData& acqTemplate : acqTemplates)
    writeAcqTemplate(root.append_child("acqTemplate"), acqTemplate);
  xmlstore::save(document, file("ACQTEMPLATES"));
}

std::optional<std::string> TVclErgoDatabase::firstAcqTemplateName() {
  acqTemplateCursor = 0;
  return nextAcqTemplateName();
}

// The cursor is an index into the list and stays put once it reaches the end. With two templates
// the calls give entries 0 and 1, then none on each further call. Testing against the current size
// also ends the walk if the list has shrunk meanwhile.
std::optional<std::string> TVclErgoDatabase::nextAcqTemplateName() {
  if (acqTemplateCursor >= acqTemplates.size()) return std::nullopt;
  return acqTemplates[acqTemplateCursor++].name;
}

// Unlike the other catalogues here, a missing file is not created: the lists stay as they are.
void TVclErgoDatabase::loadAuxTables() {
  const std::filesystem::path path = file("AUXTABLES");
  if (!catalogueExists("AUXTABLES")) return;
  pugi::xml_document document;
  xmlstore::load(path, document);
  for (const AuxTable& table : auxTables) {
    // "PlansTable" takes only children named "Plan", while the other tables take child elements of
    // whatever name. The node type test keeps comments and loose text between the elements out of
    // the lists.
    const bool anyItem = std::string_view(table.tableElement) != "PlansTable";
    for (pugi::xml_node tableElement : document.document_element().children(table.tableElement))
      for (pugi::xml_node item : tableElement.children())
        if (item.type() == pugi::node_element &&
            (anyItem || std::string_view(item.name()) == table.itemElement))
          (this->*table.list).push_back(elementText(item));
  }
}

// A table without lines is still written, as an empty element, and loadAuxTables reads nothing
// from it.
void TVclErgoDatabase::saveAuxTables() {
  pugi::xml_document document;
  pugi::xml_node root = xmlstore::createRoot(document, "AuxiliarTables", true);
  for (const AuxTable& table : auxTables) {
    pugi::xml_node tableElement = root.append_child(table.tableElement);
    for (const std::string& line : this->*table.list) addTextElement(tableElement, table.itemElement, line);
  }
  xmlstore::save(document, file("AUXTABLES"));
}

// Groups are keyed by their name, so a later group of the same name replaces the earlier one.
void TVclErgoDatabase::loadColors() {
  const std::filesystem::path path = file("COLORS");
  if (!catalogueExists("COLORS")) writeDefaultColors();
  colorGroups.clear();
  pugi::xml_document document;
  xmlstore::load(path, document);
  for (pugi::xml_node element : document.document_element().children("colorGroup")) {
    EcgColorData group;
    readColorGroup(element, group);
    // std::move is only a cast, so the key is still read from an intact name; the contents move
    // when the assignment itself runs.
    colorGroups[group.name] = std::move(group);
  }
}

void TVclErgoDatabase::writeDefaultColors() {
  xmlstore::saveBytes(builtin::colors(), file("COLORS"));
}

// Each entry becomes one "name=value" line in the list its element name selects: name "a" with
// value "b" is kept as "a=b". An entry without a value gives "a=".
void TVclErgoDatabase::readColorGroup(pugi::xml_node element, EcgColorData& group) {
  group.name = element.attribute("name").value();
  group.selected = *element.attribute("selected").value() != '\0';
  for (pugi::xml_node entry : element.children()) {
    if (entry.type() != pugi::node_element) continue;
    if (auto list = colorList(entry.name()))
      (group.*list)
          .push_back(std::string(entry.attribute("name").value()) + "=" + entry.attribute("value").value());
  }
}

void TVclErgoDatabase::writeColorGroup(pugi::xml_node element, const EcgColorData& group) {
  for (const char* kind : colorKinds) {
    for (const std::string& line : group.*colorList(kind)) {
      // Only the first '=' separates, so "a=b=c" is written as name "a" and value "b=c". A line
      // without '=' or with nothing before it has no name to store and is left out.
      const size_t equals = line.find('=');
      if (equals == std::string::npos || equals == 0) continue;
      pugi::xml_node entry = element.append_child(kind);
      entry.append_attribute("name") = line.substr(0, equals).c_str();
      entry.append_attribute("value") = line.substr(equals + 1).c_str();
    }
  }
}

// The pointer refers to the group inside the map, so changes through it are part of the next
// saveColors. It is valid until the group is removed, which loadColors does to all of them.
EcgColorData* TVclErgoDatabase::findColorGroup(const std::string& name) {
  const auto found = colorGroups.find(name);
  return found == colorGroups.end() ? nullptr : &found->second;
}

void TVclErgoDatabase::saveColors() {
  pugi::xml_document document;
  pugi::xml_node root = xmlstore::createRoot(document, "ecgColorTable", true);
  // This walk uses the same cursor as the public one, so a caller in the middle of firstColorGroup
  // and nextColorGroup has to start again after a save. The names come from the map itself, so
  // findColorGroup does not return null here.
  for (auto name = firstColorGroup(); name; name = nextColorGroup()) {
    pugi::xml_node element = root.append_child("colorGroup");
    element.append_attribute("name") = name->c_str();
    element.append_attribute("selected") = "0";
    writeColorGroup(element, *findColorGroup(*name));
  }
  xmlstore::save(document, file("COLORS"));
}

// Resetting the cursor makes the advance start at the first key; nextColorGroup continues from
// there and gives none after the last.
std::optional<std::string> TVclErgoDatabase::firstColorGroup() {
  colorGroupCursor.reset();
  return advanceCursor(colorGroups, colorGroupCursor);
}

std::optional<std::string> TVclErgoDatabase::nextColorGroup() {
  return advanceCursor(colorGroups, colorGroupCursor);
}
