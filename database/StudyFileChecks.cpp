// What opening can check of a study's files against the study: the study's and its patient's
// number and the layout in the sample file's header, the beats against the samples, and of a
// processed study the heart-rate trend against the beats and the events against the samples.
#include <algorithm>
#include <cmath>
#include <limits>

#include "FileFailure.h"
#include "TBeat.h"
#include "TBeatList.h"
#include "TBeatRecord.h"
#include "TErgoEvent.h"
#include "TErgoEventList.h"
#include "TErgoResultSet.h"
#include "TErgoStudy.h"
#include "TTrend.h"
#include "TVclErgoDatabase.h"
#include "TextFormat.h"
#include "Translation.h"
#include "XmlStore.h"
#include "XmlUtil.h"

namespace {

// The header of a sample file as XML; false when it does not parse.
bool readHeader(const std::filesystem::path& file, pugi::xml_document& document) {
  try {
    xmlstore::parse(TVclErgoDatabase::readEcgHeaderText(file), document);
    return true;
  } catch (const XmlParseError&) {
    return false;
  }
}

// Whether the file's size past `offset` is not a whole number of `unit` bytes.
bool endsInPart(const std::filesystem::path& file, uintmax_t offset, uintmax_t unit) {
  std::error_code unknown;
  const uintmax_t size = std::filesystem::file_size(file, unknown);
  return !unknown && size >= offset && (size - offset) % unit != 0;
}

// Refuses a study index entry whose channels, sampling rate or resolution disagree with
// the sample file's header (`layout`, its "ecg" element); a value the header lacks passes.
void checkLayout(pugi::xml_node layout, const TSignal& signal, int study, const std::filesystem::path& index,
                 const std::filesystem::path& ecg) {
  const struct {
    const char* element;
    int indexed;
    const char* message;
  } fields[] = {
      {"channels", signal.getChannelCount(),
       i18n::N_("\"%s\" indica %s canales para el estudio %s y la cabecera de \"%s\" indica %s.")},
      {"samplingRate", signal.getSampleRate(),
       i18n::N_(
           "\"%s\" indica una frecuencia de muestreo de %s Hz para el estudio %s y la cabecera de \"%s\" "
           "indica %s Hz.")},
      {"resolution", signal.getResolution(),
       i18n::N_(
           "\"%s\" indica una resolución de %s bits para el estudio %s y la cabecera de \"%s\" indica %s "
           "bits.")},
  };
  for (const auto& field : fields) {
    const std::string stored = getElementText(layout, field.element);
    if (stored.empty() || parseDecimal(stored) == field.indexed) continue;
    throw StudyFileError(
        index, i18n::substitute(i18n::_(field.message), {index.string(), text::formatInt(field.indexed),
                                                         text::formatInt(study), ecg.string(), stored}));
  }
}

// How far a time stored with six significant digits ("%g") may lie from the time it was
// written from, and 1 ms more.
double storedTimeTolerance(double time) {
  const double magnitude = std::fabs(time) < 1.0 ? 0.0 : std::floor(std::log10(std::fabs(time)));
  return 0.5 * std::pow(10.0, magnitude - 5.0) + 0.001;
}

}  // namespace

void TVclErgoDatabase::checkRecordingHeader(const TErgoStudy& study) {
  const std::filesystem::path ecg = studyFile(study.id, ".ecg");
  pugi::xml_document document;
  const bool parsed = readHeader(ecg, document);
  const pugi::xml_node root = document.document_element();
  const std::optional<int> owner = parsed ? parseDecimal(getElementText(root, "studyID")) : std::nullopt;
  if (owner != study.id)
    refuseStudyFile(
        ecg, study.id,
        owner ? i18n::substitute(i18n::_("su cabecera indica el estudio %s."), {text::formatInt(*owner)})
              : i18n::_("su cabecera no indica el estudio."));
  // A study and its patient share one number.
  const std::optional<HeaderPatient> patient = headerPatient(root);
  const std::optional<int> number = patient ? patient->number : std::nullopt;
  if (number != study.id)
    refuseStudyFile(
        ecg, study.id,
        number ? i18n::substitute(i18n::_("su cabecera indica el paciente %s."), {text::formatInt(*number)})
               : i18n::_("su cabecera no indica el paciente."));
  checkLayout(root.child("ecg"), *study.signal, study.id, file("STUDIES"), ecg);
}

