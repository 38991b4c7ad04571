// The study index "STUDIES" and the patient index "PATIENTS", their rebuilds from the
// study files, the patient operations and new study numbers.
#include <algorithm>
#include <array>
#include <climits>
#include <map>

#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"
#include "TextFormat.h"
#include "Translation.h"
#include "XmlStore.h"
#include "XmlUtil.h"

namespace {

// The position of each word is the numeric status of a record: writeStudyRecord indexes the array
// with it and readStudyRecord searches for the word to recover it. Reordering the words would
// change the meaning of the statuses held in memory.
constexpr std::array<const char*, 3> statusWords = {"NEW_STUDY", "ACQUIRED_STUDY", "PROCESSED_STUDY"};

// The text fields of a study record with their element names; `trim` marks those
// stored without blanks at both ends.
template <class Record, class Visit>
void visitStudyTexts(Record& r, Visit visit) {
  // Record is deduced as const or not, so this one list serves both writing and reading and the
  // two cannot drift apart. The order of the calls is the order of the elements written.
  visit("studyDateTime", r.studyDateTime, false);
  visit("recordingDateTime", r.recordingDateTime, false);
  visit("ECGSampleFormat", r.ECGSampleFormat, false);
  visit("ECGSamplingRate", r.ECGSamplingRate, false);
  visit("ECGChannels", r.ECGChannels, false);
  visit("ECGResolution", r.ECGResolution, false);
  visit("ECGGainMin", r.ECGGainMin, false);
  visit("ECGGainMax", r.ECGGainMax, false);
  visit("patientAge", r.patientAge, true);
  visit("patientWeight", r.patientWeight, true);
  visit("patientHeight", r.patientHeight, true);
  visit("patientTrainingZoneMax", r.patientTrainingZoneMax, true);
  visit("patientTrainingZoneSubMax", r.patientTrainingZoneSubMax, true);
  visit("institutionName", r.institutionName, true);
  visit("doctorName", r.doctorName, true);
  visit("referringDoctorName", r.referringDoctorName, true);
  visit("treatment", r.treatment, true);
  visit("indication", r.indication, true);
  visit("comments", r.comments, true);
  visit("conclusion", r.conclusion, true);
}

// The same scheme for patients. There is no trim mark here because writePatientRecord trims each
// field.
template <class Record, class Visit>
void visitPatientTexts(Record& r, Visit visit) {
  visit("name", r.name);
  visit("surname", r.surname);
  visit("gender", r.gender);
  visit("birthDate", r.birthDate);
  visit("personID", r.personID);
  visit("hospitalID", r.hospitalID);
  visit("socialSecurity", r.socialSecurity);
  visit("address", r.address);
  visit("city", r.city);
  visit("state", r.state);
  visit("phoneNumber", r.phoneNumber);
}

// The "id" attribute: 0 when absent, nullopt when it is not a whole number.
std::optional<int> readId(pugi::xml_node element) {
  const pugi::xml_attribute id = element.attribute("id");
  // The two cases must stay apart: callers refuse an entry on nullopt, but accept one without the
  // attribute as number 0.
  return id ? parseDecimal(id.value()) : 0;
}

// The files of the data folder with that extension, by name.
std::vector<std::filesystem::path> filesWithExtension(const std::filesystem::path& folder,
                                                      const char* extension) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == extension) found.push_back(entry.path());
  // Directory order is unspecified, so sorting makes a rebuild repeatable. The order is that of
  // text, not of numbers: "10.study" comes before "2.study".
  std::sort(found.begin(), found.end());
  return found;
}

constexpr const char* skippedEntryNote =
    i18n::N_("Se pasó por alto una entrada de \"%s\": su número \"%s\" no es un número.");

// Reads the entries of an index catalogue in file order; an entry whose number does
// not read is passed over, its number given to `skipped`.
template <class Record, class Note>
void readIndex(const std::filesystem::path& path, const char* entryName,
               bool (*read)(pugi::xml_node, Record&), std::vector<Record>& index, Note skipped) {
  pugi::xml_document document;
  xmlstore::load(path, document);
  for (pugi::xml_node element : document.document_element().children(entryName)) {
    // A fresh record for each entry, since the readers leave some fields untouched when the entry
    // lacks them; a shared one would carry values over from the entry before.
    Record record;
    if (read(element, record))
      index.push_back(std::move(record));
    else
      skipped(element.attribute("id").value());
  }
}

