/*
 * Starts and stops the database on its data folder and keeps the notes that tell the user what
 * went wrong. Construction locks the folder, loads each catalogue through loadCatalogue, clears
 * what an ended process left behind and registers the object as settings reader; the destructor
 * withdraws it and saves the default report options. The writable flag, set early in construction,
 * decides whether a damaged file is moved aside or read around. Notes stay untranslated in one
 * growing list, so their text follows the language in use when it is asked for.
 */
#include "TVclErgoDatabase.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <iostream>

#include "DataFolderLock.h"
#include "IniSettings.h"
#include "TXmlFileErgoReportData.h"
#include "TextFormat.h"
#include "Translation.h"
#include "UserFolders.h"
#include "XmlStore.h"

namespace {

constexpr const char* setAsideNote =
    i18n::N_("El archivo \"%s\" no se pudo leer (%s); se guardó aparte como \"%s\".");
constexpr const char* readAroundNote =
    i18n::N_("El archivo \"%s\" no se pudo leer (%s); se tomó como vacío.");

// The files of the data folder that are written beside themselves first ("<name>.new") besides
// the study files.
constexpr std::array<const char*, 9> catalogueNames = {"STUDIES",     "PATIENTS",  "PROTOCOLS",
                                                       "RISKFACTORS", "HEADINGS",  "ACQTEMPLATES",
                                                       "COLORS",      "AUXTABLES", "DefaultReportOptions"};

}  // namespace

std::filesystem::path TVclErgoDatabase::defaultDataFolder() {
  return userDataFolder() / "Dorlenta" / "OndrelixECG";
}

std::filesystem::path TVclErgoDatabase::defaultSettingsFile() {
  return IniSettings::fileForKey(settingsKey);
}

// The order matters: the folder must exist before it is locked and probed, and no catalogue is
// read before the lock is held. An exception from the lock or a loader leaves no object, so the
// destructor does not run.
TVclErgoDatabase::TVclErgoDatabase(const std::filesystem::path& dataFolder,
                                   const std::filesystem::path& settingsFile)
    : dataFolder(dataFolder), settings(std::make_unique<IniSettings>(settingsFile)) {
  std::filesystem::create_directories(dataFolder);
  folderLock = std::make_unique<DataFolderLock>(dataFolder);
  writable = ::access(dataFolder.c_str(), W_OK) == 0;
  if (!writable)
    note(
        i18n::N_("No se puede escribir en la carpeta de datos \"%s\": los estudios se pueden ver, pero no se "
                 "guardará ningún cambio."),
        {dataFolder.string()});
  loadCatalogue(
      "STUDIES", [this] { loadStudyIndex(); }, true);
  loadCatalogue(
      "PATIENTS", [this] { loadPatientIndex(); }, true);
  loadCatalogue("PROTOCOLS", [this] { loadProtocols(); });
  loadCatalogue("RISKFACTORS", [this] { loadRiskFactors(); });
  loadCatalogue("HEADINGS", [this] { loadHeadings(); });
  loadCatalogue("ACQTEMPLATES", [this] { loadAcqTemplates(); });
  loadCatalogue("COLORS", [this] { loadColors(); });
  loadCatalogue("AUXTABLES", [this] { loadAuxTables(); });
  // Comes after both indexes are loaded, since taking an import back removes index entries as well
  // as files.
  undoInterruptedImports();
  cleanInterruptedWrites();

  // The pointer stays null when the file is missing or does not read, and the fallback below then
  // fills it, so the option methods need no null check.
  const std::filesystem::path options = file("DefaultReportOptions");
  if (std::filesystem::exists(options)) {
    try {
      defaultReportOptions = std::make_unique<TXmlFileErgoReportData>(options.string(), false);
    } catch (const ErgoError& error) {
      if (writable)
        note(setAsideNote,
             {"DefaultReportOptions", error.what(), xmlstore::setAside(options).filename().string()});
      else
        note(readAroundNote, {"DefaultReportOptions", error.what()});
    }
  }
  // In a folder that cannot be written the defaults stay in memory.
  if (!defaultReportOptions)
    defaultReportOptions = std::make_unique<TXmlFileErgoReportData>(options.string(), writable);
  setConfigReader(this);
}

TVclErgoDatabase::~TVclErgoDatabase() {
  // Another database object may have registered itself since, and its registration must stay.
  if (configReader() == this) setConfigReader(nullptr);
  if (!writable) return;
  // An exception leaving a destructor would end the program, so a failed save is only logged.
  try {
    defaultReportOptions->save();
  } catch (const std::exception& error) {
    std::clog << "Ondrelix ECG: " << error.what() << '\n';
  }
}

