// The files of a study: their names, the file objects made for them, deletion, and
// the loose sample files addressed by number.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>

#include "ErgoError.h"
#include "FileFailure.h"
#include "RecordingBinding.h"
#include "StandardLeads.h"
#include "StudyFileError.h"
#include "TErgoProtocol.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"
#include "TXmlFileErgoEventList.h"
#include "TXmlFileErgoReportData.h"
#include "TextFormat.h"
#include "Translation.h"
#include "XmlStore.h"

namespace {

constexpr int looseFileBase = 10000000;

double gainOf(const FixedText<10>& text, double whenZero) {
  const double value = text::parseStoredDecimal(text.str()).value_or(0.0);
  return value == 0.0 ? whenZero : value;
}

std::unique_ptr<TRawFileSignal<short>> ecgSignal(const std::filesystem::path& file, const StudyRecord& record,
                                                 FileMode mode) {
  const int resolution = static_cast<int>(text::parseInt(record.ECGResolution.str()).value_or(0));
  const int channels = static_cast<int>(text::parseInt(record.ECGChannels.str()).value_or(0));
  const int rate = static_cast<int>(text::parseInt(record.ECGSamplingRate.str()).value_or(0));
  auto signal = std::make_unique<TRawFileSignal<short>>(file.string(), channels, rate,
                                                        TVclErgoDatabase::ecgHeaderSize, mode);
  signal->setRange(gainOf(record.ECGGainMin, -1.0), gainOf(record.ECGGainMax, 1.0));
  signal->setResolution(resolution);
  nameStandardLeads(*signal);
  return signal;
}

std::unique_ptr<TRawFileSignal<short>> averagesSignal(TSignal* signal, const std::filesystem::path& file,
                                                      FileMode mode) {
  auto averages = std::make_unique<TRawFileSignal<short>>(file.string(), signal->getChannelCount(),
                                                          signal->getSampleRate(), 0, mode);
  averages->setRange(signal->getMinimum(), signal->getMaximum());
  averages->setResolution(signal->getResolution());
  return averages;
}

}  // namespace

std::filesystem::path TVclErgoDatabase::studyFile(int id, std::string_view extension) const {
  return dataFolder / studyFileName(id, extension);
}

std::string TVclErgoDatabase::studyFileName(int id, std::string_view extension) {
  char number[16];
  std::snprintf(number, sizeof number, "%08d", id);
  return number + std::string(extension);
}

bool TVclErgoDatabase::studyNumberUsed(int id) const {
  for (const StudyRecord& record : studyIndex)
    if (record.id == id) return true;
  for (const char* extension : studyExtensions)
    if (std::filesystem::exists(studyFile(id, extension))) return true;
  return !setAsideFiles(id).empty();
}

std::unique_ptr<TXmlFileErgoReportData> TVclErgoDatabase::reportFile(const std::filesystem::path& file,
                                                                     FileMode mode) {
  auto report = std::make_unique<TXmlFileErgoReportData>(file.string(), mode == FileMode::create);
  if (mode == FileMode::open) return report;
  for (const ReportOptionDefault& option : reportOptionDefaults)
    report->setOption(option.key, defaultReportOptions->getOption(option.key));
  report->save();
  return report;
}

