#pragma once
// The database as every part of the program sees it: studies and their files, the
// study and patient indexes, protocols, the reference tables, settings by key and
// the default report options. TVclErgoDatabase is its one implementation; the
// program reaches it through the global `ergoDatabase`.
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "AcqTemplateData.h"
#include "ConfigReader.h"
#include "EcgColorData.h"
#include "HeadingData.h"
#include "PatientRecord.h"
#include "RiskFactorData.h"
#include "StudyRecord.h"
#include "StudyStore.h"

class TErgoProtocol;
class TErgoStudy;
class TSignal;
template <typename T>
class TRawFileSignal;

class TErgoDatabase : public ConfigReader, public StudyStore {
 public:
  // Tables that their users read and edit in place, then save.
  std::vector<RiskFactorData> riskFactors;
  std::vector<HeadingData> headings;
  std::vector<AcqTemplateData> acqTemplates;
  // The six reference lists, one entry per line.
  std::vector<std::string> planTable;
  std::vector<std::string> doctorsTable;
  std::vector<std::string> refersTable;
  std::vector<std::string> treatmentTable;
  std::vector<std::string> medicationTable;
  std::vector<std::string> commentsTable;

  TErgoDatabase() = default;
  TErgoDatabase(const TErgoDatabase&) = delete;
  TErgoDatabase& operator=(const TErgoDatabase&) = delete;
  ~TErgoDatabase() override = default;

  // Studies. The database makes and destroys study objects; holders give them back
  // through closeStudy.
  virtual TErgoStudy* createStudy(StudyRecord& record) = 0;
  virtual TErgoStudy* openStudy(int id) = 0;
  void saveStudy(TErgoStudy& study) override = 0;
  virtual void closeStudy(TErgoStudy* study) = 0;
  virtual void deleteStudy(int id) = 0;
  virtual bool isStudyOpen(int id) = 0;
  virtual void rebuildStudyIndex() {}
  virtual void rebuildPatientIndex() {}
  virtual bool firstStudy(StudyRecord& record) = 0;
  virtual bool nextStudy(StudyRecord& record) = 0;

  // Loose sample files.
  virtual int createEcgFile(TErgoStudy& study) = 0;
  virtual TRawFileSignal<short>* openEcgFile(int fileId) = 0;
  virtual void closeEcgFile(TSignal* signal) = 0;
  virtual bool deleteEcgFile(int fileId) = 0;
  virtual bool renameEcgFile(int fromId, int toId) = 0;

  // Patients.
  virtual void addPatient(PatientRecord& record) = 0;
  virtual void updatePatient(const PatientRecord& record) = 0;
  // Adds the record under its own id (a study's patient missing from the list); a record
  // with that id already there is overwritten instead.
  virtual void insertPatient(const PatientRecord& record) = 0;
  virtual void deletePatient(int id) = 0;
  virtual bool findPatient(int id, PatientRecord& record) = 0;
  // The patient the study of that index record opens with (what every list of studies
  // shows); false when neither the study's recording nor the patient list names one.
  virtual bool findStudyPatient(const StudyRecord& study, PatientRecord& patient) = 0;
  virtual bool firstPatient(PatientRecord& record) = 0;
  virtual bool nextPatient(PatientRecord& record) = 0;

  // Protocols, by name.
  virtual bool getProtocol(const std::string& name, TErgoProtocol& protocol) = 0;
  virtual void setProtocol(const std::string& name, const TErgoProtocol& protocol) = 0;
  virtual void deleteProtocol(const std::string& name) = 0;
  // Names of the protocols of one type, in name order; nullopt at the end.
  virtual std::optional<std::string> firstProtocolName(int type) = 0;
  virtual std::optional<std::string> nextProtocolName(int type) = 0;

  // Reference tables.
  virtual void saveHeadings() {}
  virtual void saveAcqTemplates() {}
  virtual std::optional<std::string> firstAcqTemplateName() = 0;
  virtual std::optional<std::string> nextAcqTemplateName() = 0;
  virtual void saveAuxTables() {}
  virtual void savePlanTable() {}
  virtual void saveDoctorsTable() {}
  virtual void saveRefersTable() {}
  virtual void saveTreatmentTable() {}
  virtual void saveMedicationTable() {}
  virtual void saveCommentsTable() {}
  // The database's own colour group of that name, or null.
  virtual EcgColorData* findColorGroup(const std::string&) { return nullptr; }
  virtual void saveColors() {}

  // Settings by key.
  std::string getDefaultConfigValue(const std::string& key) override = 0;
  std::string getConfigString(const std::string& key) override = 0;
  virtual void setConfigString(const std::string& key, const std::string& value) = 0;
  virtual bool getConfigBool(const std::string& key) = 0;
  // A working-unit setting ("workingUnits/treadmillSpeed", "workingUnits/treadmillIncline",
  // "workingUnits/ergometerWorkload") as getConfigString reads it; a unit its parameter
  // does not know is noted once, naming the setting and the settings file, and the
  // default unit is used.
  virtual std::string getConfigUnits(const std::string& key) = 0;
  virtual void setConfigBool(const std::string& key, bool value) = 0;

  // Default report options of new studies.
  virtual void setDefaultReportOption(const std::string& key, const std::string& value) = 0;
  virtual std::string getDefaultReportOption(const std::string& key) = 0;

  // Keeps a note for the user (a message id of the "default" domain and up to four values)
  // unless the same note is kept already.
  virtual void noteOnce(const char* pattern, std::initializer_list<std::string> values) = 0;
  // Archives and import. An archive's import tells the numbers it gave, in the archive's order,
  // and a line for each study or comment line of the archive it did not take, saying why.
  struct ArchiveImport {
    std::vector<int> numbers;
    std::vector<std::string> leftOut;
  };
  virtual void exportStudies(const std::vector<std::string>& studyIds, const std::string& archivePath) = 0;
  virtual ArchiveImport importArchive(const std::string& archivePath) = 0;
  virtual int importStudyFiles(const std::string& pathPattern) = 0;
};

// The one database object of the program, set by the main window.
extern TErgoDatabase* ergoDatabase;
