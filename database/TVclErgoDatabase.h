#pragma once
// The database on XML catalogue files and per-study files in the data folder, with its
// settings in an INI file of the user's configuration folder. The catalogues are read
// once at construction; every change rewrites its whole catalogue file at once.
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "FileMode.h"
#include "StudyDocumentParts.h"
#include "TErgoDatabase.h"
#include "TErgoProtocol.h"

class DataFolderLock;
class IniSettings;
class TResult;
class TXmlFileErgoReportData;

class TVclErgoDatabase : public TErgoDatabase {
 public:
  // The registry key whose section "Config" holds the settings.
  static constexpr const char* settingsKey = "Software\\Dorlenta\\Ondrelix ECG\\DB";
  // Bytes of XML header before the samples of a ".ecg" file.
  static constexpr int ecgHeaderSize = 4096;

  // The user's XDG data folder followed by "Dorlenta/OndrelixECG".
  static std::filesystem::path defaultDataFolder();
  static std::filesystem::path defaultSettingsFile();

  // Creates the data folder when missing, locks it for this process, installs itself as
  // the settings reader of the processing layers, loads the catalogues and the default
  // report options. One program at a time works on a data folder: while another process
  // holds it, construction raises "La base de datos está en uso por otro programa".
  // Every database object of one process shares its lock.
  explicit TVclErgoDatabase(const std::filesystem::path& dataFolder = defaultDataFolder(),
                            const std::filesystem::path& settingsFile = defaultSettingsFile());
  // Saves the default report options unless the data folder cannot be written. Studies still
  // open are not closed.
  ~TVclErgoDatabase() override;

  const std::filesystem::path& getDataFolder() const { return dataFolder; }
  // What went wrong while the catalogues and studies were read: damaged files set aside
  // or read around, entries passed over, a data folder that cannot be written. One line
  // each, in the current language.
  std::vector<std::string> getNotes() const;
  // The notes kept since the last call, in the current language.
  std::vector<std::string> takeNewNotes();
  // Called each time a note is kept.
  void setNoteListener(std::function<void()> listener);
  void noteOnce(const char* pattern, std::initializer_list<std::string> values) override;

  // Studies. createStudy takes the number of the patient added just before it when no
  // study holds it yet, else a new number; a failed create or open leaves nothing open
  // and removes the files it made. Opening opens every study file that exists and
  // creates only the missing ones, except the study document, the recording of an acquired or processed
  // study or of one whose beat file holds beats, and the beats and averaged beats of a processed one: these
  // missing, or the recording shorter than its header, the study is refused; a study already open is refused.
  // The study document and the sample file's header must carry the study's number, the study index entry and
  // that header the same number as its patient's, the header the index's channels, sampling rate and
  // resolution, the beats lie in time order within the samples and the classes hold each beat at most
  // once. Refusals because of one file raise StudyFileError. An events, report-data or class file whose
  // content does not read is set aside as "<name>.damaged" with a note, and an empty one takes its place.
  // Failures name the file and the reason. Files that cannot be written are opened for reading.
  // An opened study's patient is the one its sample file's header names (see studyPatient); the
  // next save writes it into the patient index.
  TErgoStudy* createStudy(StudyRecord& record) override;
  TErgoStudy* openStudy(int id) override;
  void saveStudy(TErgoStudy& study) override;
  // A study that is not open stays with its caller.
  void closeStudy(TErgoStudy* study) override;
  // Nothing happens while the study is open. The index entry goes first, so that a delete cut
  // short leaves files that a rebuild lists again, never an entry without files.
  void deleteStudy(int id) override;
  bool isStudyOpen(int id) override;
  // The study file of that number and extension: "%08d" followed by the extension.
  std::filesystem::path studyFile(int id, std::string_view extension) const;
  static std::string studyFileName(int id, std::string_view extension);
  // The header text of a sample file: its first 4096 bytes up to the first zero byte.
  // A file that does not open or read raises, naming it and the reason.
  static std::string readEcgHeaderText(const std::filesystem::path& file);
  // The XML text that heads the study's sample file; a text that would not fit the
  // 4096-byte header with its terminator raises.
  std::string buildEcgHeader(const TErgoStudy& study);
  // Registers the six arrhythmia analyses with the limits of the settings.
  void registerAnalyses(TErgoStudy& study);

  // Loose sample files, numbered from 10000000 upward.
  int createEcgFile(TErgoStudy& study) override;
  TRawFileSignal<short>* openEcgFile(int fileId) override;
  void closeEcgFile(TSignal* signal) override;
  bool deleteEcgFile(int fileId) override;
  // Moves the file over the target in one step; false, touching nothing, when the
  // source is missing.
  bool renameEcgFile(int fromId, int toId) override;

