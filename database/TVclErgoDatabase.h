#pragma once
// The database on XML catalogue files and per-study files in the data folder, with its
// settings in an INI file of the user's configuration folder. The catalogues are read
// once at construction; every change rewrites its whole catalogue file at once.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "StudyDocumentParts.h"
#include "TErgoDatabase.h"
#include "TErgoProtocol.h"

class IniSettings;
class TResult;
class TXmlFileErgoReportData;

class TVclErgoDatabase : public TErgoDatabase {
 public:
  // The registry key whose section "Config" holds the settings.
  static constexpr const char* settingsKey = "Software\\Dorlenta\\Ondrelix ECG\\DB";

  // The user's XDG data folder followed by "Dorlenta/OndrelixECG".
  static std::filesystem::path defaultDataFolder();
  static std::filesystem::path defaultSettingsFile();

  // Creates the data folder when missing, installs itself as the settings reader of
  // the processing layers, loads the catalogues and the default report options.
  explicit TVclErgoDatabase(const std::filesystem::path& dataFolder = defaultDataFolder(),
                            const std::filesystem::path& settingsFile = defaultSettingsFile());
  // Saves the default report options. Studies still open are not closed.
  ~TVclErgoDatabase() override;

  const std::filesystem::path& getDataFolder() const { return dataFolder; }
  // What went wrong while the catalogues were read: damaged files set aside, entries
  // passed over. One line each.
  const std::vector<std::string>& getNotes() const { return notes; }

  // Studies; built elsewhere for now.
  TErgoStudy* createStudy(StudyRecord& record) override;
  TErgoStudy* openStudy(int id) override;
  void saveStudy(TErgoStudy& study) override;
  void closeStudy(TErgoStudy* study) override;
  void deleteStudy(int id) override;
  bool isStudyOpen(int id) override;
  int createEcgFile(TErgoStudy& study) override;
  TRawFileSignal<short>* openEcgFile(int fileId) override;
  void closeEcgFile(TSignal* signal) override;
  bool deleteEcgFile(int fileId) override;
  bool renameEcgFile(int fromId, int toId) override;
  void exportStudies(const std::vector<std::string>& studyIds, const std::string& archivePath) override;
  int importArchive(const std::string& archivePath) override;
  void importStudyFiles(const std::string& pathPattern) override;

  // Study index.
  void rebuildStudyIndex() override;
  bool firstStudy(StudyRecord& record) override;
  bool nextStudy(StudyRecord& record) override;
  void saveStudyIndex();
  // The record part of a study document, with its patient number set to its study
  // number; false when the document is not well formed.
  bool readStudyFile(const std::filesystem::path& file, StudyRecord& record);
  // A new study number: 1 + the largest number of the study index, the patient index
  // and the study files present in the data folder.
  int newId();

  // Patients.
  void rebuildPatientIndex() override;
  void addPatient(PatientRecord& record) override;
  void updatePatient(const PatientRecord& record) override;
  void deletePatient(int id) override;
  bool findPatient(int id, PatientRecord& record) override;
  bool firstPatient(PatientRecord& record) override;
  bool nextPatient(PatientRecord& record) override;
  void savePatientIndex();
  // The patient of a sample file's header; false when the header is not well formed
  // or has no usable patient.
  bool readPatientFromEcgHeader(const std::filesystem::path& file, PatientRecord& record);

  // Protocols.
  bool getProtocol(const std::string& name, TErgoProtocol& protocol) override;
  void setProtocol(const std::string& name, const TErgoProtocol& protocol) override;
  void deleteProtocol(const std::string& name) override;
  std::optional<std::string> firstProtocolName(int type) override;
  std::optional<std::string> nextProtocolName(int type) override;
  void saveProtocols();

  // Reference tables.
  void saveHeadings() override;
  void saveAcqTemplates() override;
  std::optional<std::string> firstAcqTemplateName() override;
  std::optional<std::string> nextAcqTemplateName() override;
  void saveAuxTables() override;
  void savePlanTable() override { saveAuxTables(); }
  void saveDoctorsTable() override { saveAuxTables(); }
  void saveRefersTable() override { saveAuxTables(); }
  void saveTreatmentTable() override { saveAuxTables(); }
  void saveMedicationTable() override { saveAuxTables(); }
  void saveCommentsTable() override { saveAuxTables(); }
  EcgColorData* findColorGroup(const std::string& name) override;
  void saveColors() override;
  std::optional<std::string> firstColorGroup();
  std::optional<std::string> nextColorGroup();