// The numbers that the index holds more than once, in ascending order.
template <class Record>
std::vector<int> repeatedIds(const std::vector<Record>& index) {
  // An ordered map gives the ascending result: the numbers 7, 3, 7, 5, 3 are counted as 3:2, 5:1,
  // 7:2 and yield 3 and 7.
  std::map<int, int> counts;
  for (const Record& record : index) ++counts[record.id];
  std::vector<int> repeated;
  for (const auto& [id, count] : counts)
    if (count > 1) repeated.push_back(id);
  return repeated;
}

}  // namespace

// Returns false, with the record untouched, when the number does not read. Other gaps are
// tolerated: an unreadable patient number becomes 0, and an unknown status word leaves the status
// the record came with.
bool TVclErgoDatabase::readStudyRecord(pugi::xml_node element, StudyRecord& record) {
  const std::optional<int> id = readId(element);
  if (!id) return false;
  record.id = *id;
  const ElementTexts texts(element);
  record.patientId = parseDecimal(texts("patientId")).value_or(0);
  const std::string status = texts("status");
  for (size_t i = 0; i < statusWords.size(); ++i)
    if (status == statusWords[i]) record.status = static_cast<int32_t>(i);
  visitStudyTexts(record, [&](const char* name, auto& field, bool) { field = texts(name); });
  // The protocol type is replaced when the first "protocol" element has some attribute; otherwise
  // the record keeps its own.
  if (const pugi::xml_node protocol = firstElement(element, "protocol"); protocol.first_attribute())
    record.protocolType = protocol.attribute("type").value();
  return true;
}

// Fills an element that the caller has created. The protocol is left to the caller, as
// saveStudyIndex does, although readStudyRecord reads it back.
void TVclErgoDatabase::writeStudyRecord(pugi::xml_node element, const StudyRecord& record) {
  element.append_attribute("id") = text::formatInt(record.id).c_str();
  addTextElement(element, "patientId", text::formatInt(record.patientId));
  // The range check guards the array access. A status outside 0 to 2 is left out, and reading such
  // an entry then keeps the record's initial status.
  if (record.status >= 0 && record.status < static_cast<int32_t>(statusWords.size()))
    addTextElement(element, "status", statusWords[record.status]);
  visitStudyTexts(record, [&](const char* name, const auto& field, bool trim) {
    addTextElement(element, name, trim ? trimmed(field.str()) : field.str());
  });
}

// Fails, with the record untouched, just when the "id" attribute is present and is not a number.
// The number set here is that of the attribute; for a recording's header, callers replace it with
// the one in "patientID".
bool TVclErgoDatabase::readPatientRecord(pugi::xml_node element, PatientRecord& record) {
  const std::optional<int> id = readId(element);
  if (!id) return false;
  record.id = *id;
  const ElementTexts texts(element);
  visitPatientTexts(record, [&](const char* name, auto& field) { field = texts(name); });
  return true;
}

// Serves the patient index and also exportedRecording, which copies the elements written here into
// a recording's header; a field added to visitPatientTexts therefore reaches both.
void TVclErgoDatabase::writePatientRecord(pugi::xml_node element, const PatientRecord& record) {
  element.append_attribute("id") = text::formatInt(record.id).c_str();
  visitPatientTexts(record, [&](const char* name, const auto& field) {
    addTextElement(element, name, trimmed(field.str()));
  });
}

// Fills studyIndex from the catalogue, or from the study files when there is no catalogue. Entries
// with unreadable numbers are noted and dropped, but a repeated number raises DamagedContent, by
// which time studyIndex already holds the entries read.
void TVclErgoDatabase::loadStudyIndex() {
  const std::filesystem::path path = file("STUDIES");
  if (!catalogueExists("STUDIES")) {
    rebuildStudyIndex();
    return;
  }
  studyIndex.clear();
  readIndex(path, "study", &TVclErgoDatabase::readStudyRecord, studyIndex, [this](const std::string& id) {
    note(skippedEntryNote, {"STUDIES", id});
  });
  // One number twice: either entry may be the one whose files are not that study's.
  if (const std::vector<int> repeated = repeatedIds(studyIndex); !repeated.empty())
    throw DamagedContent(
        i18n::substitute(i18n::_("tiene el estudio %s más de una vez"), {text::formatInt(repeated.front())}));
}