  // Archives and the import of loose study files. The export refuses, before writing anything,
  // a study that opening refuses, and gives a recording whose header names nobody the patient
  // index's name in the archive (in a copy made in the system's temporary folder, so that a data
  // folder that cannot be written exports too). An import into a folder that cannot be written
  // is refused. An import stages every study in a folder of its own under its number in the
  // source, checks it as opening does (a refusal names the file as the user has it, the
  // archive's member or the loose file), and only then moves all in under new numbers and
  // registers them; a failure, or the end of the process, leaves none (an import cut short is
  // taken back at the next import or start). The archive's import takes every study line of the
  // comment's section; a study whose document is missing or does not read, and a line that is
  // not a study line, are left out and told.
  void exportStudies(const std::vector<std::string>& studyIds, const std::string& archivePath) override;
  ArchiveImport importArchive(const std::string& archivePath) override;
  // Imports the loose files of one study as a new study: the mask is a folder, a base name and
  // ".*", and the files taken are that base name followed by each study file's extension, each
  // becoming the new number followed by its extension. The new number. A set without a study
  // document, one that does not read, or a file that does not copy, raises.
  int importStudyFiles(const std::string& pathPattern) override;

  // Study index. The rebuild reads the study documents, passing over those that do not read
  // or whose root does not carry their file's number, all named with why in one note that also
  // names each sample file without its document. An index holding a number twice is set aside
  // and rebuilt when loaded.
  void rebuildStudyIndex() override;
  bool firstStudy(StudyRecord& record) override;
  bool nextStudy(StudyRecord& record) override;
  void saveStudyIndex();
  // The record part of a study document, with its patient number set to its study
  // number; false when the document is not well formed or its number does not read, saying
  // why in `fault` when given (else noting a number that does not read). A file that
  // cannot be read raises.
  bool readStudyFile(const std::filesystem::path& file, StudyRecord& record, std::string* fault = nullptr);
  // What a rebuild tells of a sample file without its study document: the patient and the
  // recording date its header names, or why the header does not read.
  static std::string unlistedRecording(const std::filesystem::path& ecg);
  // A new study number: 1 + the largest number of the study index, the patient index
  // and the study files present in the data folder.
  int newId();

  // Patients. The index is rebuilt from the sample files' headers when it is missing or
  // set aside as damaged; a header that names nobody keeps the entry its number had, and
  // sample files that do not read are named with why in one note. A number held twice is
  // kept as written and noted.
  void rebuildPatientIndex() override;
  void addPatient(PatientRecord& record) override;
  void updatePatient(const PatientRecord& record) override;
  void insertPatient(const PatientRecord& record) override;
  void deletePatient(int id) override;
  bool findPatient(int id, PatientRecord& record) override;
  bool findStudyPatient(const StudyRecord& study, PatientRecord& patient) override;
  bool firstPatient(PatientRecord& record) override;
  bool nextPatient(PatientRecord& record) override;
  void savePatientIndex();
  // The patient of a sample file's header; false when the header is not well formed
  // or has no usable patient.
  bool readPatientFromEcgHeader(const std::filesystem::path& file, PatientRecord& record);
  // The patient of a sample file's header with the header's "patientID", none when that is
  // not a whole number; none at all when the header is not well formed or has no usable
  // patient. A file that does not read raises, naming it.
  struct HeaderPatient {
    PatientRecord record;
    std::optional<int> number;
  };
  static std::optional<HeaderPatient> readHeaderPatient(const std::filesystem::path& file);
  // The same, of a header already read (its root element).
  static std::optional<HeaderPatient> headerPatient(pugi::xml_node root);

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
  std::string getConfigUnits(const std::string& key) override;
  void setConfigBool(const std::string& key, bool value) override;

  // Default report options.
  void setDefaultReportOption(const std::string& key, const std::string& value) override;
  std::string getDefaultReportOption(const std::string& key) override;

  // Study documents. Without parts the document holds the record alone.
  void writeStudyDocument(const std::filesystem::path& file, const StudyRecord& record,
                          const StudyDocumentParts* parts);
  void writeStudyDocument(const std::filesystem::path& file, const StudyRecord& record, TErgoStudy& study);
  // Reads protocol, risk factors (appended) and result values into the parts; false
  // when the document is not well formed. Given a number, a document whose root "id" is
  // not that number is refused, naming the file; the study's own reading gives its number.
  bool readStudyDocument(const std::filesystem::path& file, const StudyDocumentParts& parts,
                         std::optional<int> id = std::nullopt);
  bool readStudyDocument(const std::filesystem::path& file, TErgoStudy& study);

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
  // The extensions of the files that make up a study.
  static constexpr std::array<const char*, 7> studyExtensions = {".study",    ".ecg",    ".beats", ".class",
                                                                 ".averages", ".events", ".report"};

