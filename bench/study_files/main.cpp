// study_files --data DIR --export ARCHIVE N...
// study_files --data DIR --import PATH
// study_files --data DIR --rebuild
//
// Runs the program's own export of studies N... into the archive, import of PATH (a study
// archive, or a folder whose loose study files are imported set by set, a set being the files
// that share the base name of a study document), or rebuild of the study and patient indexes,
// on the data folder DIR (settings DIR/DB.ini). Prints the notes the program would show and,
// after an import or a rebuild, the indexed studies with the patient each opens with. A refusal,
// and each study or comment line that an archive's import left out, is printed with
// "study_files: " in front and ends the run with status 1.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "StartupLabels.h"
#include "TVclErgoDatabase.h"
#include "Translation.h"

namespace {

int usage() {
  std::cerr << "usage: study_files --data DIR --export ARCHIVE N...\n"
               "       study_files --data DIR --import PATH\n"
               "       study_files --data DIR --rebuild\n";
  return 2;
}

void printNotes(TVclErgoDatabase& database) {
  for (const std::string& note : database.takeNewNotes()) std::cout << "note: " << note << '\n';
}

void printStudies(TVclErgoDatabase& database) {
  StudyRecord record;
  for (bool more = database.firstStudy(record); more; more = database.nextStudy(record)) {
    PatientRecord patient;
    const bool named = database.findStudyPatient(record, patient);
    std::cout << "study " << record.id << ": "
              << (named ? patient.name.str() + " " + patient.surname.str() : std::string("--")) << '\n';
  }
}

// Imports each set of loose study files of the folder; the numbers given.
std::vector<int> importFolder(TVclErgoDatabase& database, const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> documents;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".study") documents.push_back(entry.path());
  std::sort(documents.begin(), documents.end());
  std::vector<int> imported;
  for (const std::filesystem::path& document : documents)
    imported.push_back(database.importStudyFiles((folder / (document.stem().string() + ".*")).string()));
  return imported;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path data, archive, importPath;
  std::vector<std::string> studies;
  bool rebuild = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else if (option == "--export" && i + 1 < argc) {
      archive = argv[++i];
      while (i + 1 < argc && !std::string(argv[i + 1]).starts_with("--")) studies.push_back(argv[++i]);
    } else if (option == "--import" && i + 1 < argc) {
      importPath = argv[++i];
    } else if (option == "--rebuild") {
      rebuild = true;
    } else {
      return usage();
    }
  }
  if (data.empty() || (!archive.empty()) + (!importPath.empty()) + rebuild != 1) return usage();

  useStartupLabels();
  i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
  // The notes are printed below, once; the database's own log of them would repeat each.
  std::clog.rdbuf(nullptr);
  try {
    TVclErgoDatabase database(data, data / "DB.ini");
    bool left = false;  // something of the archive was left out
    printNotes(database);
    try {
      if (!archive.empty()) {
        database.exportStudies(studies, archive.string());
        std::cout << "exported " << studies.size() << " studies to " << archive.string() << '\n';
      } else if (std::filesystem::is_directory(importPath)) {
        for (const int id : importFolder(database, importPath)) std::cout << "imported study " << id << '\n';
      } else if (!importPath.empty()) {
        const TErgoDatabase::ArchiveImport imported = database.importArchive(importPath.string());
        for (const int id : imported.numbers) std::cout << "imported study " << id << '\n';
        for (const std::string& line : imported.leftOut) std::cerr << "study_files: " << line << '\n';
        left = !imported.leftOut.empty();
      } else {
        database.rebuildStudyIndex();
        database.rebuildPatientIndex();
      }
    } catch (const std::exception&) {
      printNotes(database);
      throw;
    }
    printNotes(database);
    if (archive.empty()) printStudies(database);
    return left ? 1 : 0;
  } catch (const std::exception& error) {
    std::cerr << "study_files: " << error.what() << '\n';
    return 1;
  }
}