// Writes the whole index anew, so changes to studyIndex must be made before the call.
void TVclErgoDatabase::saveStudyIndex() {
  pugi::xml_document document;
  pugi::xml_node root = xmlstore::createRoot(document, "studyTable", true);
  for (const StudyRecord& record : studyIndex) {
    pugi::xml_node element = root.append_child("study");
    writeStudyRecord(element, record);
    element.append_child("protocol").append_attribute("type") = trimmed(record.protocolType.str()).c_str();
  }
  // Puts the cursor past the end, so nextStudy returns false until firstStudy starts another walk.
  // Saving in the middle of a walk ends it.
  studyCursor = studyIndex.size();
  xmlstore::save(document, file("STUDIES"));
}

// Works in three passes: study documents, which are indexed unless a fault is found; recordings
// without a document; and remaining study files that have neither. What is left out stays in the
// folder and is gathered into a single note. Each check runs while `fault` is still empty, so a
// document is reported with the first reason found.
void TVclErgoDatabase::rebuildStudyIndex() {
  studyIndex.clear();
  std::string skipped;  // a line for each document passed over, naming it and why
  for (const std::filesystem::path& path : filesWithExtension(dataFolder, ".study")) {
    StudyRecord record;
    std::string fault;
    try {
      // The file name and the root must agree, since a study's files are found by its number:
      // "12.study" whose root says 15 is left out, and so is a document whose name is not a
      // number. When readStudyFile itself fails, it has already filled `fault`.
      if (readStudyFile(path, record, &fault) && parseDecimal(path.stem().string()) != record.id)
        fault = i18n::substitute(i18n::_("su raíz indica el estudio %s"), {text::formatInt(record.id)});
    } catch (const ErgoError& error) {
      fault = error.what();
    }
    // What a test killed as it started leaves: a new study's document alone.
    if (fault.empty() && record.status == TErgoStudy::newStudy &&
        std::none_of(studyExtensions.begin() + 1, studyExtensions.end(), [&](const char* extension) {
          // replace_extension changes the path in place, hence the copy. The search begins at the
          // second extension, so ".study" has to be the first of studyExtensions; otherwise the
          // document would find itself and not count as alone.
          std::filesystem::path other = path;
          return std::filesystem::exists(other.replace_extension(extension));
        }))
      fault = i18n::_("un documento sin ninguno de los demás archivos de su estudio");
    // A recorded study cannot open without its recording and beats (a delete cut short).
    if (fault.empty() && record.status != TErgoStudy::newStudy)
      for (const char* needed : {".ecg", ".beats"}) {
        // After the test, `other` holds the name of the missing file, which the message uses. With
        // both files missing, ".ecg" is the one named.
        std::filesystem::path other = path;
        if (fault.empty() && !std::filesystem::exists(other.replace_extension(needed)))
          fault = i18n::substitute(i18n::_("un documento sin el archivo \"%s\" de su estudio"),
                                   {other.filename().string()});
      }
    if (fault.empty())
      studyIndex.push_back(std::move(record));
    else
      skipped += "\n\"" + path.filename().string() + "\": " + fault;
  }
  // A recording without its study document is listed nowhere else.
  std::string orphans;
  for (const std::filesystem::path& path : filesWithExtension(dataFolder, ".ecg")) {
    std::filesystem::path document = path;
    // Documents that exist but were left out above are already in `skipped`, so their recordings
    // are not reported a second time.
    if (std::filesystem::exists(document.replace_extension(".study"))) continue;
    orphans += "\n\"" + path.filename().string() + "\": " + unlistedRecording(path);
  }
  // The other files of a study without its document or recording belong to no study.
  for (const char* extension : studyExtensions) {
    // These two extensions were dealt with by the passes above.
    if (std::string_view(extension) == ".study" || std::string_view(extension) == ".ecg") continue;
    for (const std::filesystem::path& path : filesWithExtension(dataFolder, extension)) {
      // Two copies, because each replace_extension overwrites the path it is called on.
      std::filesystem::path document = path, recording = path;
      if (std::filesystem::exists(document.replace_extension(".study")) ||
          std::filesystem::exists(recording.replace_extension(".ecg")))
        continue;
      orphans += "\n\"" + path.filename().string() + "\": " + i18n::_("un archivo de ningún estudio");
    }
  }
  // The wording depends on whether loose files were found: with orphans, one note speaks of files
  // and lists the skipped documents too; without them, it speaks of documents.
  if (!orphans.empty())
    noteOnce(
        i18n::N_("El índice de estudios se rehízo sin estos archivos, que siguen en la carpeta de datos:%s"),
        {skipped + orphans});
  else if (!skipped.empty())
    noteOnce(
        i18n::N_(
            "El índice de estudios se rehízo sin estos documentos, que siguen en la carpeta de datos:%s"),
        {skipped});
  // Saved even if no study was accepted, so that an empty catalogue exists.
  saveStudyIndex();
}

