/*
 * Generates four XML catalogues from constant tables: exercise protocols, risk factors, lead
 * templates and ECG colours. Each public function builds its text at the first call, keeps it in a
 * static and returns a reference to that same string from then on. Table texts are joined into the
 * XML unescaped, so they must not contain an ampersand, an angle bracket or, inside an attribute,
 * an apostrophe. The pieces are joined without line breaks, although many begin with an indent.
 */
#include "BuiltInCatalogues.h"

#include <vector>

namespace builtin {

namespace {

// The declared encoding binds the table texts: accented letters are written as single ISO-8859-1
// bytes, such as F3 for the accented o, since UTF-8 bytes would be misread.
const char* const declaration = "<?xml version='1.0' encoding='ISO-8859-1'?>";

// The enumerators index phaseWords, so both must keep the same order.
enum Phase { REST, EXERCISE, RECOVERY };
const char* const phaseWords[] = {"REST", "EXERCISE", "RECOVERY"};

// A stage's values as written: duration and parameters with one decimal, or a comment.
struct Stage {
  Phase phase;
  const char* duration;
  // The protocol's type decides the meaning: speed then incline for TREADMILL, workload for
  // ERGOMETER, a comment for the other types. A TREADMILL stage needs both values, because
  // buildProtocols reads them by position.
  std::vector<const char*> values;
};

// One protocol with its attributes already in text form. The type also selects which elements
// buildProtocols writes for the stages.
struct Protocol {
  const char* name;
  const char* type;
  const char* mode;
  // Written as it stands, not derived from the stages, so a change to one needs a change to the
  // other. The entries count the whole recovery as one: Bruce has 1 rest, 7 exercise and 3
  // recovery stages and says 9.
  const char* stageCount;
  std::vector<Stage> stages;
};

// Exercise stages of equal duration and comment "Dosis 1" to "Dosis 10".
std::vector<Stage> infusion(const char* exerciseDuration) {
  static const char* const doses[] = {"Dosis 1", "Dosis 2", "Dosis 3", "Dosis 4", "Dosis 5",
                                      "Dosis 6", "Dosis 7", "Dosis 8", "Dosis 9", "Dosis 10"};
  // One rest stage, ten doses and one recovery stage make the 12 that both infusion protocols give
  // as their count.
  std::vector<Stage> stages = {{REST, "300.0", {"Pre-infusi\xF3n"}}};
  for (const char* dose : doses) stages.push_back({EXERCISE, exerciseDuration, {dose}});
  stages.push_back({RECOVERY, "300.0", {"Post-infusi\xF3n"}});
  return stages;
}

std::vector<Stage> balkeWare() {
  // The speed stays at 5.4 during exercise while the incline rises. After two minutes at 0.0 come
  // 24 one-minute stages from 2.0 to 25.0, so the exercise lasts 26 minutes.
  std::vector<Stage> stages = {{REST, "300.0", {"0.0", "0.0"}}, {EXERCISE, "120.0", {"5.4", "0.0"}}};
  static const char* const inclines[] = {"2.0",  "3.0",  "4.0",  "5.0",  "6.0",  "7.0",  "8.0",  "9.0",
                                         "10.0", "11.0", "12.0", "13.0", "14.0", "15.0", "16.0", "17.0",
                                         "18.0", "19.0", "20.0", "21.0", "22.0", "23.0", "24.0", "25.0"};
  for (const char* incline : inclines) stages.push_back({EXERCISE, "60.0", {"5.4", incline}});
  for (const char* duration : {"60.0", "180.0", "300.0"})
    stages.push_back({RECOVERY, duration, {"0.0", "0.0"}});
  return stages;
}

const std::vector<Protocol>& protocolTable() {
  // Being static, this list can be used by the lambda below without a capture. It has to be
  // declared before the table, whose initializer calls that lambda.
  static const std::vector<Stage> treadmillRecovery = {{RECOVERY, "60.0", {"0.0", "0.0"}},
                                                       {RECOVERY, "180.0", {"0.0", "0.0"}},
                                                       {RECOVERY, "300.0", {"0.0", "0.0"}}};
  // Takes the stages by value and returns them with the three common recovery stages at the end,
  // so an entry lists only its rest and exercise.
  const auto treadmill = [](std::vector<Stage> stages) {
    stages.insert(stages.end(), treadmillRecovery.begin(), treadmillRecovery.end());
    return stages;
  };
  static const std::vector<Protocol> table = {
      {"Bruce", "TREADMILL", "STAGE", "9",
       treadmill({{REST, "300.0", {"0.0", "0.0"}},
                  {EXERCISE, "180.0", {"2.7", "10.0"}},
                  {EXERCISE, "180.0", {"4.0", "12.0"}},
                  {EXERCISE, "180.0", {"5.4", "14.0"}},
                  {EXERCISE, "180.0", {"6.7", "16.0"}},
                  {EXERCISE, "180.0", {"8.0", "18.0"}},
                  {EXERCISE, "180.0", {"8.8", "20.0"}},
                  {EXERCISE, "180.0", {"9.6", "22.0"}}})},
      {"Balke-Ware", "TREADMILL", "STAGE", "27", balkeWare()},
      {"Bruce modificado", "TREADMILL", "STAGE", "9",
       treadmill({{REST, "300.0", {"0.0", "0.0"}},
                  {EXERCISE, "180.0", {"2.7", "0.0"}},
                  {EXERCISE, "180.0", {"2.7", "10.0"}},
                  {EXERCISE, "180.0", {"4.0", "12.0"}},
                  {EXERCISE, "180.0", {"5.4", "14.0"}},
                  {EXERCISE, "180.0", {"6.7", "16.0"}},
                  {EXERCISE, "180.0", {"8.0", "18.0"}},
                  {EXERCISE, "180.0", {"8.8", "20.0"}}})},
      {"Naughton", "TREADMILL", "STAGE", "9",
       treadmill({{REST, "300.0", {"0.0", "0.0"}},
                  {EXERCISE, "120.0", {"3.2", "0.0"}},
                  {EXERCISE, "120.0", {"3.2", "3.5"}},
                  {EXERCISE, "120.0", {"3.2", "7.0"}},
                  {EXERCISE, "120.0", {"3.2", "10.5"}},
                  {EXERCISE, "120.0", {"3.2", "14.0"}},
                  {EXERCISE, "120.0", {"3.2", "17.5"}},
                  {EXERCISE, "120.0", {"3.2", "21.0"}}})},
      {"Ramp",
       "TREADMILL",
       "RAMP",
       "2",
       {{REST, "300.0", {"0.0", "0.0"}}, {RECOVERY, "180.0", {"0.0", "0.0"}}}},
      {"Who",
       "ERGOMETER",
       "STAGE",
       "10",
       {{REST, "300.0", {"0.0"}},
        {EXERCISE, "180.0", {"25.0"}},
        {EXERCISE, "180.0", {"50.0"}},
        {EXERCISE, "180.0", {"75.0"}},
        {EXERCISE, "180.0", {"100.0"}},
        {EXERCISE, "180.0", {"125.0"}},
        {EXERCISE, "180.0", {"150.0"}},
        {EXERCISE, "180.0", {"175.0"}},
        {EXERCISE, "180.0", {"200.0"}},
        {RECOVERY, "60.0", {"0.0"}},
        {RECOVERY, "180.0", {"0.0"}},
        {RECOVERY, "300.0", {"0.0"}}}},
      {"Astrand (hombre)",
       "ERGOMETER",
       "STAGE",
       "7",
       {{REST, "300.0", {"0.0"}},
        {EXERCISE, "120.0", {"100.0"}},
        {EXERCISE, "120.0", {"150.0"}},
        {EXERCISE, "120.0", {"200.0"}},
        {EXERCISE, "120.0", {"250.0"}},
        {EXERCISE, "120.0", {"300.0"}},
        {RECOVERY, "60.0", {"0.0"}},
        {RECOVERY, "120.0", {"0.0"}},
        {RECOVERY, "300.0", {"0.0"}}}},
      {"Astrand (mujer)",
       "ERGOMETER",
       "STAGE",
       "7",
       {{REST, "300.0", {"0.0"}},
        {EXERCISE, "120.0", {"50.0"}},
        {EXERCISE, "120.0", {"75.0"}},
        {EXERCISE, "120.0", {"100.0"}},
        {EXERCISE, "120.0", {"125.0"}},
        {EXERCISE, "120.0", {"150.0"}},
        {RECOVERY, "60.0", {"0.0"}},
        {RECOVERY, "120.0", {"0.0"}},
        {RECOVERY, "300.0", {"0.0"}}}},
      {"ECG", "ECG", "STAGE", "1", {{REST, "300.0", {"ECG - paciente en reposo"}}}},
      {"Dipiridamol", "GENERIC", "STAGE", "12", infusion("300.0")},
      {"Dobutamina", "GENERIC", "STAGE", "12", infusion("180.0")},
  };
  return table;
}

// The text goes in as given, without escaping. The indent becomes part of the catalogue text, and
// an empty one adds nothing.
std::string element(const char* indent, const char* name, const std::string& text) {
  return std::string(indent) + "<" + name + ">" + text + "</" + name + ">";
}

std::string buildProtocols() {
  std::string out = std::string(declaration) + "<protocolTable version='1'>";
  for (const Protocol& protocol : protocolTable()) {
    // A std::string is needed for the comparisons below to compare characters; two const char
    // pointers would compare addresses.
    const std::string type = protocol.type;
    out += std::string("\t<protocol name='") + protocol.name + "' type='" + protocol.type + "' mode='" +
           protocol.mode + "' stageCount='" + protocol.stageCount + "'>";
    // Numbering starts at 1 in each protocol and runs on through all phases: the recovery stages
    // of Bruce are 9, 10 and 11.
    int order = 0;
    for (const Stage& stage : protocol.stages) {
      out += "\t\t<stage order='" + std::to_string(++order) + "'>";
      out += element("\t\t\t", "phase", phaseWords[stage.phase]);
      out += element("\t\t\t", "duration", stage.duration);
      if (type == "TREADMILL") {
        out += element("\t\t\t", "speed", stage.values[0]);
        out += element("\t\t\t", "incline", stage.values[1]);
      } else if (type == "ERGOMETER") {
        out += element("\t\t\t", "workload", stage.values[0]);
      } else {
        // Reached by the ECG and GENERIC protocols. The indent here is six spaces, where the other
        // elements have three tabs.
        out += element("      ", "comment", stage.values[0]);
      }
      out += "\t\t</stage>";
    }
    out += "\t</protocol>";
  }
  return out + "</protocolTable>";
}

std::string buildRiskFactors() {
  // A hexadecimal escape takes in every hex digit that follows it. The word ending in "a" after ED
  // is therefore split into two adjacent literals, whereas the "n" after F3 ends the escape by
  // itself.
  static const char* const names[] = {"Hipertensi\xF3n",
                                      "Tabaquismo",
                                      "Ex-Tabaquismo",
                                      "Sedentarismo",
                                      "Obesidad",
                                      "Diabetes",
                                      "Stress",
                                      "Dislipemia",
                                      "PTCA",
                                      "Angor",
                                      "Infarto Agudo de Miocardio",
                                      "Gota",
                                      "Cinecoronariograf\xED"
                                      "a",
                                      "CRM",
                                      "Marcapasos"};
  std::string out = std::string(declaration) + "<riskFactorTable version='1'>";
  // Each factor starts with state -1 and an empty comment.
  for (const char* name : names)
    out += std::string("\t<riskFactor name='") + name + "'><state>-1</state><comment></comment></riskFactor>";
  return out + "</riskFactorTable>";
}

// Writes 13 flags in lead order, each followed by a space, the last one included. The numbers
// count from 0, so {1, 7, 10} sets II, V2 and V5 and gives "0 1 0 0 0 0 0 1 0 0 1 0 0 ". An empty
// set gives 13 zeros, and a number outside 0 to 12 has no effect.
std::string leadFlags(std::initializer_list<int> set) {
  std::string out;
  for (int lead = 0; lead < 13; ++lead) {
    bool on = false;
    for (int s : set) on = on || s == lead;
    out += on ? "1 " : "0 ";
  }
  return out;
}

std::string buildAcqTemplates() {
  std::string out = std::string(declaration) + "<acqTemplateTable version='1'>";
  out += "<acqTemplate name='default'>" + element("", "ClearLead", leadFlags({})) +
         element("", "ShowLead_1", leadFlags({0, 1, 2, 3, 4, 5})) +
         element("", "ShowLead_2", leadFlags({6, 7, 8, 9, 10, 11})) + element("", "UseMonitor2", "1") +
         element("", "Selected", "1") + "</acqTemplate>";
  // The cleared leads are exactly those that ShowLead_1 leaves out: 10 cleared and 3 shown make
  // 13. A change to one list therefore calls for the matching change to the other.
  out += "<acqTemplate name='3 Channels'>" +
         element("", "ClearLead", leadFlags({0, 2, 3, 4, 5, 6, 8, 9, 11, 12})) +
         element("", "ShowLead_1", leadFlags({1, 7, 10})) + element("", "ShowLead_2", leadFlags({})) +
         element("", "UseMonitor2", "0") + element("", "Selected", "0") + "</acqTemplate>";
  return out + "</acqTemplateTable>";
}

// Values are colours as decimal numbers: 16777215 is FFFFFF in hexadecimal and 12632256 is C0C0C0.
// Their three bytes are equal, so the order of the colour channels makes no difference to them.
std::string buildColors() {
  struct Entry {
    const char* kind;
    const char* name;
    const char* value;
  };
  static const Entry entries[] = {
      {"colorBase", "Signal", "0"},
      {"colorBase", "Background", "16777215"},
      {"colorBase", "Grid", "12632256"},
      {"colorBase", "WeakSignal", "16777215"},
      {"colorBase", "BackSelect", "16777215"},
      {"colorBase", "SignalSelect", "0"},
      {"colorBase", "selGrid", "16777215"},
      {"colorBase", "baseline", "0"},
      {"colorBase", "TimeLabel", "16777215"},
      {"colorBase", "NameLabel", "16777215"},
      {"colorPoint", "PLabel", "0"},
      {"colorPoint", "QLabel", "0"},
      {"colorPoint", "RLabel", "0"},
      {"colorPoint", "SLabel", "0"},
      {"colorPoint", "TLabel", "0"},
      {"colorClass", "Normal", "0"},
  };
  std::string out =
      std::string(declaration) + "<ecgColorTable version='1'><colorGroup name='default' selected='1'>";
  // The kind serves as the element name in both the opening and the closing tag, so it must be a
  // valid XML name.
  for (const Entry& entry : entries)
    out += std::string("<") + entry.kind + " name='" + entry.name + "' value='" + entry.value + "'></" +
           entry.kind + ">";
  return out + "</colorGroup></ecgColorTable>";
}

}  // namespace

const std::string& protocols() {
  // A local static is initialized once even when several threads make the first call together, and
  // callers may keep the reference.
  static const std::string text = buildProtocols();
  return text;
}

const std::string& riskFactors() {
  static const std::string text = buildRiskFactors();
  return text;
}

const std::string& acqTemplates() {
  static const std::string text = buildAcqTemplates();
  return text;
}

const std::string& colors() {
  static const std::string text = buildColors();
  return text;
}

}  // namespace builtin
