// The patient of a study: a study and its patient share one number, in the study index and
// in the sample file's header. The recording's header names the patient; the patient index
// decides only where the header names nobody or is made anew at opening.
#include <algorithm>
#include <system_error>

#include "StudyFileError.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"
#include "TextFormat.h"
#include "Translation.h"
#include "XmlUtil.h"

namespace {

// A name or surname as a save keeps it in the patient index.
std::string keptName(const std::string& text, size_t length) {
  return trimmed(latin1::fit(text, length));
}

bool sameName(const PatientRecord& a, const PatientRecord& b) {
  return keptName(a.name, patientkept::name) == keptName(b.name, patientkept::name) &&
         keptName(a.surname, patientkept::surname) == keptName(b.surname, patientkept::surname);
}

std::string fullName(const PatientRecord& patient) {
  return patient.name.str() + " " + patient.surname.str();
}

}  // namespace

void TVclErgoDatabase::checkIndexedPatient(const StudyRecord& record) const {
  if (record.patientId != record.id)
    throw ErgoError(i18n::substitute(
        i18n::_("El archivo \"%s\" indica el paciente %s para el estudio %s; deben tener el mismo número."),
        {file("STUDIES").string(), text::formatInt(record.patientId), text::formatInt(record.id)}));
}

bool TVclErgoDatabase::namesNobody(const PatientRecord& patient) {
  return keptName(patient.name, patientkept::name).empty() &&
         keptName(patient.surname, patientkept::surname).empty();
}

std::optional<TVclErgoDatabase::HeaderPatient> TVclErgoDatabase::recordedPatient(int id) {
  const std::filesystem::path ecg = studyFile(id, ".ecg");
  std::error_code missing;
  const std::filesystem::file_time_type written = std::filesystem::last_write_time(ecg, missing);
  if (missing) {
    recordedPatients.erase(ecg);
    return std::nullopt;
  }
  const auto known = recordedPatients.find(ecg);
  if (known != recordedPatients.end() && known->second.written == written) return known->second.patient;
  std::optional<HeaderPatient> patient;
  try {
    patient = readHeaderPatient(ecg);
  } catch (const ErgoError&) {
    return std::nullopt;  // a recording that does not read is refused when the study opens
  }
  recordedPatients[ecg] = {written, patient};
  return patient;
}

std::optional<PatientRecord> TVclErgoDatabase::namingHeader(const StudyRecord& study) {
  // A new study without beats or samples gets its recording, header included, made anew at opening.
  const auto holdsData = [&](const char* extension, uintmax_t beyond) {
    std::error_code unknown;
    return std::filesystem::file_size(studyFile(study.id, extension), unknown) > beyond && !unknown;
  };
  if (study.status == TErgoStudy::newStudy && !holdsData(".beats", 0) &&
      !holdsData(".ecg", static_cast<uintmax_t>(ecgHeaderSize)))
    return std::nullopt;
  const std::optional<HeaderPatient> header = recordedPatient(study.id);
  if (!header || namesNobody(header->record)) return std::nullopt;
  PatientRecord patient = header->record;
  patient.id = study.id;
  return patient;
}

std::vector<PatientRecord*> TVclErgoDatabase::patientEntries(int id) {
  std::vector<PatientRecord*> entries;
  for (PatientRecord& entry : patientIndex)
    if (entry.id == id) entries.push_back(&entry);
  return entries;
}

PatientRecord* TVclErgoDatabase::patientEntry(int id) {
  std::vector<PatientRecord*> entries = patientEntries(id);
  if (entries.size() < 2) return entries.empty() ? nullptr : entries.front();

  // The entries named as the header names its patient, when there are any.
  const std::optional<HeaderPatient> header = recordedPatient(id);
  std::vector<PatientRecord*> named;
  for (PatientRecord* entry : entries)
    if (header && sameName(*entry, header->record)) named.push_back(entry);
  const std::vector<PatientRecord*>& candidates = named.empty() ? entries : named;
  // A line copied twice holds one patient.
  if (std::all_of(candidates.begin(), candidates.end(),
                  [&](const PatientRecord* entry) { return *entry == *candidates.front(); }))
    return candidates.front();
  std::string names;
  for (const PatientRecord* entry : entries)
    names += (names.empty() ? "\"" : ", \"") + fullName(*entry) + "\"";
  throw StudyFileError(
      file("PATIENTS"),
      i18n::substitute(
          i18n::_("El archivo \"%s\" tiene más de un paciente con el número %s (%s) y "
                  "la cabecera de \"%s\" no indica cuál es el del estudio."),
          {file("PATIENTS").string(), text::formatInt(id), names, studyFile(id, ".ecg").string()}));
}

PatientRecord* TVclErgoDatabase::listedPatient(int id) {
  const std::vector<PatientRecord*> entries = patientEntries(id);
  if (entries.size() < 2) return entries.empty() ? nullptr : entries.front();
  const std::optional<HeaderPatient> header = recordedPatient(id);
  const auto named = std::find_if(entries.begin(), entries.end(), [&](const PatientRecord* entry) {
    return header && sameName(*entry, header->record);
  });
  return named != entries.end() ? *named : entries.front();
}

PatientRecord TVclErgoDatabase::studyPatient(const StudyRecord& study) {
  if (const std::optional<PatientRecord> recorded = namingHeader(study)) {
    // The save that follows puts the header's patient back into the index.
    if (const PatientRecord* entry = listedPatient(study.id); entry && !sameName(*entry, *recorded))
      noteOnce(i18n::N_("\"PATIENTS\" nombra \"%s\" al paciente del estudio %s y la cabecera de su registro "
                        "\"%s\"; el estudio toma el de la cabecera, que se guardará en \"PATIENTS\"."),
               {fullName(*entry), text::formatInt(study.id), fullName(*recorded)});
    return *recorded;
  }
  if (const PatientRecord* entry = patientEntry(study.id)) return *entry;
  // A patient missing from the index is still named in the recording's header.
  const std::optional<HeaderPatient> header = recordedPatient(study.id);
  PatientRecord patient = header ? header->record : PatientRecord();
  patient.id = study.id;
  return patient;
}

bool TVclErgoDatabase::findStudyPatient(const StudyRecord& study, PatientRecord& patient) {
  if (const std::optional<PatientRecord> recorded = namingHeader(study)) {
    patient = *recorded;
    return true;
  }
  const PatientRecord* entry = listedPatient(study.id);
  if (entry) patient = *entry;
  return entry != nullptr;
}