// Describes a recording for the rebuild's note. Header errors become part of the text instead of
// being thrown, so that one bad recording does not stop the rebuild.
std::string TVclErgoDatabase::unlistedRecording(const std::filesystem::path& ecg) {
  pugi::xml_document header;
  try {
    xmlstore::parse(readEcgHeaderText(ecg), header);
  } catch (const XmlParseError&) {
    return i18n::_("un registro sin su documento de estudio, cuya cabecera no se puede leer");
  } catch (const ErgoError& error) {
    return i18n::substitute(i18n::_("un registro sin su documento de estudio: %s"), {error.what()});
  }
  const pugi::xml_node root = header.document_element();
  const std::optional<HeaderPatient> patient = headerPatient(root);
  // The outer trim removes the joining blank when one part is empty: an empty name and the surname
  // "B" give " B", then "B".
  const std::string name =
      patient ? trimmed(trimmed(patient->record.name.str()) + " " + trimmed(patient->record.surname.str()))
              : std::string();
  std::string date = trimmed(getElementText(root, "recordingDateTime"));
  // Fourteen digits are taken as year, month, day, hour, minute and second, and the seconds are
  // dropped: "20240305143000" becomes "05/03/2024 14:30". The digits are not checked as a real
  // date. Text of another shape is shown as it is, and an empty one as "-".
  if (date.size() == 14 && std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; }))
    date = date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 4) + " " + date.substr(8, 2) +
           ":" + date.substr(10, 2);
  return i18n::substitute(i18n::_("un registro sin su documento de estudio, de \"%s\", grabado el %s"),
                          {name, date.empty() ? "-" : date});
}

// With `fault`, the caller receives the reason for a failure and does the reporting. Without it, a
// bad number is noted here, while malformed XML gives just false. Other errors of the load are not
// caught, which is why rebuildStudyIndex has its own handler.
bool TVclErgoDatabase::readStudyFile(const std::filesystem::path& path, StudyRecord& record,
                                     std::string* fault) {
  pugi::xml_document document;
  try {
    xmlstore::load(path, document);
  } catch (const XmlParseError&) {
    if (fault) *fault = i18n::_("no es un documento XML bien formado");
    return false;
  }
  if (!readStudyRecord(document.document_element(), record)) {
    if (fault)
      *fault = i18n::_("su número de estudio no es un número");
    else
      note(i18n::N_("Se pasó por alto \"%s\": su número de estudio no es un número."),
           {path.filename().string()});
    return false;
  }
  // Replaces whatever "patientId" the document holds: a study read from its own file has its own
  // number as its patient's.
  record.patientId = record.id;
  return true;
}

// Starts a walk that nextStudy continues. On an empty index it returns false and leaves the record
// untouched.
bool TVclErgoDatabase::firstStudy(StudyRecord& record) {
  studyCursor = 0;
  if (studyIndex.empty()) return false;
  record = studyIndex.front();
  return true;
}

// Advances first and reads afterwards, so firstStudy must come before it or the first entry is
// missed. The cursor stops at the size of the index, and further calls keep returning false.
bool TVclErgoDatabase::nextStudy(StudyRecord& record) {
  if (studyCursor < studyIndex.size()) ++studyCursor;
  if (studyCursor >= studyIndex.size()) return false;
  record = studyIndex[studyCursor];
  return true;
}

