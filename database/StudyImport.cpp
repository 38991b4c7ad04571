// The import of studies, from an archive or from loose files, once they are staged: each is
// checked under its own number as opening checks it, then all are moved in under new numbers
// and registered, or none. The numbers given are written in the staging folder before any
// file is moved, so that an import cut short by the end of the process is taken back at the
// next import or start.
#include <algorithm>
#include <fstream>
#include <map>

#include "FileFailure.h"
#include "FilesMade.h"
#include "StagingFolder.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"
#include "TextFormat.h"
#include "Translation.h"
#include "XmlStore.h"
#include "XmlUtil.h"

namespace {

// Lies in the staging folder itself, so removing that folder removes the journal with it. The
// studies' own folders must be different ones, because registerStagedStudy moves out every entry
// it finds.
const char* const journalName = "numbers";

// The text with every staged path of the study replaced by its name as the user has it.
std::string shownText(std::string text, const std::filesystem::path& folder,
                      const std::map<std::string, std::string>& shown) {
  // The search resumes after the inserted name, so a shown name that itself contains the staged
  // path is not replaced again and the loop ends.
  for (const auto& [name, as] : shown) {
    const std::string staged = (folder / name).string();
    for (size_t at = text.find(staged); at != std::string::npos; at = text.find(staged, at + as.size()))
      text.replace(at, staged.size(), as);
  }
  return text;
}

// The study's files in the folder: its number in eight digits and a dot, then anything.
std::vector<std::filesystem::path> filesOfStudy(const std::filesystem::path& folder, int id) {
  // The dot ends the number: study 42 gives "00000042.", which matches "00000042.ecg" and
  // "00000042.ecg.damaged" but not "00000420.ecg".
  const std::string start = TVclErgoDatabase::studyFileName(id, ".");
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(start)) files.push_back(entry.path());
  return files;
}

// The numbers an import has given out, one a line; written whole before it is relied on.
void writeJournal(const std::filesystem::path& staging, const std::vector<int>& ids) {
  std::string text;
  for (const int id : ids) text += std::to_string(id) + '\n';
  xmlstore::saveBytes(text, staging / journalName);
}

// A journal that is absent gives an empty list, and a line that is not a number is skipped.
std::vector<int> readJournal(const std::filesystem::path& staging) {
  std::ifstream in(staging / journalName);
  std::vector<int> ids;
  for (std::string line; std::getline(in, line);)
    if (const std::optional<int> id = parseDecimal(line)) ids.push_back(*id);
  return ids;
}

}  // namespace

// Returns false, with the reason in fault, when the study document cannot be read; a study that
// reads but fails the check throws instead.
bool TVclErgoDatabase::checkStagedStudy(const StagedStudy& staged, std::string* fault) {
  StudyRecord record;
  const std::string document = studyFileName(staged.number, ".study");
  if (!readStudyFile(staged.folder / document, record, fault)) return false;
  record.id = staged.number;
  // A study and its patient must share one number, or checkIndexedPatient refuses the record.
  record.patientId = staged.number;
  // Opening, in the staging folder; the index entry there was made from the document.
  std::map<std::string, std::string> shown = staged.shown;
  if (const auto as = staged.shown.find(document); as != staged.shown.end()) shown["STUDIES"] = as->second;
  // studyFile builds its paths from dataFolder, so the swap makes the check look at the staged
  // files. Each way out below must put the real folder back, or later work would go to the staging
  // folder.
  const std::filesystem::path kept = std::exchange(dataFolder, staged.folder);
  try {
    checkStudy(record, false);
  } catch (const StudyFileError& error) {
    dataFolder = kept;
    // Looked up by file name alone; a file that has no shown name keeps its own path in the error.
    const auto as = shown.find(error.file().filename().string());
    throw StudyFileError(as != shown.end() ? std::filesystem::path(as->second) : error.file(),
                         shownText(error.what(), staged.folder, shown));
  } catch (...) {
    dataFolder = kept;
    throw;
  }
  dataFolder = kept;
  return true;
}

// Returns the new numbers of the studies registered. One whose document does not read is left out
// without failing the rest, while an exception undoes the whole batch.
std::vector<int> TVclErgoDatabase::registerStagedStudies(const std::filesystem::path& staging,
                                                         const std::vector<StagedStudy>& studies) {
  std::vector<int> ids;
  try {
    for (const StagedStudy& staged : studies) {
      const int id = newId();
      ids.push_back(id);
      // Must come before registerStagedStudy moves files: the journal is what tells
      // undoInterruptedImports which numbers to take back.
      writeJournal(staging, ids);
      // Only the number changes, the rest of the name stays: with staged number 7 and new number
      // 1234, "00000007.ecg" becomes "00001234.ecg".
      const std::string from = studyFileName(staged.number, ".");
      for (const std::filesystem::path& file : filesOfStudy(staged.folder, staged.number))
        std::filesystem::rename(
            file, staged.folder / (studyFileName(id, ".") + file.filename().string().substr(from.size())));
      if (!registerStagedStudy(staged.folder, id)) ids.pop_back();
    }
  } catch (...) {
    // Covers the studies already finished in this batch as well as the one that failed.
    takeBackStudies(ids);
    throw;
  }
  return ids;
}

void TVclErgoDatabase::requireWritableFolder() const {
  if (!writable)
    throw ErgoError(i18n::substitute(
        i18n::_("No se puede escribir en la carpeta de datos \"%s\": no se importó ningún estudio."),
        {dataFolder.string()}));
}