void TVclErgoDatabase::attachStudyFiles(TErgoStudy& study, const StudyRecord& record, bool createAll,
                                        std::vector<std::filesystem::path>& created) {
  const std::string number = text::formatInt(study.id);
  // Whether the file is opened as it is; a file to be made is noted first, so that a
  // failure in the middle of making it still removes it. A file the study needs (it holds
  // what was recorded) is never made.
  const auto opens = [&](const std::filesystem::path& file, bool needed = false) {
    if (!createAll && std::filesystem::exists(file)) return true;
    if (needed) refuseMissingFile(file, study.id);
    created.push_back(file);
    return false;
  };
  // The file object `make(mode)` gives, opened or made; a failure names the file and the
  // system's reason.
  const auto attach = [&](const std::filesystem::path& file, auto make, bool needed = false) {
    const FileMode mode = opens(file, needed) ? FileMode::open : FileMode::create;
    return named(file, mode == FileMode::create, [&] { return make(mode); });
  };
  const bool recorded = study.status >= TErgoStudy::acquiredStudy && !createAll;
  const bool processed = study.status == TErgoStudy::processedStudy && !createAll;
  // For the files the study can do without: one whose content its object refuses is set
  // aside as "<name>.damaged" with a note, and an empty one takes its place. A processed
  // study had them all: one missing is noted.
  const auto attachReplaceable = [&](const std::filesystem::path& file, auto make) {
    const auto create = [&] { return make(FileMode::create); };
    if (!opens(file)) {
      if (processed)
        note(i18n::N_("Faltaba el archivo \"%s\" del estudio %s; se empezó uno vacío."),
             {file.filename().string(), number});
      return named(file, true, create);
    }
    try {
      return make(FileMode::open);
    } catch (const FileMismatch&) {
      refuseClasses(study);
    } catch (const ErgoError& error) {
      if (const int reason = openError(file)) namedRethrow(error, file, reason);
      if (checkingOnly) return decltype(create()){};
      setAsideUnread(file, study.id, error.what(), created);
      return named(file, true, create);
    }
  };

  const std::filesystem::path ecg = studyFile(study.id, ".ecg");
  const std::filesystem::path beats = studyFile(study.id, ".beats");
  // Beats of an interrupted test were found in its recording, which they cannot do without.
  std::error_code unknown;
  const bool needsRecording =
      recorded || (!createAll && std::filesystem::file_size(beats, unknown) > 0 && !unknown);
  study.signal = attach(
                     ecg, [&](FileMode mode) { return ecgSignal(ecg, record, mode); }, needsRecording)
                     .release();
  // A recording without its whole header was emptied or cut; one without samples was stopped at once.
  if (const uintmax_t size = std::filesystem::file_size(ecg, unknown);
      needsRecording && size < static_cast<uintmax_t>(ecgHeaderSize) && !unknown)
    throw StudyFileError(
        ecg, i18n::substitute(size == 0 ? i18n::_("El archivo \"%s\" del estudio %s está vacío.")
                                        : i18n::_("El archivo \"%s\" del estudio %s está cortado."),
                              {ecg.string(), number}));
  if (recorded) checkRecordingHeader(study);
  study.beatList = attach(
                       beats,
                       [&](FileMode mode) {
                         return std::make_unique<TRawFileBeatList>(study.signal, beats.string(), mode);
                       },
                       processed)
                       .release();
  if (processed) checkTrend(study, checkBeats(study));
  if (!createAll) checkBinding(study);
  // Processing made the averaged beats; refused before the class file, which is written when closed.
  const std::filesystem::path averages = studyFile(study.id, ".averages");
  if (processed && !std::filesystem::exists(averages)) refuseMissingFile(averages, study.id);
  const std::filesystem::path classes = studyFile(study.id, ".class");
  study.classification = attachReplaceable(classes, [&](FileMode mode) {
                           return std::make_unique<TRawFileBeatClassification>(study.signal, study.beatList,
                                                                               classes.string(), mode);
                         }).release();
  // One made anew in place of a missing or damaged file is written when the study is closed.
  study.classesUnsaved = !createAll && std::find(created.begin(), created.end(), classes) != created.end();
  if (processed && !study.classesUnsaved && writable && !checkingOnly) matchClassesToBeats(study);
  study.averages =
      (createAll
           ? attach(averages, [&](FileMode mode) { return averagesSignal(study.signal, averages, mode); })
           : attachAverages(study, created))
          .release();
  const std::filesystem::path events = studyFile(study.id, ".events");
  study.eventList = attachReplaceable(events, [&](FileMode mode) {
                      return std::make_unique<TXmlFileErgoEventList>(study.signal, events.string(), mode);
                    }).release();
  if (processed && study.eventList) checkEvents(study);
  const std::filesystem::path report = studyFile(study.id, ".report");
  study.reportData =
      attachReplaceable(report, [&](FileMode mode) { return reportFile(report, mode); }).release();
}

// A check (export, import) refuses beats that are not the recording's; an opening warns, and
// the study's owner still reviews it (a noisy study of their own may fail the check).
void TVclErgoDatabase::checkBinding(TErgoStudy& study) {
  try {
    RecordingBinding::check(*study.signal, *study.beatList, studyFile(study.id, ".ecg"),
                            studyFile(study.id, ".beats"), study.id);
  } catch (const StudyFileError& error) {
    if (checkingOnly) throw;
    note(i18n::N_("%s El estudio se abrió, pero no podrá exportarse mientras sea así."), {error.what()});
  }
}

// Beat edits reach the beat file at once, class edits the class file at closing: after a crash
// the beat file holds the latest edits, and the classes are mended from it.
void TVclErgoDatabase::matchClassesToBeats(TErgoStudy& study) {
  // A file that holds no beat at all lost the classes: the study is classified again.
  TRawFileBeatClassification& classes = *study.classification;
  if (classes.getClassCount() == 0 && classes.getUnclassifiedClass()->getMemberCount() == 0 &&
      classes.getDeletedClass()->getMemberCount() == 0)
    return;
  const int moved = classes.matchClassesToBeats();
  if (moved == 0) return;
  note(i18n::N_("Los archivos \"%s\" y \"%s\" del estudio %s no concordaban en la clase de %s latidos; se "
                "tomó la del archivo de latidos, que guarda las últimas ediciones."),
       {studyFile(study.id, ".class").filename().string(), studyFile(study.id, ".beats").filename().string(),
        text::formatInt(study.id), text::formatInt(moved)});
  try {
    study.classification->save();
  } catch (const ErgoError&) {
    study.classesUnsaved = true;  // tried again at closing, which tells a failure
  }
}

void TVclErgoDatabase::setAsideUnread(const std::filesystem::path& file, int id, const std::string& reason,
                                      std::vector<std::filesystem::path>& created) {
  const std::filesystem::path aside = xmlstore::setAside(file);
  note(i18n::N_("El archivo \"%s\" del estudio %s no se pudo leer (%s); se guardó aparte como \"%s\" y se "
                "empezó uno vacío."),
       {file.filename().string(), text::formatInt(id), reason, aside.filename().string()});
  created.push_back(file);
}