std::vector<double> TVclErgoDatabase::checkBeats(const TErgoStudy& study) {
  const std::string number = text::formatInt(study.id);
  const std::filesystem::path beats = studyFile(study.id, ".beats");
  const int channels = study.signal->getChannelCount();
  if (endsInPart(beats, 0, TBeatRecord::sizeFor(channels)))
    throw StudyFileError(beats, i18n::substitute(i18n::_("El archivo \"%s\" del estudio %s está cortado."),
                                                 {beats.string(), number}));
  // Beats are stored in time order, from the recording's start; earlier versions stored a
  // rejected beat before the beat that released it, which may start earlier.
  TBeat beat, next;
  double last = 0.0;
  std::vector<double> times;
  const auto take = [&](const TBeat& taken, int index) {
    if (!(taken.time >= last))
      refuseStudyFile(
          beats, study.id,
          i18n::substitute(
              i18n::_("su latido %s está en %s s, antes del anterior o del comienzo de la señal."),
              {text::formatInt(index + 1), text::formatFixed(taken.time, 3)}));
    last = taken.time;
    times.push_back(taken.time);
  };
  for (int i = 0; study.beatList->getBeat(i, beat); ++i) {
    if (study.beatList->getBeat(i + 1, next) && TBeatList::storedBeforeEarlier(beat, next)) {
      take(next, i + 1);
      take(beat, i++);
    } else {
      take(beat, i);
    }
  }
  const double end = static_cast<double>(study.signal->getSampleCount()) / study.signal->getSampleRate();
  if (last <= end) return times;
  const std::filesystem::path ecg = studyFile(study.id, ".ecg");
  const std::string lastTime = text::formatFixed(last, 3), endTime = text::formatFixed(end, 3);
  // A recording that ends within a frame was cut: the beats are not to blame.
  if (endsInPart(ecg, ecgHeaderSize, static_cast<uintmax_t>(channels) * sizeof(short)))
    throw StudyFileError(ecg, i18n::substitute(i18n::_("El archivo \"%s\" del estudio %s está cortado: tiene "
                                                       "latidos hasta %s s y la señal dura %s s."),
                                               {ecg.string(), number, lastTime, endTime}));
  // One without a sample after its header lost them all.
  if (study.signal->getSampleCount() == 0)
    throw StudyFileError(ecg, i18n::substitute(i18n::_("El archivo \"%s\" del estudio %s no tiene muestras "
                                                       "después de su cabecera: tiene latidos hasta %s s."),
                                               {ecg.string(), number, lastTime}));
  // Otherwise either file may be the stranger.
  throw StudyFileError(
      beats, i18n::substitute(i18n::_("Los archivos \"%s\" y \"%s\" del estudio %s no concuerdan: hay "
                                      "latidos hasta %s s y la señal dura %s s."),
                              {beats.string(), ecg.string(), number, lastTime, endTime}));
}

void TVclErgoDatabase::refuseClasses(const TErgoStudy& study) const {
  const std::string number = text::formatInt(study.id);
  const std::filesystem::path beats = studyFile(study.id, ".beats");
  if (study.beatList->getCount() == 0)
    throw StudyFileError(beats, i18n::substitute(i18n::_("El archivo \"%s\" del estudio %s está vacío."),
                                                 {beats.string(), number}));
  const std::filesystem::path classes = studyFile(study.id, ".class");
  throw StudyFileError(
      classes, i18n::substitute(i18n::_("Los archivos \"%s\" y \"%s\" del estudio %s no concuerdan: las "
                                        "clases nombran latidos que el archivo de latidos no tiene."),
                                {classes.string(), beats.string(), number}));
}

void TVclErgoDatabase::checkTrend(const TErgoStudy& study, const std::vector<double>& beatTimes) const {
  const auto* trend = dynamic_cast<const TTrend*>(study.resultSet->getResult("BPM_TREND"));
  if (!trend) return;
  for (int i = 0; i < trend->getCount(); ++i) {
    // Every point was added at a beat's time; a beat without a point is normal.
    const double time = trend->getTime(i);
    const auto after = std::lower_bound(beatTimes.begin(), beatTimes.end(), time);
    double nearest = std::numeric_limits<double>::infinity();
    if (after != beatTimes.end()) nearest = *after - time;
    if (after != beatTimes.begin()) nearest = std::min(nearest, time - *(after - 1));
    if (nearest <= storedTimeTolerance(time)) continue;
    const std::filesystem::path beats = studyFile(study.id, ".beats");
    throw StudyFileError(
        beats, i18n::substitute(i18n::_("Los archivos \"%s\" y \"%s\" del estudio %s no concuerdan: la "
                                        "tendencia de frecuencia cardíaca tiene un punto en %s s y no hay "
                                        "ningún latido en ese momento."),
                                {beats.string(), studyFile(study.id, ".study").string(),
                                 text::formatInt(study.id), text::formatFixed(time, 3)}));
  }
}

void TVclErgoDatabase::checkEvents(const TErgoStudy& study) const {
  const double end = static_cast<double>(study.signal->getSampleCount()) / study.signal->getSampleRate();
  TErgoEventList& events = *study.eventList;
  for (int i = 0; i < events.getCount(); ++i) {
    const double position = events.getEvent(i)->position;
    if (position <= end + storedTimeTolerance(position)) continue;
    const std::filesystem::path file = studyFile(study.id, ".events");
    throw StudyFileError(
        file,
        i18n::substitute(i18n::_("Los archivos \"%s\" y \"%s\" del estudio %s no concuerdan: hay un "
                                 "evento en %s s y la señal dura %s s."),
                         {file.string(), studyFile(study.id, ".ecg").string(), text::formatInt(study.id),
                          text::formatFixed(position, 3), text::formatFixed(end, 3)}));
  }
}