// Also accepts numbers that were given out but never registered: they match no file or entry, and
// an index is saved only if it lost one.
void TVclErgoDatabase::takeBackStudies(const std::vector<int>& ids) {
  for (const int id : ids) {
    for (const std::filesystem::path& file : filesOfStudy(dataFolder, id)) {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
    recordedPatients.erase(studyFile(id, ".ecg"));
  }
  const auto taken = [&](const auto& entry) {
    return std::find(ids.begin(), ids.end(), entry.id) != ids.end();
  };
  const bool studies = std::erase_if(studyIndex, taken) > 0;
  const bool patients = std::erase_if(patientIndex, taken) > 0;
  try {
    if (studies) saveStudyIndex();
    if (patients) savePatientIndex();
  } catch (const std::exception&) {
    // The failure that led here is the one reported.
  }
}

void TVclErgoDatabase::undoInterruptedImports() {
  if (!writable) return;
  // Collected first, so that no folder is deleted while the data folder is still being listed.
  std::vector<std::filesystem::path> leftovers;
  for (const auto& entry : std::filesystem::directory_iterator(dataFolder))
    if (entry.is_directory() && entry.path().filename().string().starts_with(StagingFolder::prefix))
      leftovers.push_back(entry.path());
  for (const std::filesystem::path& staging : leftovers) {
    const std::vector<int> ids = readJournal(staging);
    // Comes before the staging folder is removed: if the process ends in between, the journal is
    // still there and the next run repeats the work.
    takeBackStudies(ids);
    std::error_code ignored;
    std::filesystem::remove_all(staging, ignored);
    // No number had been given out, so nothing was registered and there is nothing to tell.
    if (ids.empty()) continue;
    std::string numbers;
    for (const int id : ids) numbers += (numbers.empty() ? "" : ", ") + text::formatInt(id);
    note(
        i18n::N_("Una importación de estudios se interrumpió antes de terminar; se deshizo y se quitaron los "
                 "estudios %s que había empezado a registrar."),
        {numbers});
  }
}

// Writes the new number inside the document and the recording's header, which still carry the old
// one after the files are renamed.
void TVclErgoDatabase::renumberStagedStudy(const std::filesystem::path& staging, int id) {
  const std::filesystem::path document = staging / studyFileName(id, ".study");
  pugi::xml_document study;
  xmlstore::load(document, study);
  pugi::xml_node root = study.document_element();
  (root.attribute("id") ? root.attribute("id") : root.append_attribute("id")) = text::formatInt(id).c_str();
  xmlstore::save(study, document);

  const std::filesystem::path ecg = staging / studyFileName(id, ".ecg");
  if (!std::filesystem::exists(ecg)) return;
  pugi::xml_document header;
  try {
    xmlstore::parse(readEcgHeaderText(ecg), header);
  } catch (const XmlParseError&) {
    return;
  }
  for (const char* name : {"studyID", "patientID"}) {
    pugi::xml_node element = firstElement(header.document_element(), name);
    if (!element) element = header.document_element().append_child(name);
    element.text().set(text::formatInt(id).c_str());
  }
  const std::string text = xmlstore::text(header);
  // The header has a fixed size in front of the samples. A text that does not fit with at least
  // one byte to spare is not written, and the old header stays.
  if (text.size() >= ecgHeaderSize) return;
  const auto signal = named(ecg, false, [&] {
    return std::make_unique<TRawFileSignal<short>>(ecg.string(), 1, 1, ecgHeaderSize, FileMode::open);
  });
  writeEcgHeader(*signal, text);
}

// Returns false before anything is changed; once the index entries are being added, a failure
// removes them again and is rethrown.
bool TVclErgoDatabase::registerStagedStudy(const std::filesystem::path& staging, int id) {
  StudyRecord record;
  if (!readStudyFile(staging / studyFileName(id, ".study"), record)) return false;
  record.id = id;
  record.patientId = id;
  checkAcquisition(record);
  renumberStagedStudy(staging, id);
  PatientRecord patient;
  const std::filesystem::path ecg = staging / studyFileName(id, ".ecg");
  // Read while the recording is still in staging, since the path no longer exists after the move.
  const bool hasPatient = std::filesystem::exists(ecg) && readPatientFromEcgHeader(ecg, patient);

  FilesMade moved;
  for (const auto& entry : std::filesystem::directory_iterator(staging)) {
    moved.paths.push_back(dataFolder / entry.path().filename());
    std::filesystem::rename(entry.path(), moved.paths.back());
  }
  try {
    if (hasPatient) {
      patient.id = id;
      patientIndex.push_back(patient);
      savePatientIndex();
    }
    studyIndex.push_back(record);
    saveStudyIndex();
    // Given only the number, so the index entries are added first.
    TErgoStudy* study = openStudy(id);
    try {
      study->patientId = id;
      saveStudy(*study);
    } catch (...) {
      closeStudy(study);
      throw;
    }
    // Outside the inner try, so that a failure while closing does not close the study a second
    // time.
    closeStudy(study);
  } catch (...) {
    std::erase_if(studyIndex, [id](const StudyRecord& entry) { return entry.id == id; });
    std::erase_if(patientIndex, [id](const PatientRecord& entry) { return entry.id == id; });
    try {
      saveStudyIndex();
      savePatientIndex();
    } catch (const std::exception&) {
      // The first failure is the one reported.
    }
    throw;
  }
  // Reached only when the files are moved, both indexes are saved and the study has been opened,
  // saved and closed.
  moved.keep();
  return true;
}