std::unique_ptr<TRawFileSignal<short>> TVclErgoDatabase::attachAverages(
    const TErgoStudy& study, std::vector<std::filesystem::path>& created) {
  const std::filesystem::path file = studyFile(study.id, ".averages");
  const auto make = [&](FileMode mode) {
    return named(file, mode == FileMode::create, [&] { return averagesSignal(study.signal, file, mode); });
  };
  if (!std::filesystem::exists(file)) {
    created.push_back(file);
    return make(FileMode::create);
  }
  // A block is every lead's averaged beat of one stage, 0.8 s of samples each, side by side.
  const uintmax_t block = static_cast<uintmax_t>(0.8 * study.signal->getSampleRate()) *
                          static_cast<uintmax_t>(study.signal->getChannelCount()) * sizeof(short);
  std::error_code unknown;
  const uintmax_t size = std::filesystem::file_size(file, unknown);
  if (unknown || block == 0 || !writable || checkingOnly) return make(FileMode::open);
  const std::string number = text::formatInt(study.id);
  if (study.status == TErgoStudy::processedStudy) {
    const uintmax_t stages = static_cast<uintmax_t>(study.protocol->getStageCount());
    if (size % block == 0 && size / block >= stages) return make(FileMode::open);
    // The empty file that took the place of a damaged one set aside before: that damage was told.
    std::filesystem::path aside = file;
    if (size == 0 && std::filesystem::exists(aside += ".damaged")) return make(FileMode::open);
    setAsideUnread(file, study.id,
                   i18n::substitute(i18n::_("sus %s bytes no son los latidos promediados de las %s etapas"),
                                    {std::to_string(size), std::to_string(stages)}),
                   created);
    return make(FileMode::create);
  }
  // An interrupted test stopped while a stage's averaged beats were being written.
  if (size % block != 0) {
    std::filesystem::resize_file(file, size - size % block, unknown);
    if (!unknown)
      note(i18n::N_("El archivo \"%s\" del estudio %s terminaba en latidos promediados incompletos, que se "
                    "quitaron."),
           {file.filename().string(), number});
  }
  return make(FileMode::open);
}

void TVclErgoDatabase::deleteStudy(int id) {
  if (isStudyOpen(id)) return;
  const auto found = std::find_if(studyIndex.begin(), studyIndex.end(),
                                  [id](const StudyRecord& record) { return record.id == id; });
  if (found != studyIndex.end()) studyIndex.erase(found);
  saveStudyIndex();
  std::vector<std::filesystem::path> files = setAsideFiles(id);
  for (const char* extension : studyExtensions) files.push_back(studyFile(id, extension));
  for (const std::filesystem::path& file : files) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
}

std::vector<std::filesystem::path> TVclErgoDatabase::setAsideFiles(int id) const {
  std::vector<std::filesystem::path> found;
  std::error_code unreadable;
  for (const auto& entry : std::filesystem::directory_iterator(dataFolder, unreadable)) {
    const std::string name = entry.path().filename().string();
    for (const char* extension : studyExtensions)
      if (name.starts_with(studyFileName(id, extension) + ".damaged")) found.push_back(entry.path());
  }
  return found;
}

int TVclErgoDatabase::createEcgFile(TErgoStudy& study) {
  static std::minstd_rand generator(
      static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> draw(0, looseFileBase - 1);
  int id;
  do {
    id = looseFileBase + draw(generator);
  } while (std::filesystem::exists(studyFile(id, ".ecg")));
  const std::filesystem::path file = studyFile(id, ".ecg");
  try {
    const auto signal = named(file, true, [&] {
      return std::make_unique<TRawFileSignal<short>>(file.string(), study.signal->getChannelCount(),
                                                     study.signal->getSampleRate(), ecgHeaderSize,
                                                     FileMode::create);
    });
    writeEcgHeader(*signal, buildEcgHeader(study));
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    throw;
  }
  return id;
}

TRawFileSignal<short>* TVclErgoDatabase::openEcgFile(int fileId) {
  const std::filesystem::path file = studyFile(fileId, ".ecg");
  return named(file, false,
               [&] {
                 return std::make_unique<TRawFileSignal<short>>(file.string(), 13, 250, ecgHeaderSize,
                                                                FileMode::open);
               })
      .release();
}

void TVclErgoDatabase::closeEcgFile(TSignal* signal) {
  delete signal;
}

bool TVclErgoDatabase::deleteEcgFile(int fileId) {
  std::error_code error;
  return std::filesystem::remove(studyFile(fileId, ".ecg"), error);
}

bool TVclErgoDatabase::renameEcgFile(int fromId, int toId) {
  std::error_code error;
  std::filesystem::rename(studyFile(fromId, ".ecg"), studyFile(toId, ".ecg"), error);
  recordedPatients.erase(studyFile(toId, ".ecg"));
  return !error;
}