  // Settings.
  std::string getDefaultConfigValue(const std::string& key) override;
  std::string getConfigString(const std::string& key) override;
  void setConfigString(const std::string& key, const std::string& value) override;
  bool getConfigBool(const std::string& key) override;
  void setConfigBool(const std::string& key, bool value) override;

  // Default report options.
  void setDefaultReportOption(const std::string& key, const std::string& value) override;
  std::string getDefaultReportOption(const std::string& key) override;

  // Study documents. Without parts the document holds the record alone.
  void writeStudyDocument(const std::filesystem::path& file, const StudyRecord& record,
                          const StudyDocumentParts* parts);
  // Reads protocol, risk factors (appended) and result values into the parts; false
  // when the document is not well formed.
  bool readStudyDocument(const std::filesystem::path& file, const StudyDocumentParts& parts);

  // Element readers and writers shared by the catalogues and the study documents.
  // The record readers return false, filling nothing, when an "id" attribute is not a
  // whole number.
  static bool readStudyRecord(pugi::xml_node element, StudyRecord& record);
  static void writeStudyRecord(pugi::xml_node element, const StudyRecord& record);
  static bool readPatientRecord(pugi::xml_node element, PatientRecord& record);
  static void writePatientRecord(pugi::xml_node element, const PatientRecord& record);
  static void readProtocol(pugi::xml_node element, TErgoProtocol& protocol);
  static void writeProtocol(pugi::xml_node element, const TErgoProtocol& protocol);
  static void writeResult(pugi::xml_node element, const TResult& result);
  static void readResult(pugi::xml_node element, TResult& result);
  // Appends one row per "riskFactor" child; a row whose "state" is not a whole number
  // is passed over and counted in the result.
  static int readRiskFactorTable(pugi::xml_node element, std::vector<RiskFactorData>& table);
  static void writeRiskFactorTable(pugi::xml_node element, const std::vector<RiskFactorData>& table);

 private:
  std::filesystem::path file(const std::string& name) const { return dataFolder / name; }
  void note(const std::string& text);
  // Runs one catalogue loader; a file that is not well formed is set aside and noted.
  template <class Loader>
  void loadCatalogue(const std::string& name, Loader loader);

  void loadStudyIndex();
  void loadPatientIndex();
  void loadProtocols();
  void writeDefaultProtocols();
  void loadRiskFactors();
  void writeDefaultRiskFactors();
  void loadHeadings();
  void createHeadingsFile();
  void loadAcqTemplates();
  void writeDefaultAcqTemplates();
  void loadAuxTables();
  void loadColors();
  void writeDefaultColors();

  static void readHeadingTable(pugi::xml_node element, std::vector<HeadingData>& table);
  static void writeHeading(pugi::xml_node element, const HeadingData& heading);
  static void readAcqTemplateTable(pugi::xml_node element, std::vector<AcqTemplateData>& table);
  static void writeAcqTemplate(pugi::xml_node element, const AcqTemplateData& acqTemplate);
  static void readColorGroup(pugi::xml_node element, EcgColorData& group);
  static void writeColorGroup(pugi::xml_node element, const EcgColorData& group);

  std::filesystem::path dataFolder;
  std::vector<StudyRecord> studyIndex;
  std::vector<PatientRecord> patientIndex;
  std::map<std::string, TErgoProtocol> protocols;
  std::map<std::string, EcgColorData> colorGroups;
  size_t studyCursor = 0;
  size_t patientCursor = 0;
  std::optional<std::string> protocolCursor;  // the last name given, none before the first
  size_t acqTemplateCursor = 0;
  std::optional<std::string> colorGroupCursor;
  std::unique_ptr<IniSettings> settings;
  std::vector<TErgoStudy*> openStudies;
  std::unique_ptr<TXmlFileErgoReportData> defaultReportOptions;
  std::vector<std::string> notes;
};
