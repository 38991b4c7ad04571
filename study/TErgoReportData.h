#pragma once
// What the user decides about a study's report: user texts that replace computed
// report values by name, and report options. Both are texts under exact keys.
#include <array>
#include <string>

class TErgoReportData {
 public:
  virtual ~TErgoReportData() = default;

  virtual bool hasUserData(const std::string& key) const = 0;
  virtual std::string getUserData(const std::string& key) const = 0;
  virtual void setUserData(const std::string& key, const std::string& value) = 0;
  virtual void eraseUserData(const std::string& key) = 0;
  // The built-in default of the option, or the empty text when it has none.
  virtual std::string getDefaultOption(const std::string& key) const = 0;
  // The stored value (even when empty), else the built-in default.
  virtual std::string getOption(const std::string& key) const = 0;
  virtual void setOption(const std::string& key, const std::string& value) = 0;
  virtual void save() = 0;
};

struct ReportOptionDefault {
  const char* key;
  const char* value;
};

// The built-in option defaults, in the order every document enters them.
inline constexpr std::array<ReportOptionDefault, 31> reportOptionDefaults = {{
    {"printProtocolTable", "true"},
    {"printSTLevelTable", "true"},
    {"printSTSlopeTable", "true"},
    {"printProtocolGraphic", "true"},
    {"printSTLevelGraphic", "true"},
    {"printSTSlopeGraphic", "true"},
    {"printAveragedBeats", "true"},
    {"printCompleteEvent", "false"},
    {"printFullDisclosure", "false"},
    {"fullDisclosureStartTime", "00:00"},
    {"fullDisclosureEndTime", "00:00"},
    {"fullDisclosureMinutesPerPage", "5"},
    {"fullDisclosurePrintChannelIndex", "0"},
    {"fullDisclosureHeightFactor", "2.5"},
    {"HideECGMeasurement", "false"},
    {"printLead(0)", "true"},
    {"printLead(1)", "true"},
    {"printLead(2)", "true"},
    {"printLead(3)", "true"},
    {"printLead(4)", "true"},
    {"printLead(5)", "true"},
    {"printLead(6)", "true"},
    {"printLead(7)", "true"},
    {"printLead(8)", "true"},
    {"printLead(9)", "true"},
    {"printLead(10)", "true"},
    {"printLead(11)", "true"},
    {"printLead(12)", "true"},
    {"printLead(13)", "true"},
    {"printLead(14)", "true"},
    {"printLead(15)", "true"},
}};

// The options that pass between the defaults document and the studies: the keys that
// have a default, in the same order. "printTwoColumns" and "rhythmIndex" are not among them.
inline constexpr std::array<const char*, reportOptionDefaults.size()> reportOptionKeys = [] {
  std::array<const char*, reportOptionDefaults.size()> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = reportOptionDefaults[i].key;
  return keys;
}();

// User-text keys offered by the report-data editor, with their labels (message ids),
// paired by position: for stress tests, and for resting ECGs (protocol type 2).
inline constexpr std::array<const char*, 10> stressTestUserDataKeys = {"PREDICTED_MAX_BPM",
                                                                       "PREDICTED_SUBMAX_BPM",
                                                                       "MAX_BPM",
                                                                       "PREDICTED_MAX_BPM_PERCENT",
                                                                       "PREDICTED_SUBMAX_BPM_PERCENT",
                                                                       "MAX_SYS_BP",
                                                                       "MAX_DIA_BP",
                                                                       "MAX_METS",
                                                                       "MAX_DP",
                                                                       "MAX_VO2"};
inline constexpr std::array<const char*, 10> stressTestUserDataLabels = {
    "Frecuencia cardíaca prevista (máx.)",
    "Frecuencia cardíaca prevista (submáx.)",
    "Máx. frecuencia cardíaca alcanzada (lpm)",
    "Máx. frecuencia cardíaca alcanzada (% sobre máx. prevista)",
    "Máx. frecuencia cardíaca alcanzada (% sobre submáx. prevista)",
    "Máx. presión arterial sistólica",
    "Máx. presión arterial diastólica",
    "Máx. METS",
    "Máx. Doble Producto",
    "Máx. VO2"};
inline constexpr std::array<const char*, 6> restingEcgUserDataKeys = {
    "PR_INTERVAL", "QRS_INTERVAL", "QT_INTERVAL", "ST_SLOPE", "SYS_BP_PER_STAGE", "DIA_BP_PER_STAGE"};
inline constexpr std::array<const char*, 6> restingEcgUserDataLabels = {"Int.PR",  "Int.QRS", "Int.QT/QTc",
                                                                        "Pend.ST", "PA SYS",  "PA DIA"};
