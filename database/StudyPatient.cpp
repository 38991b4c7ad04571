// The patient of a study being opened: a study and its patient share one number, in the
// study index and in the sample file's header.
#include <algorithm>

#include "StudyFileError.h"
#include "TVclErgoDatabase.h"
#include "TextFormat.h"
#include "Translation.h"

void TVclErgoDatabase::checkIndexedPatient(const StudyRecord& record) const {
  if (record.patientId != record.id)
    throw ErgoError(i18n::substitute(
        i18n::_("El archivo \"%s\" indica el paciente %s para el estudio %s; deben tener el mismo número."),
        {file("STUDIES").string(), text::formatInt(record.patientId), text::formatInt(record.id)}));
}

std::optional<TVclErgoDatabase::HeaderPatient> TVclErgoDatabase::recordedPatient(int id) const {
  const std::filesystem::path ecg = studyFile(id, ".ecg");
  return std::filesystem::exists(ecg) ? readHeaderPatient(ecg) : std::nullopt;
}

PatientRecord* TVclErgoDatabase::patientEntry(int id) {
  std::vector<PatientRecord*> entries;
  for (PatientRecord& entry : patientIndex)
    if (entry.id == id) entries.push_back(&entry);
  if (entries.size() < 2) return entries.empty() ? nullptr : entries.front();

  const std::optional<HeaderPatient> header = recordedPatient(id);
  const auto named = [&](const PatientRecord* entry) {
    return header && entry->name == header->record.name && entry->surname == header->record.surname;
  };
  if (std::count_if(entries.begin(), entries.end(), named) == 1)
    return *std::find_if(entries.begin(), entries.end(), named);
  std::string names;
  for (const PatientRecord* entry : entries)
    names += (names.empty() ? "\"" : ", \"") + entry->name.str() + " " + entry->surname.str() + "\"";
  throw StudyFileError(
      file("PATIENTS"),
      i18n::substitute(
          i18n::_("El archivo \"%s\" tiene más de un paciente con el número %s (%s) y "
                  "la cabecera de \"%s\" no indica cuál es el del estudio."),
          {file("PATIENTS").string(), text::formatInt(id), names, studyFile(id, ".ecg").string()}));
}

PatientRecord* TVclErgoDatabase::listedPatient(int id) {
  try {
    return patientEntry(id);
  } catch (const StudyFileError&) {
    return &*std::find_if(patientIndex.begin(), patientIndex.end(),
                          [id](const PatientRecord& entry) { return entry.id == id; });
  }
}

PatientRecord TVclErgoDatabase::studyPatient(int id) {
  if (const PatientRecord* entry = patientEntry(id)) return *entry;
  // A patient missing from the index is still named in the recording's header.
  const std::optional<HeaderPatient> header = recordedPatient(id);
  PatientRecord patient = header ? header->record : PatientRecord();
  patient.id = id;
  return patient;
}
