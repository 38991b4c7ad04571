// What opening can check of a study's files against the study: the number in the sample
// file's header and the beats against the samples.
#include "FileFailure.h"
#include "TBeat.h"
#include "TBeatList.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"
#include "TextFormat.h"
#include "Translation.h"
#include "XmlStore.h"
#include "XmlUtil.h"

namespace {

// The study number in a sample file's header; nullopt when the header does not tell.
std::optional<int> headerStudy(const std::filesystem::path& file) {
  pugi::xml_document document;
  try {
    xmlstore::parse(TVclErgoDatabase::readEcgHeaderText(file), document);
  } catch (const XmlParseError&) {
    return std::nullopt;
  }
  return parseDecimal(getElementText(document.document_element(), "studyID"));
}

}  // namespace

void TVclErgoDatabase::checkSampleHeader(const TErgoStudy& study) {
  const std::filesystem::path ecg = studyFile(study.id, ".ecg");
  const std::optional<int> owner = headerStudy(ecg);
  if (owner != study.id)
    refuseStudyFile(
        ecg, study.id,
        owner ? i18n::substitute(i18n::_("su cabecera indica el estudio %s."), {text::formatInt(*owner)})
              : i18n::_("su cabecera no indica el estudio."));
}

void TVclErgoDatabase::checkBeats(const TErgoStudy& study) {
  // Beats are stored in time order: the first and the last tell whether all lie within
  // the samples.
  const double end = static_cast<double>(study.signal->getSampleCount()) / study.signal->getSampleRate();
  TBeat first, last;
  if (study.beatList->getFirst(first) && study.beatList->getLast(last) &&
      (first.time < 0.0 || last.time > end))
    refuseStudyFile(studyFile(study.id, ".beats"), study.id,
                    i18n::substitute(i18n::_("tiene latidos hasta %s s y la señal dura %s s."),
                                     {text::formatFixed(last.time, 3), text::formatFixed(end, 3)}));
}