// One more than the largest number found in both indexes and in the names of study files, so files
// missing from the indexes are not overwritten by a new study. With studies up to 7, patients up
// to 9 and a file "12.ecg", the result is 13. Nothing is reserved: a second call gives the same
// number unless an entry or file has been added.
int TVclErgoDatabase::newId() {
  int largest = 0;
  for (const StudyRecord& record : studyIndex) largest = std::max(largest, record.id);
  for (const PatientRecord& record : patientIndex) largest = std::max(largest, record.id);
  for (const auto& entry : std::filesystem::directory_iterator(dataFolder)) {
    // A file set aside as damaged keeps its study's number taken.
    std::string name = entry.path().filename().string();
    // Cuts the name at the mark, so "12.ecg.damaged" is treated as "12.ecg" and number 12 remains
    // taken.
    if (const size_t aside = name.find(".damaged"); aside != std::string::npos) name.resize(aside);
    const std::filesystem::path path(name);
    const std::string extension = path.extension().string();
    if (std::find(studyExtensions.begin(), studyExtensions.end(), extension) == studyExtensions.end())
      continue;
    const std::string stem = path.stem().string();
    // Requiring digits throughout keeps names such as "-5" or "copy12" out of the count. Digits
    // that parseDecimal cannot read count as 0 and so don't affect the maximum.
    if (std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
      largest = std::max(largest, parseDecimal(stem).value_or(0));
  }
  // Taking a number also ends a walk over the studies, as saving does.
  studyCursor = studyIndex.size();
  // Checked before adding 1, which would overflow a signed integer.
  if (largest == INT_MAX) throw ErgoError("No quedan números de estudio libres");
  return largest + 1;
}

// Follows the same course as loadStudyIndex, except that repeated numbers are noted and kept
// rather than refused.
void TVclErgoDatabase::loadPatientIndex() {
  const std::filesystem::path path = file("PATIENTS");
  if (!catalogueExists("PATIENTS")) {
    rebuildPatientIndex();
    return;
  }
  patientIndex.clear();
  readIndex(path, "patient", &TVclErgoDatabase::readPatientRecord, patientIndex,
            [this](const std::string& id) {
              note(skippedEntryNote, {"PATIENTS", id});
            });
  // Kept as written: a study of such a number takes the entry its sample file names.
  for (const int id : repeatedIds(patientIndex))
    note(i18n::N_("\"PATIENTS\" tiene el número de paciente %s más de una vez."), {text::formatInt(id)});
}

// Each patient operation below ends here, so a change reaches the disk at once, and a walk with
// nextPatient ends with it.
void TVclErgoDatabase::savePatientIndex() {
  pugi::xml_document document;
  pugi::xml_node root = xmlstore::createRoot(document, "patientTable", true);
  for (const PatientRecord& record : patientIndex) writePatientRecord(root.append_child("patient"), record);
  patientCursor = patientIndex.size();
  xmlstore::save(document, file("PATIENTS"));
}

// Makes one entry for each recording, from its header where that reads. Recordings that share a
// "patientID" give repeated entries, and patients listed without a recording are not carried over.
void TVclErgoDatabase::rebuildPatientIndex() {
  // Collected apart from patientIndex, because listedPatient has to find the old entries until the
  // loop is done.
  std::vector<PatientRecord> rebuilt;
  std::string skipped;  // a line for each recording that does not read, naming it and why
  for (const std::filesystem::path& path : filesWithExtension(dataFolder, ".ecg")) {
    std::optional<HeaderPatient> found;
    std::string fault;
    std::error_code unknown;
    // A file shorter than the header is reported with its own reason. If the size cannot be
    // obtained, `unknown` is set and the read below is tried, so that its error supplies the
    // reason.
    if (const uintmax_t size = std::filesystem::file_size(path, unknown); !unknown && size < ecgHeaderSize) {
      fault = size == 0 ? i18n::_("está vacío") : i18n::_("está cortado dentro de su cabecera");
    } else {
      try {
        found = readHeaderPatient(path);
        if (!found)
          fault = i18n::_("su cabecera no se puede leer");
        else if (!found->number)
          fault = i18n::_("su \"patientID\" no es un número");
      } catch (const ErgoError& error) {
        fault = error.what();
      }
    }
    if (!fault.empty()) {
      // With no readable header, the file's name is the remaining source of the number: for
      // "12.ecg" the old entry of patient 12 is kept, if there is one.
      skipped += "\n\"" + path.filename().string() + "\": " + fault;
      // Its study's entry stays as it was.
      if (const std::optional<int> id = parseDecimal(path.stem().string()))
        if (const PatientRecord* listed = listedPatient(*id)) rebuilt.push_back(*listed);
      continue;
    }
    PatientRecord record = found->record;
    record.id = *found->number;
    // A header that names nobody must not wipe out a patient whose details are in the index, so
    // the listed entry wins in that case. A header with a name replaces the listed entry.
    if (const PatientRecord* listed = namesNobody(record) ? listedPatient(record.id) : nullptr)
      record = *listed;
    rebuilt.push_back(std::move(record));
  }
  if (!skipped.empty())
    noteOnce(
        i18n::N_("El índice de pacientes se rehízo sin poder leer estos registros; sus pacientes quedan como "
                 "estaban:%s"),
        {skipped});
  // Replaced once all recordings have been handled; an exception before this point leaves the old
  // index in memory.
  patientIndex = std::move(rebuilt);
  savePatientIndex();
}

// Gives nullopt when there is no "patient" element or its "id" is not a number. The "patientID"
// under the root is kept separately and may be empty in a result that is otherwise present, so
// callers test `number` before using it.
std::optional<TVclErgoDatabase::HeaderPatient> TVclErgoDatabase::headerPatient(pugi::xml_node root) {
  const pugi::xml_node patient = root.child("patient");
  HeaderPatient found;
  if (!patient || !readPatientRecord(patient, found.record)) return std::nullopt;
  found.number = parseDecimal(getElementText(root, "patientID"));
  return found;
}

// Malformed XML gives nullopt, the same as a header without a usable patient. Other errors from
// reading the file reach the caller.
std::optional<TVclErgoDatabase::HeaderPatient> TVclErgoDatabase::readHeaderPatient(
    const std::filesystem::path& path) {
  pugi::xml_document document;
  try {
    xmlstore::parse(readEcgHeaderText(path), document);
  } catch (const XmlParseError&) {
    return std::nullopt;
  }
  return headerPatient(document.document_element());
}

// The record is assigned after both checks, so it stays untouched on false. Its number comes from
// "patientID", not from the "id" attribute of the patient element.
bool TVclErgoDatabase::readPatientFromEcgHeader(const std::filesystem::path& path, PatientRecord& record) {
  const std::optional<HeaderPatient> found = readHeaderPatient(path);
  if (!found) return false;
  if (!found->number) {
    note(i18n::N_("Se pasó por alto \"%s\": su \"patientID\" no es un número."), {path.filename().string()});
    return false;
  }
  record = found->record;
  record.id = *found->number;
  return true;
}

// Overwrites the number in the caller's record, which is how the caller learns it. The number is
// taken before the entry is added, and the entry is added before saving.
void TVclErgoDatabase::addPatient(PatientRecord& record) {
  record.id = newId();
  patientIndex.push_back(record);
  lastAddedPatient = record.id;
  savePatientIndex();
}

// A number that is not listed changes no entry, but the index is still saved.
void TVclErgoDatabase::updatePatient(const PatientRecord& record) {
  if (PatientRecord* entry = listedPatient(record.id)) *entry = record;
  savePatientIndex();
}

// Unlike addPatient, keeps the number given: it replaces the first entry with that number, or
// appends one if there is none.
void TVclErgoDatabase::insertPatient(const PatientRecord& record) {
  const auto found = std::find_if(patientIndex.begin(), patientIndex.end(),
                                  [&](const PatientRecord& entry) { return entry.id == record.id; });
  if (found != patientIndex.end())
    *found = record;
  else
    patientIndex.push_back(record);
  savePatientIndex();
}

// Removes the first entry with that number; if the number is repeated, the later ones stay. An
// unknown number removes nothing, and the index is saved all the same.
void TVclErgoDatabase::deletePatient(int id) {
  const auto found = std::find_if(patientIndex.begin(), patientIndex.end(),
                                  [&](const PatientRecord& entry) { return entry.id == id; });
  if (found != patientIndex.end()) patientIndex.erase(found);
  savePatientIndex();
}

// Searches by walking, so patientCursor ends on the first entry with that number and nextPatient
// goes on from there. The walk writes into `record`: when the number is not found in an index with
// entries, false is returned and `record` holds the last patient visited.
bool TVclErgoDatabase::findPatient(int id, PatientRecord& record) {
  bool copied = firstPatient(record);
  while (copied && record.id != id) copied = nextPatient(record);
  // Taken again from listedPatient, whose choice may differ from the walk's first match when the
  // number is repeated.
  if (copied) record = *listedPatient(id);
  return copied;
}

bool TVclErgoDatabase::firstPatient(PatientRecord& record) {
  patientCursor = 0;
  if (patientIndex.empty()) return false;
  record = patientIndex.front();
  return true;
}

// Same rule as nextStudy: firstPatient has to start the walk, and at the end the record keeps the
// last patient read.
bool TVclErgoDatabase::nextPatient(PatientRecord& record) {
  if (patientCursor < patientIndex.size()) ++patientCursor;
  if (patientCursor >= patientIndex.size()) return false;
  record = patientIndex[patientCursor];
  return true;
}
