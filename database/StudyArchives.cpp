// Study archives (zip files whose comment lists the studies) and the import of the
// loose files of one study. Imported files are first gathered in a staging folder
// under their new names; only a study that reads is moved into place and registered.
// An archive is measured before anything is extracted: its members must fit the free
// space of the data folder, and none may expand beyond a plausible ratio.
#include <strings.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <map>

#include "ErgoError.h"
#include "FileFailure.h"
#include "RecordingBinding.h"
#include "StagingFolder.h"
#include "SystemReason.h"
#include "TErgoStudy.h"
#include "TRawFileBeatList.h"
#include "TRawFileSignal.h"
#include "TVclErgoDatabase.h"
#include "TZipFileCreator.h"
#include "TZipFileExtractor.h"
#include "TextFormat.h"
#include "Translation.h"
#include "XmlStore.h"
#include "XmlUtil.h"

namespace {

const char* const studyLineStart = "StudyID=";

// Study files deflate 2 to 14 times; a member that expands further, or an archive that
// does so as a whole (a comment that lists one small study thousands of times), is
// refused once it would exceed the floor (a class file of empty templates, a few
// kilobytes, expands some 400 times).
constexpr uint64_t maxExpansion = 100;
constexpr uint64_t expansionFloor = 1 << 20;

[[noreturn]] void invalidArchive(const std::string& detail = {}) {
  throw ErgoError(i18n::_("El archivo no es válido.") + detail);
}

// The whole text as one integer: decimal, or hexadecimal after "$" or "0x"; leading
// blanks and a sign allowed.
std::optional<int> wholeInteger(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with('$')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  value = negative ? -value : value;
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

// The study number of a comment line's value: the whole value when it is an integer
// other than 0, else its leading decimal digits; 0 when neither gives one.
int archivedNumber(std::string_view value) {
  if (const std::optional<int> whole = wholeInteger(value); whole && *whole != 0) return *whole;
  const long long digits = text::parseInt(value).value_or(0);
  return digits < INT_MIN || digits > INT_MAX ? 0 : static_cast<int>(digits);
}

// The lines of the comment's first section "ergoArchive" (name in any letter case), read
// as INI text: lines end at CR, LF or both; empty lines and ";" lines are skipped.
std::vector<std::string> archiveSection(const std::string& comment) {
  std::vector<std::string> lines;
  bool inSection = false;
  bool seen = false;
  size_t start = 0;
  while (start < comment.size()) {
    const size_t end = std::min(comment.find_first_of("\r\n", start), comment.size());
    const std::string line = comment.substr(start, end - start);
    start = end + (comment.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      if (seen) break;
      inSection = ::strcasecmp(line.substr(1, line.size() - 2).c_str(), "ergoArchive") == 0;
      seen = inSection;
      continue;
    }
    if (inSection) lines.push_back(line);
  }
  return lines;
}

// The archived study numbers of every study line of the comment's section; each other line that
// holds more than blanks is told in `passedOver`. An archive without a listed study section, or
// with a study line whose number reads as 0, is refused.
std::vector<int> archivedStudies(const std::string& comment, std::vector<std::string>& passedOver) {
  const std::vector<std::string> lines = archiveSection(comment);
  if (lines.empty()) invalidArchive();
  std::vector<int> studies;
  for (const std::string& line : lines) {
    if (!line.starts_with(studyLineStart)) {
      if (line.find_first_not_of(" \t") != std::string::npos)
        passedOver.push_back(i18n::substitute(
            i18n::_("la línea \"%s\" del comentario del archivo, que no es la de un estudio"), {line}));
      continue;
    }
    const int number = archivedNumber(std::string_view(line).substr(std::strlen(studyLineStart)));
    if (number == 0) invalidArchive();
    studies.push_back(number);
  }
  return studies;
}

// What an archive's import left out of the study it lists under that number, and why.
std::string leftOutStudy(int number, const std::string& why) {
  return i18n::substitute(i18n::_("el estudio %s: %s"), {text::formatInt(number), why});
}

// Bytes that an unprivileged user may still write in the folder's file system.
uint64_t freeSpace(const std::filesystem::path& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0)
    throw ErgoError(i18n::substitute(i18n::_("No se pudo medir el espacio libre de \"%s\". %s"),
                                     {folder.string(), i18n::systemReason(errno)}));
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

// The channel count that the sample file's header states, when it reads and states one.
std::optional<long long> headerChannels(const std::filesystem::path& file) {
  pugi::xml_document document;
  try {
    xmlstore::parse(TVclErgoDatabase::readEcgHeaderText(file), document);
  } catch (const XmlParseError&) {
    return std::nullopt;
  }
  const pugi::xml_node channels = document.document_element().child("ecg").child("channels");
  if (!channels) return std::nullopt;
  return text::parseInt(channels.text().get());
}

// Refuses a staged sample file that is not a header followed by whole frames of the
// staged study's channels, or whose header states other channels. `shown` names it as
// the user gave it. A study document that does not read is left to the registration.
void checkStagedSampleFile(TVclErgoDatabase& database, const std::filesystem::path& document,
                           const std::filesystem::path& samples, const std::string& shown) {
  StudyRecord record;
  if (!std::filesystem::exists(samples) || !database.readStudyFile(document, record)) return;
  const long long channels = text::parseInt(record.ECGChannels.str()).value_or(0);
  if (channels < 1 || channels > TSignal::maxChannels) return;
  const uintmax_t size = std::filesystem::file_size(samples);
  if (size < static_cast<uintmax_t>(TVclErgoDatabase::ecgHeaderSize))
    throw ErgoError(
        i18n::substitute(i18n::_("El archivo \"%s\" mide %s bytes, menos que su cabecera de %s."),
                         {shown, std::to_string(size), text::formatInt(TVclErgoDatabase::ecgHeaderSize)}));
  if ((size - TVclErgoDatabase::ecgHeaderSize) % (2 * channels) != 0)
    throw ErgoError(i18n::substitute(
        i18n::_("El archivo \"%s\" no contiene tramas enteras de %s canales (%s bytes de muestras)."),
        {shown, text::formatInt(channels), std::to_string(size - TVclErgoDatabase::ecgHeaderSize)}));
  if (const std::optional<long long> stated = headerChannels(samples); stated && *stated != channels)
    throw ErgoError(i18n::substitute(i18n::_("El archivo \"%s\" indica %s canales y su estudio %s."),
                                     {shown, text::formatInt(*stated), text::formatInt(channels)}));
}

// A member name without any folder part.
bool isBareName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

}  // namespace

void TVclErgoDatabase::exportStudies(const std::vector<std::string>& studyIds,
                                     const std::string& archivePath) {
  std::vector<int> ids;
  for (const std::string& text : studyIds) {
    const std::optional<int> id = parseDecimal(text);
    if (!id) throw ErgoError("'" + text + "' is not a valid integer value");
    ids.push_back(*id);
  }
  // A study that opening refuses, or whose beats are not its recording's, stops the whole
  // export before anything is written.
  for (const int id : ids) {
    const auto indexed = std::find_if(studyIndex.begin(), studyIndex.end(),
                                      [id](const StudyRecord& record) { return record.id == id; });
    const auto open = std::find_if(openStudies.begin(), openStudies.end(),
                                   [id](const TErgoStudy* study) { return study->id == id; });
    if (open != openStudies.end())
      RecordingBinding::check(*(*open)->signal, *(*open)->beatList, studyFile(id, ".ecg"),
                              studyFile(id, ".beats"), id);
    else if (indexed != studyIndex.end())
      checkStudy(*indexed, true);
  }
  // Recordings given their patient's name, outside a data folder that may not be writable.
  StagingFolder copies(std::filesystem::temp_directory_path());
  TZipFileCreator creator;
  std::string comment = "[ergoArchive]";
  for (size_t i = 0; i < ids.size(); ++i) {
    for (const char* extension : studyExtensions) {
      const std::filesystem::path file = studyFile(ids[i], extension);
      if (!std::filesystem::exists(file)) continue;
      if (std::string_view(extension) == ".ecg")
        creator.AddFile(exportedRecording(ids[i], copies.path() / std::to_string(i)).string());
      else
        creator.AddFile(file.string());
    }
    comment += "\n" + std::string(studyLineStart) + studyIds[i];
  }
  comment += "\n \n";
  creator.SetComment(comment);
  creator.SaveToFile(archivePath);
}

std::filesystem::path TVclErgoDatabase::exportedRecording(int id, const std::filesystem::path& folder) {
  const std::filesystem::path ecg = studyFile(id, ".ecg");
  const std::optional<HeaderPatient> recorded = recordedPatient(id);
  const PatientRecord* listed = listedPatient(id);
  if (!recorded || !namesNobody(recorded->record) || !listed || namesNobody(*listed)) return ecg;
  pugi::xml_document header;
  xmlstore::parse(readEcgHeaderText(ecg), header);
  pugi::xml_node patient = header.document_element().child("patient");
  PatientRecord entry = *listed;
  entry.id = id;
  pugi::xml_document fields;
  writePatientRecord(fields.append_child("patient"), entry);
  for (pugi::xml_node field : fields.child("patient").children()) {
    pugi::xml_node element = patient.child(field.name());
    if (!element) element = patient.append_child(field.name());
    element.text().set(field.text().get());
  }
  const std::string text = xmlstore::text(header);
  if (text.size() >= ecgHeaderSize) return ecg;
  std::filesystem::create_directories(folder);
  const std::filesystem::path copy = folder / ecg.filename();
  std::filesystem::copy_file(ecg, copy);
  const auto signal = named(copy, false, [&] {
    return std::make_unique<TRawFileSignal<short>>(copy.string(), 1, 1, ecgHeaderSize, FileMode::open);
  });
  writeEcgHeader(*signal, text);
  return copy;
}

TErgoDatabase::ArchiveImport TVclErgoDatabase::importArchive(const std::string& archivePath) {
  requireWritableFolder();
  undoInterruptedImports();
  TZipFileExtractor archive(archivePath);
  ArchiveImport result;
  const std::vector<int> studies = archivedStudies(archive.GetComment(), result.leftOut);
  for (const std::string& name : archive.GetFileNames())
    if (!isBareName(name)) invalidArchive(" (\"" + name + "\")");
  std::vector<std::pair<std::string, TZipFileExtractor::FileSizes>> members;
  uint64_t total = 0;
  for (const int archived : studies)
    for (const char* extension : studyExtensions) {
      const std::string member = studyFileName(archived, extension);
      if (const std::optional<TZipFileExtractor::FileSizes> sizes = archive.GetFileSizes(member)) {
        members.emplace_back(member, *sizes);
        total += std::min(sizes->uncompressed, UINT64_MAX - total);
      }
    }
  if (const uint64_t available = freeSpace(dataFolder); total > available)
    throw ErgoError(i18n::substitute(
        i18n::_("El archivo \"%s\" ocupa %s bytes al extraerlo y en \"%s\" quedan %s libres."),
        {archivePath, std::to_string(total), dataFolder.string(), std::to_string(available)}));
  for (const auto& [member, sizes] : members)
    if (sizes.uncompressed > expansionFloor && (sizes.uncompressed - 1) / maxExpansion >= sizes.compressed)
      throw ErgoError(
          i18n::substitute(i18n::_("\"%s\" del archivo \"%s\" se expande a más de %s veces su tamaño "
                                   "comprimido (%s bytes de %s)."),
                           {member, archivePath, std::to_string(maxExpansion),
                            std::to_string(sizes.uncompressed), std::to_string(sizes.compressed)}));
  if (const uint64_t size = std::filesystem::file_size(archivePath);
      total > expansionFloor && (total - 1) / maxExpansion >= size)
    throw ErgoError(i18n::substitute(
        i18n::_("El archivo \"%s\" se expande a más de %s veces su tamaño (%s bytes de %s)."),
        {archivePath, std::to_string(maxExpansion), std::to_string(total), std::to_string(size)}));
  // Every study is staged and checked under its archived number before any is moved in.
  StagingFolder staging(dataFolder);
  std::vector<StagedStudy> staged;
  for (size_t i = 0; i < studies.size(); ++i) {
    StagedStudy study{staging.path() / std::to_string(i), studies[i], {}};
    const std::string document = studyFileName(study.number, ".study");
    if (!archive.GetFileSizes(document)) {
      result.leftOut.push_back(
          leftOutStudy(study.number, i18n::substitute(i18n::_("el archivo no contiene \"%s\""), {document})));
      continue;
    }
    std::filesystem::create_directory(study.folder);
    for (const char* extension : studyExtensions) {
      const std::string member = studyFileName(study.number, extension);
      study.shown[member] = member;
      archive.LocateAndExtractFile(member, (study.folder / member).string(), member);
    }
    const std::string ecg = studyFileName(study.number, ".ecg");
    checkStagedSampleFile(*this, study.folder / document, study.folder / ecg, ecg);
    if (std::string fault; checkStagedStudy(study, &fault))
      staged.push_back(std::move(study));
    else
      result.leftOut.push_back(leftOutStudy(study.number, "\"" + document + "\": " + fault));
  }
  result.numbers = registerStagedStudies(staging.path(), staged);
  return result;
}

int TVclErgoDatabase::importStudyFiles(const std::string& pathPattern) {
  requireWritableFolder();
  undoInterruptedImports();
  const std::filesystem::path pattern(pathPattern);
  const std::string maskStem = pattern.stem().string();
  const std::filesystem::path folder = pattern.has_parent_path() ? pattern.parent_path() : ".";
  // The study's own files: its base name followed by each study file's extension, never another
  // name that begins with it ("garcia.2023.events" is not "garcia"'s).
  std::map<std::string, std::filesystem::path> sources;
  for (const char* extension : studyExtensions) {
    const std::filesystem::path source = folder / (maskStem + extension);
    if (std::filesystem::is_regular_file(source)) sources.emplace(extension, source);
  }
  if (!sources.contains(".study"))
    throw ErgoError("TVclErgoDatabase::importStudyFiles : no hay documento de estudio en \"" + pathPattern +
                    "\"");
  // The set is staged and checked under the number its document gives it.
  StudyRecord record;
  if (std::string fault; !readStudyFile(sources.at(".study"), record, &fault))
    throw ErgoError(i18n::substitute(i18n::_("El archivo \"%s\" no se pudo leer (%s)."),
                                     {sources.at(".study").string(), fault}));
  StagingFolder staging(dataFolder);
  StagedStudy study{staging.path() / "0", record.id, {}};
  std::filesystem::create_directory(study.folder);
  for (const char* extension : studyExtensions)
    study.shown[studyFileName(study.number, extension)] = (folder / (maskStem + extension)).string();
  for (const auto& [extension, source] : sources) {
    // The target's name is the study number and the extension alone, inside the staging
    // folder whatever the source's name holds.
    const std::string name = studyFileName(study.number, extension);
    study.shown[name] = source.string();
    std::error_code error;
    std::filesystem::copy_file(source, study.folder / name, error);
    if (error)
      throw ErgoError(i18n::substitute(i18n::_("No se pudo copiar \"%s\": %s"),
                                       {source.string(), i18n::systemReason(error.value())}));
  }
  const std::string ecg = studyFileName(study.number, ".ecg");
  checkStagedSampleFile(*this, study.folder / studyFileName(study.number, ".study"), study.folder / ecg,
                        sources.contains(".ecg") ? sources.at(".ecg").string() : std::string());
  checkStagedStudy(study);
  const std::vector<int> numbers = registerStagedStudies(staging.path(), {study});
  return numbers.empty() ? 0 : numbers.back();
}