void TVclErgoDatabase::cleanInterruptedWrites() {
  if (!writable) return;
  for (const auto& entry : std::filesystem::directory_iterator(dataFolder)) {
    const std::filesystem::path& path = entry.path();
    if (!entry.is_regular_file() || path.extension() != ".new") continue;
    // Peels the name twice: "00000012.ecg.new" gives "00000012.ecg", whose stem is all digits and
    // whose ".ecg" is a study extension, so it goes; "letter.txt.new" stays.
    const std::filesystem::path target = path.stem();
    const std::string stem = target.stem().string();
    const bool ownFile =
        !stem.empty() && std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        std::find(studyExtensions.begin(), studyExtensions.end(), target.extension().string()) !=
            studyExtensions.end();
    if (ownFile ||
        std::find(catalogueNames.begin(), catalogueNames.end(), target.string()) != catalogueNames.end()) {
      // The error code overload keeps a leftover that cannot be removed from stopping the start.
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  }
}

template <class Loader>
void TVclErgoDatabase::loadCatalogue(const std::string& name, Loader loader, bool reloadDamaged) {
  // Defaults or a rebuilt index that cannot be saved in a folder that cannot be written
  // stay in memory.
  const auto load = [&] {
    // Handlers are tried in order, so damage reaches the outer try even in a read-only folder,
    // where the second handler drops other failures.
    try {
      loader();
    } catch (const DamagedContent&) {
      throw;
    } catch (const std::exception&) {
      if (writable) throw;
    }
  };
  try {
    load();
    return;
  } catch (const DamagedContent& error) {
    if (writable) {
      note(setAsideNote, {name, error.what(), xmlstore::setAside(file(name)).filename().string()});
    } else {
      // From here on catalogueExists answers false for this file, although it is still on disk.
      unreadableCatalogues.insert(name);
      note(readAroundNote, {name, error.what()});
    }
  }
  // Reached only after damage, as a good load has returned. Damage found by this second run is no
  // longer caught here and ends construction.
  if (reloadDamaged) load();
}

bool TVclErgoDatabase::catalogueExists(const std::string& name) const {
  return !unreadableCatalogues.contains(name) && std::filesystem::exists(file(name));
}

TVclErgoDatabase::Note TVclErgoDatabase::makeNote(const char* pattern,
                                                  std::initializer_list<std::string> values) {
  Note made{pattern, {}};
  // Values beyond the fourth are dropped, and places not given stay empty strings.
  std::copy_n(values.begin(), std::min(values.size(), made.values.size()), made.values.begin());
  return made;
}

void TVclErgoDatabase::note(const char* pattern, std::initializer_list<std::string> values) {
  if (checkingOnly) return;
  notes.push_back(makeNote(pattern, values));
  std::clog << "Ondrelix ECG: " << noteText(notes.back()) << '\n';
  // Called last, so a listener that asks for new notes finds this one. Notes of the construction
  // come before any listener can be set and wait in the list.
  if (noteListener) noteListener();
}

void TVclErgoDatabase::noteOnce(const char* pattern, std::initializer_list<std::string> values) {
  const Note wanted = makeNote(pattern, values);
  const bool known = std::any_of(notes.begin(), notes.end(), [&](const Note& kept) {
    // Compares the pattern's text, not its address, since equal literals may lie at different
    // addresses.
    return std::string_view(kept.pattern) == pattern && kept.values == wanted.values;
  });
  if (!known) note(pattern, values);
}

std::string TVclErgoDatabase::noteText(const Note& note) {
  const auto& [a, b, c, d] = note.values;
  return i18n::substitute(i18n::dgettext("default", note.pattern), {a, b, c, d});
}

std::vector<std::string> TVclErgoDatabase::getNotes() const {
  std::vector<std::string> texts;
  for (const Note& kept : notes) texts.push_back(noteText(kept));
  return texts;
}

std::vector<std::string> TVclErgoDatabase::takeNewNotes() {
  std::vector<std::string> texts;
  // With three notes kept and one taken, this returns the second and third and leaves the count at
  // three. The count is a position, so notes must only be appended.
  for (; notesTaken < notes.size(); ++notesTaken) texts.push_back(noteText(notes[notesTaken]));
  return texts;
}

void TVclErgoDatabase::setNoteListener(std::function<void()> listener) {
  noteListener = std::move(listener);
}

void TVclErgoDatabase::setDefaultReportOption(const std::string& key, const std::string& value) {
  defaultReportOptions->setOption(key, value);
}

std::string TVclErgoDatabase::getDefaultReportOption(const std::string& key) {
  return defaultReportOptions->getOption(key);
}
