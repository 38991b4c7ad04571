// A data folder that cannot be written (a copy on read-only media, another user's folder):
// the database starts with one note naming it, reads a damaged catalogue around, leaving
// it in place, and opens stored studies for reading. The checks run in a child process
// that gives up the superuser's rights, which ignore file permissions.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include "ErrorText.h"
#include "StudyFixture.h"
#include "TZipFileExtractor.h"

namespace {

class ReadOnlyFolder : public StudyFixture {
 protected:
  // Study 1, processed, with samples and beats.
  void recordStudy() {
    TErgoStudy* study = newStudy(open());
    appendSamples(*study, 2500);
    addBeats(*study, 5);
    study->status = TErgoStudy::processedStudy;
    db->saveStudy(*study);
    db->closeStudy(study);
    db.reset();
  }

  // Runs the check as a user who may read everything below the temporary folder and
  // write nothing in the data folder; the check's text is empty when all is well.
  void expectAsReader(const std::function<std::string()>& check) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::recursive_directory_iterator(temp.path()))
      fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    fs::permissions(temp.path(), fs::perms(0755));
    for (const auto& entry : fs::directory_iterator(dataFolder()))
      fs::permissions(entry.path(), fs::perms(0444));
    fs::permissions(dataFolder(), fs::perms(0555));
    EXPECT_EXIT(
        {
          if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
          const std::string failure = check();
          std::cerr << failure;
          std::_Exit(failure.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    fs::permissions(dataFolder(), fs::perms(0755));
  }
};

TEST_F(ReadOnlyFolder, ADamagedCatalogueIsReadAroundAndLeftInPlace) {
  open();
  db.reset();
  write("COLORS", "<a>");
  expectAsReader([this] {
    const std::string started = errorText([&] { open(); });
    if (!started.empty() || !db) return "no start: " + started;
    const std::vector<std::string> notes = db->getNotes();
    if (notes.size() != 2 || notes[0].find("\"" + dataFolder().string() + "\"") == std::string::npos ||
        !notes[1].starts_with("El archivo \"COLORS\" no se pudo leer"))
      return "notes: " + (notes.empty() ? std::string() : notes[0]);
    if (read("COLORS") != "<a>" || std::filesystem::exists(path("COLORS.damaged")))
      return std::string("moved");
    TErgoProtocol bruce;
    return db->getProtocol("Bruce", bruce) ? std::string() : std::string("no protocols");
  });
}

// Without default report options too: the built-in ones stay in memory. A save is refused
// in the user's language, naming the file.
TEST_F(ReadOnlyFolder, AStoredStudyOpensForReading) {
  recordStudy();
  std::filesystem::remove(path("DefaultReportOptions"));
  expectAsReader([this] {
    TErgoStudy* study = nullptr;
    const std::string failure = errorText([&] { study = open().openStudy(1); });
    if (!study) return "not opened: " + failure;
    const bool whole = study->signal->getSampleCount() == 2500 && study->beatList->getCount() == 5 &&
                       study->signal->getSample(3, 2499) == sampleAt(3, 2499);
    const std::string saved = errorText([&] { db->saveStudy(*study); });
    db->closeStudy(study);
    if (!saved.starts_with("No se puede crear el archivo \"" + path("00000001.study").string() + "\"."))
      return "save: " + saved;
    return whole ? std::string() : std::string("not read whole");
  });
}

// Export works from it, its copies made outside it; an import into it is refused, saying that
// the folder cannot be written, and leaves no staging folder behind.
TEST_F(ReadOnlyFolder, ExportWorksAndAnImportIsRefusedNamingTheFolder) {
  recordStudy();
  const std::filesystem::path archive = std::filesystem::temp_directory_path() /
                                        ("ondrelix-solo-lectura-" + std::to_string(::getpid()) + ".zip");
  expectAsReader([&] {
    open().exportStudies({"1"}, archive.string());
    TZipFileExtractor exported(archive.string());
    if (exported.GetFileCount() != 7) return "members: " + std::to_string(exported.GetFileCount());
    const std::string refused = errorText([&] { db->importArchive(archive.string()); });
    if (refused != "No se puede escribir en la carpeta de datos \"" + dataFolder().string() +
                       "\": no se importó ningún estudio.")
      return "import: " + refused;
    return std::string();
  });
  std::filesystem::remove(archive);
}

}  // namespace
