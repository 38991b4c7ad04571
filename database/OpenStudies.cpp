// Studies in memory: creating, opening, saving and closing them, with their analyses.
#include <algorithm>
#include <array>
#include <climits>
#include <exception>

#include "ErgoError.h"
#include "FileFailure.h"
#include "FilesMade.h"
#include "TAbnormalBeatAnalysis.h"
#include "TArrhythmiaAnalysis.h"
#include "TBigeminyAnalysis.h"
#include "TErgoStudy.h"
#include "TPauseAnalysis.h"
#include "TTrigeminyAnalysis.h"
#include "TVclErgoDatabase.h"
#include "TXmlFileErgoEventList.h"
#include "TXmlFileErgoReportData.h"
#include "TextFormat.h"
#include "Translation.h"

namespace {

// The names under which registerAnalyses adds the analyses. destroyStudy deletes them by this
// list, so a name added there must be added here too.
constexpr std::array<const char*, 6> analysisNames = {"PVC",       "PSVC",  "BIGEMINY",
                                                      "TRIGEMINY", "PAUSE", "ARRHYTHMIA"};

std::string property(const TErgoStudy& study, const std::string& key) {
  const auto found = study.properties.find(key);
  return found == study.properties.end() ? std::string() : found->second;
}

// The limit is clamped first because converting a double outside the range of int is undefined.
// The fraction is then dropped: 59.9 gives 59.
int wholeBeatsPerMinute(double limit) {
  return static_cast<int>(std::clamp(limit, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

// The values are stored as text. One that does not read as a number counts as 0, which is below
// each lower limit, so the same comparison refuses empty, unreadable and too small values. The
// message quotes the text as stored.
void TVclErgoDatabase::checkAcquisition(const StudyRecord& record) {
  const std::string study = "TVclErgoDatabase : el estudio " + text::formatInt(record.id);
  const long long channels = text::parseInt(record.ECGChannels.str()).value_or(0);
  if (channels < 1 || channels > TSignal::maxChannels)
    throw ErgoError(study + " indica \"" + record.ECGChannels.str() + "\" canales; deben ser entre 1 y 16");
  const long long resolution = text::parseInt(record.ECGResolution.str()).value_or(0);
  if (resolution < 1 || resolution > 16)
    throw ErgoError(
        i18n::substitute(i18n::_("El estudio %s indica una resolución de \"%s\" bits; debe ser entre 1 "
                                 "y 16."),
                         {text::formatInt(record.id), record.ECGResolution.str()}));
  const long long rate = text::parseInt(record.ECGSamplingRate.str()).value_or(0);
  if (rate < 1 || rate > INT_MAX)
    throw ErgoError(study + " indica la frecuencia de muestreo \"" + record.ECGSamplingRate.str() +
                    "\"; debe ser mayor que 0");
}

void TVclErgoDatabase::setHeaderProperties(TErgoStudy& study, const StudyRecord& record,
                                           const PatientRecord& patient) {
  // The pairs refer to the texts of the two records without copying them; the copy is made when
  // the property is set. recordOf, saveStudy and buildEcgHeader read these keys back, so a key
  // changed here must change there as well.
  const std::pair<const char*, const std::string&> texts[] = {
      {"institutionName", record.institutionName},
      {"doctorName", record.doctorName},
      {"referringDoctorName", record.referringDoctorName},
      {"treatment", record.treatment},
      {"indication", record.indication},
      {"comments", record.comments},
      {"conclusion", record.conclusion},
      {"protocolType", record.protocolType},
      {"patient/age", record.patientAge},
      {"patient/weight", record.patientWeight},
      {"patient/height", record.patientHeight},
      {"patient/trainingZoneMax", record.patientTrainingZoneMax},
      {"patient/trainingZoneSubMax", record.patientTrainingZoneSubMax},
      {"patient/name", patient.name},
      {"patient/surname", patient.surname},
      {"patient/gender", patient.gender},
      {"patient/birthDate", patient.birthDate},
      {"patient/personID", patient.personID},
      {"patient/hospitalID", patient.hospitalID},
      {"patient/socialSecurity", patient.socialSecurity},
      {"patient/address", patient.address},
      {"patient/city", patient.city},
      {"patient/state", patient.state},
      {"patient/phoneNumber", patient.phoneNumber},
  };
  for (const auto& [key, value] : texts) study.properties[key] = value;
}

TErgoStudy* TVclErgoDatabase::createStudy(StudyRecord& record) {
  // The reserved number is used up by this call, whether or not it serves. With 12 reserved and no
  // study 12, this study becomes 12 and the next call takes its number from newId, unless another
  // reservation was made meanwhile.
  const std::optional<int> reserved = std::exchange(lastAddedPatient, std::nullopt);
  const int id = reserved && !studyNumberUsed(*reserved) ? *reserved : newId();
  // The caller's record is changed: it receives the new number, which study and patient share.
  record.id = id;
  record.patientId = id;
  checkAcquisition(record);
  PatientRecord patient;
  // A number without a listed patient is accepted; the patient texts of the study are then empty.
  if (!findPatient(id, patient)) patient = PatientRecord();

  // Until keep is called, leaving this function by an exception removes the listed files. A path
  // is listed before its file is written, so that a half-written one goes too. The study is
  // declared later and therefore destroyed earlier, before its files are removed.
  FilesMade made;
  made.paths.push_back(studyFile(id, ".study"));
  writeStudyDocument(made.paths.back(), record, nullptr);
  OwnedStudy study(new TErgoStudy);
  study->id = id;
  study->patientId = record.patientId;
  study->status = record.status;
  attachStudyFiles(*study, record, true, made.paths);
  study->studyDateTime = record.studyDateTime.str();
  study->recordingDateTime = record.recordingDateTime.str();
  setHeaderProperties(*study, record, patient);
  // This has to follow attachStudyFiles and setHeaderProperties, as the header is made from the
  // signal and the properties that they supply.
  writeEcgHeader(*study->signal, buildEcgHeader(*study));
  registerAnalyses(*study);
  study->riskFactors = riskFactors;

  studyIndex.push_back(record);
  try {
    saveStudyIndex();
  } catch (...) {
    // The index in memory must not list a study whose files are about to be removed, so the entry
    // just added is taken out again.
    studyIndex.pop_back();
    throw;
  }
  // The saved index now names the study, so from here on its files have to stay.
  made.keep();
  openStudies.push_back(study.release());
  return openStudies.back();
}

// An unknown number gives nullptr, whereas a study that is already open or cannot be read raises
// an error. The checks of the index entry and the patient come before loadStudy, so a bad entry is
// refused before the study's files are opened.
TErgoStudy* TVclErgoDatabase::openStudy(int id) {
  StudyRecord record;
  bool found = firstStudy(record);
  while (found && record.id != id) found = nextStudy(record);
  if (!found) return nullptr;
  if (isStudyOpen(id))
    throw ErgoError(i18n::substitute(i18n::_("El estudio %s ya está abierto"), {text::formatInt(id)}));
  checkIndexEntry(record);
  const PatientRecord patient = studyPatient(record);

  FilesMade made;
  OwnedStudy study = loadStudy(record, made.paths);
  // This runs after loadStudy so that the texts of the index and the patient record replace those
  // already in the study under the same keys.
  setHeaderProperties(*study, record, patient);
  // Only a study still marked as new has its header brought up to date on opening, and only when
  // the database may be written; otherwise the header in the sample file is left as it is.
  if (study->status == TErgoStudy::newStudy && writable)
    writeEcgHeader(*study->signal, buildEcgHeader(*study));
  registerAnalyses(*study);

  made.keep();
  openStudies.push_back(study.release());
  return openStudies.back();
}

// These values come from the index and not from the study's own files, so a failure is blamed on
// "STUDIES".
void TVclErgoDatabase::checkIndexEntry(const StudyRecord& record) const {
  blaming(file("STUDIES"), [&] {
    checkAcquisition(record);
    checkIndexedPatient(record);
  });
}

// Gives a study without its header properties and analyses, which openStudy adds. Paths put in
// created belong to the caller's FilesMade, which removes the files if a later step fails.
TVclErgoDatabase::OwnedStudy TVclErgoDatabase::loadStudy(const StudyRecord& record,
                                                         std::vector<std::filesystem::path>& created) {
  const int id = record.id;
  OwnedStudy study(new TErgoStudy);
  study->id = id;
  study->patientId = record.patientId;
  study->status = record.status;
  for (const char* extension : studyExtensions) refuseSpecialFile(studyFile(id, extension), id);
  // The document first: a study whose document does not read leaves its files untouched.
  const std::filesystem::path document = studyFile(id, ".study");
  // A missing document is raised as a StudyFileError, which blaming passes on unchanged; the plain
  // ErgoError for an unreadable one is wrapped with the document's path.
  blaming(document, [&] {
    if (!std::filesystem::exists(document)) refuseMissingFile(document, id);
    if (!readStudyDocument(document, *study))
      throw ErgoError(i18n::substitute(i18n::_("\"%s\" no es un documento XML válido"), {document.string()}));
  });
  attachStudyFiles(*study, record, false, created);
  study->studyDateTime = record.studyDateTime.str();
  study->recordingDateTime = record.recordingDateTime.str();
  return study;
}

// A trial opening: the loaded study is dropped at once, and returning without an exception means
// that it passed. keep is not called, so files listed in made are removed again, while
// checkingOnly is still set. The flag is cleared on both ways out, or later openings would run as
// checks.
void TVclErgoDatabase::checkStudy(const StudyRecord& record, bool withPatient) {
  checkingOnly = true;
  try {
    FilesMade made;
    checkIndexEntry(record);
    if (withPatient) studyPatient(record);
    loadStudy(record, made.paths);
  } catch (...) {
    checkingOnly = false;
    throw;
  }
  checkingOnly = false;
}

// The acquisition values are taken from the signal itself, so the index describes the samples in
// use. The other texts come from the properties, and one that is absent becomes empty.
StudyRecord TVclErgoDatabase::recordOf(const TErgoStudy& study) {
  const TSignal& signal = *study.signal;
  StudyRecord record;
  record.id = study.id;
  record.patientId = study.patientId;
  record.status = study.status;
  record.studyDateTime = study.studyDateTime;
  record.recordingDateTime = study.recordingDateTime;
  record.ECGSampleFormat = "signed short";
  record.ECGSamplingRate = text::formatInt(signal.getSampleRate());
  record.ECGChannels = text::formatInt(signal.getChannelCount());
  record.ECGResolution = text::formatInt(signal.getResolution());
  record.ECGGainMin = text::formatFixed(signal.getMinimum(), 2);
  record.ECGGainMax = text::formatFixed(signal.getMaximum(), 2);
  record.patientAge = property(study, "patient/age");
  record.patientWeight = property(study, "patient/weight");
  record.patientHeight = property(study, "patient/height");
  record.patientTrainingZoneMax = property(study, "patient/trainingZoneMax");
  record.patientTrainingZoneSubMax = property(study, "patient/trainingZoneSubMax");
  record.institutionName = property(study, "institutionName");
  record.doctorName = property(study, "doctorName");
  record.referringDoctorName = property(study, "referringDoctorName");
  record.treatment = property(study, "treatment");
  record.indication = property(study, "indication");
  record.comments = property(study, "comments");
  record.conclusion = property(study, "conclusion");
  record.protocolType = property(study, "protocolType");
  return record;
}

void TVclErgoDatabase::saveStudy(TErgoStudy& study) {
  // Found before the header is rewritten, which tells entries of one number apart.
  PatientRecord* const patientAt = listedPatient(study.id);
  // The header is built before the first write: if it is too long, buildEcgHeader throws while the
  // document, the sample file and the indexes are still unchanged.
  const std::string header = buildEcgHeader(study);
  const StudyRecord record = recordOf(study);
  writeStudyDocument(studyFile(study.id, ".study"), record, study);
  writeEcgHeader(*study.signal, header);

  const auto entry = std::find_if(studyIndex.begin(), studyIndex.end(),
                                  [&](const StudyRecord& indexed) { return indexed.id == study.id; });
  // A study that the index does not list is not added to it here.
  if (entry != studyIndex.end()) *entry = record;
  saveStudyIndex();

  // The patient record keeps fewer characters of some texts than its fields hold.
  const auto cut = [&](const char* key, size_t length) { return latin1::fit(property(study, key), length); };
  // The record is made anew from the properties, so it replaces the listed entry as a whole. The
  // patient takes the study's number, as in createStudy.
  PatientRecord patient;
  patient.id = study.id;
  patient.name = cut("patient/name", patientkept::name);
  patient.surname = cut("patient/surname", patientkept::surname);
  patient.gender = cut("patient/gender", patientkept::gender);
  patient.birthDate = cut("patient/birthDate", patientkept::birthDate);
  patient.personID = cut("patient/personID", patientkept::personID);
  patient.hospitalID = cut("patient/hospitalID", patientkept::hospitalID);
  patient.socialSecurity = cut("patient/socialSecurity", patientkept::socialSecurity);
  patient.address = cut("patient/address", patientkept::address);
  patient.city = cut("patient/city", patientkept::city);
  patient.state = cut("patient/state", patientkept::state);
  patient.phoneNumber = cut("patient/phoneNumber", patientkept::phoneNumber);
  // The pointer was taken at the start, so no step in between may add or remove entries of
  // patientIndex.
  if (patientAt)
    *patientAt = patient;
  else
    patientIndex.push_back(patient);
  savePatientIndex();
}

bool TVclErgoDatabase::isStudyOpen(int id) {
  return std::any_of(openStudies.begin(), openStudies.end(),
                     [id](const TErgoStudy* study) { return study->id == id; });
}

// The pointer is compared by address only, so null or a study already closed is ignored. For a
// listed study it is invalid afterwards, even when this throws, because the study is destroyed
// before the failure is passed on.
void TVclErgoDatabase::closeStudy(TErgoStudy* study) {
  const auto found = std::find(openStudies.begin(), openStudies.end(), study);
  if (found == openStudies.end()) return;
  openStudies.erase(found);
  // Class edits are saved at closing; after a failure the beats take back the classes of
  // the file, and the failure is told. So is a failure to save the events.
  std::exception_ptr failure;
  if (study->classesUnsaved) {
    try {
      study->classification->save();
    } catch (...) {
      failure = std::current_exception();
      study->classification->matchBeatsToFile();
    }
  }
  if (study->eventList && writable) {
    try {
      study->eventList->save();
    } catch (...) {
      // When both saves fail, the first failure, that of the classes, is the one told.
      if (!failure) failure = std::current_exception();
    }
  }
  destroyStudy(study);
  if (failure) std::rethrow_exception(failure);
}

// Frees the study with all its parts. The analyses go first because they are looked up through the
// study; a part that is null is passed over, as delete does nothing with it.
void TVclErgoDatabase::destroyStudy(TErgoStudy* study) {
  for (const char* name : analysisNames) delete study->getAnalysis(name);
  delete study->reportData;
  delete study->eventList;
  delete study->classification;
  delete study->averages;
  delete study->beatList;
  delete study->signal;
  delete study;
}

void TVclErgoDatabase::registerAnalyses(TErgoStudy& study) {
  const auto add = [&](const char* name, std::unique_ptr<TErgoAnalysis> analysis) {
    // The analysis is released only after it has been registered: if registering throws, the
    // unique_ptr still frees it. From then on destroyStudy has to delete it.
    study.registerAnalysis(name, analysis.get());
    analysis.release();
  };
  // Text that does not read as a number gives 0, which interval and limit both take as a reason to
  // use the default.
  const auto number = [](const std::string& text) { return text::parseStoredDecimal(text).value_or(0.0); };
  // A stored interval counts when it reads as a number above 0; the default otherwise.
  const auto interval = [&](const char* key) {
    const double stored = number(getConfigString(key));
    return stored > 0.0 ? stored : number(getDefaultConfigValue(key));
  };
  // A stored limit counts when its whole beats per minute are at least 1: a fraction
  // below 1 would switch the detection off.
  const auto limit = [&](const char* key) {
    // The test is made on the whole number: "100.7" gives 100 and is used, while "0.5" gives 0 and
    // the default takes its place.
    const int stored = wholeBeatsPerMinute(number(getConfigString(key)));
    return stored >= 1 ? stored : wholeBeatsPerMinute(number(getDefaultConfigValue(key)));
  };
  add("PVC", std::make_unique<TAbnormalBeatAnalysis>(1));
  add("PSVC", std::make_unique<TAbnormalBeatAnalysis>(3));
  add("BIGEMINY", std::make_unique<TBigeminyAnalysis>());
  add("TRIGEMINY", std::make_unique<TTrigeminyAnalysis>());
  add("PAUSE", std::make_unique<TPauseAnalysis>(interval("analysis/arrhythmia/pauseInterval")));
  const int tachycardia = limit("analysis/arrhythmia/tachycardiaBPMLimit");
  const int bradycardia = limit("analysis/arrhythmia/bradycardiaBPMLimit");
  // The lower limit is passed first. Both are plain ints, so the compiler would not notice them
  // being swapped.
  add("ARRHYTHMIA", std::make_unique<TArrhythmiaAnalysis>(bradycardia, tachycardia));
}