  std::filesystem::path file(const std::string& name) const { return dataFolder / name; }

  // The study's report file; a new one starts with the database's default report options.
  std::unique_ptr<TXmlFileErgoReportData> reportFile(const std::filesystem::path& file, FileMode mode);
  // Makes the six file objects of the study in order: those whose file exists are opened
  // unless `createAll`; the others are made anew and their paths added to `created`.
  void attachStudyFiles(TErgoStudy& study, const StudyRecord& record, bool createAll,
                        std::vector<std::filesystem::path>& created);
  // Sets the 24 header texts from the study record and its patient.
  static void setHeaderProperties(TErgoStudy& study, const StudyRecord& record, const PatientRecord& patient);
  // Writes the header text and its terminator at the start of the sample file.
  void writeEcgHeader(TRawFileSignal<short>& signal, const std::string& header);
  // The record that the study index keeps of an open study.
  static StudyRecord recordOf(const TErgoStudy& study);
  // Deletes the study's analyses, its file objects (which write their files as they
  // go) and the study.
  static void destroyStudy(TErgoStudy* study);
  struct StudyDestroyer {
    void operator()(TErgoStudy* study) const { destroyStudy(study); }
  };
  using OwnedStudy = std::unique_ptr<TErgoStudy, StudyDestroyer>;
  // Refuses a record whose channel count or resolution (bits) is outside 1..16 or whose
  // sampling rate is not above 0.
  static void checkAcquisition(const StudyRecord& record);
  // Refuse, reading the header once, a sample file whose header does not carry the
  // study's number as its study's and its patient's, and a study index entry whose
  // channels, sampling rate or resolution disagree with that header.
  void checkRecordingHeader(const TErgoStudy& study);
  // Refuse beats out of time order or beyond the samples, blaming a beat or sample file cut
  // within a record or a sample file without samples, else both files. The beats' times.
  std::vector<double> checkBeats(const TErgoStudy& study);
  // Refuses a heart-rate trend point of the study document with no beat at its time (within
  // the rounding of stored times), naming the beat file and the document.
  void checkTrend(const TErgoStudy& study, const std::vector<double>& beatTimes) const;
  // Refuses an event beyond the end of the samples, naming the event and sample files.
  void checkEvents(const TErgoStudy& study) const;
  // Refuses at a check, and notes at an opening, beats that do not lie on the study's recording.
  void checkBinding(TErgoStudy& study);
  // The study's files set aside as damaged ("<file>.damaged", "<file>.damaged.2", ...).
  std::vector<std::filesystem::path> setAsideFiles(int id) const;
  // Gives a processed study's classes the beats its beat file holds in them, with a note.
  void matchClassesToBeats(TErgoStudy& study);
  // Sets aside the study's file that could not be read, with a note giving the reason, and adds
  // it to `created` for the empty one that takes its place.
  void setAsideUnread(const std::filesystem::path& file, int id, const std::string& reason,
                      std::vector<std::filesystem::path>& created);
  // The averaged-beat file of an opened study, made anew when missing: in a processed study, one
  // that does not hold a whole block for every stage run is set aside with a note and an empty
  // one made; in another, a trailing part of a block is dropped with a note.
  std::unique_ptr<TRawFileSignal<short>> attachAverages(const TErgoStudy& study,
                                                        std::vector<std::filesystem::path>& created);
  // Refuses classes that name beats the beat file lacks: an empty beat file is blamed,
  // else both files.
  [[noreturn]] void refuseClasses(const TErgoStudy& study) const;
  // Refuses a study index entry whose patient number is not the study's number.
  void checkIndexedPatient(const StudyRecord& record) const;
  // Both checks above, blaming the study index.
  void checkIndexEntry(const StudyRecord& record) const;
  // The study of the record with its document read and its files attached and checked, as
  // opening makes it, without its patient; the paths of the files made are added to `created`.
  OwnedStudy loadStudy(const StudyRecord& record, std::vector<std::filesystem::path>& created);
  // Refuses the study of the record as opening would (with its patient when asked), noting
  // nothing, setting nothing aside and leaving no file made.
  void checkStudy(const StudyRecord& record, bool withPatient);
  // Whether the patient's name and surname, as a save keeps them, are both empty.
  static bool namesNobody(const PatientRecord& patient);
  // The patient that the study's sample file's header names; none when the file is missing
  // or does not read. Kept per file while the file's write time stays the same.
  std::optional<HeaderPatient> recordedPatient(int id);
  // The patient of the study's sample file's header, under the study's number, when it
  // names one (a name or a surname) and opening keeps that header (not a new study
  // without beats).
  std::optional<PatientRecord> namingHeader(const StudyRecord& study);
  std::vector<PatientRecord*> patientEntries(int id);
  // The patient index entry of the study of that number; when the index holds the number
  // more than once, the one whose name and surname are those of the sample file's header
  // (refused when none or several different ones are); null when the index does not hold it.
  PatientRecord* patientEntry(int id);
  // The same, the first entry of the number when the header tells none apart.
  PatientRecord* listedPatient(int id);
  // The patient the study opens with: the one its header names (noted once when the index
  // entry's name or surname differs), else its index entry, else the header's patient.
  PatientRecord studyPatient(const StudyRecord& study);
  // The sample file of a study to export: a copy in `folder` with the patient index's patient
  // when the header names nobody and the index names somebody, else the study's own.
  std::filesystem::path exportedRecording(int id, const std::filesystem::path& folder);
  // A study of an import, its files staged in a folder of their own under its number in the
  // source; `shown` gives each staged file's name as the user has it.
  struct StagedStudy {
    std::filesystem::path folder;
    int number = 0;
    std::map<std::string, std::string> shown;
  };
  // Checks the staged study as opening would, without a note, a file set aside or a file left
  // made; a refusal names the files as shown. False when its document does not read, saying
  // why in `fault` when given.
  bool checkStagedStudy(const StagedStudy& staged, std::string* fault = nullptr);
  // Moves the checked studies in under new numbers and registers them, all or none; the
  // numbers given.
  std::vector<int> registerStagedStudies(const std::filesystem::path& staging,
                                         const std::vector<StagedStudy>& studies);
  // Refuses an import into a data folder that cannot be written.
  void requireWritableFolder() const;
  // Removes the files and index entries of these numbers.
  void takeBackStudies(const std::vector<int>& ids);
  // Takes back, with a note, the studies of an import that a process left unfinished.
  void undoInterruptedImports();
  // Removes what a process ended while writing left behind: the new files of catalogues and
  // study files not yet put in place.
  void cleanInterruptedWrites();
  // Writes the number into the staged study document's root and sample-file header.
  void renumberStagedStudy(const std::filesystem::path& staging, int id);
  // Whether the number is in the study index or names a study file.
  bool studyNumberUsed(int id) const;
  // Moves the study files staged under the number (a study document among them) into
  // the data folder, registers the study and its patient, and saves it once under that
  // number. False, with nothing left behind, when the staged study document does not read.
  bool registerStagedStudy(const std::filesystem::path& staging, int id);

  // A note is its pattern (a message id) with up to four values, translated when read.
  struct Note {
    const char* pattern;
    std::array<std::string, 4> values;
  };
  static Note makeNote(const char* pattern, std::initializer_list<std::string> values);
  void note(const char* pattern, std::initializer_list<std::string> values);
  static std::string noteText(const Note& note);
  // Runs one catalogue loader; a file that is not well formed, or whose content contradicts
  // itself, is set aside (left in place and passed over when the folder cannot be written)
  // and noted, and when asked the catalogue is loaded again as missing (the study and
  // patient indexes are rebuilt). In a folder that cannot be written, what cannot be
  // saved stays in memory.
  template <class Loader>
  void loadCatalogue(const std::string& name, Loader loader, bool reloadDamaged = false);
  // Whether the catalogue's file is there to be read.
  bool catalogueExists(const std::string& name) const;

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
  std::unique_ptr<DataFolderLock> folderLock;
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
  std::optional<int> lastAddedPatient;  // the number addPatient gave last, for createStudy
  std::unique_ptr<TXmlFileErgoReportData> defaultReportOptions;
  std::vector<Note> notes;
  size_t notesTaken = 0;  // notes handed out by takeNewNotes
  std::function<void()> noteListener;
  // The patients that the sample files' headers name, by file, with the file's write time.
  struct RecordedPatient {
    std::filesystem::file_time_type written;
    std::optional<HeaderPatient> patient;
  };
  std::map<std::filesystem::path, RecordedPatient> recordedPatients;
  bool writable = true;                        // whether files can be made in the data folder
  bool checkingOnly = false;                   // checking a study: nothing noted or set aside
  std::set<std::string> unreadableCatalogues;  // damaged ones left in a folder that cannot be written
};
