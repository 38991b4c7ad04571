// An import killed at any moment (kill -9) leaves, once the data folder is opened again, either
// every study of the archive imported and listed or none, and no staging folder.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <chrono>
#include <set>
#include <thread>

#include "RecordedStudies.h"

namespace {

namespace fs = std::filesystem;

class InterruptedImport : public RecordedStudies {
 protected:
  // The numbers of the study files in the folder, and of the studies indexed.
  static std::set<int> filedNumbers(const fs::path& folder) {
    std::set<int> numbers;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".study" || entry.path().extension() == ".ecg")
        numbers.insert(std::stoi(entry.path().stem().string()));
    return numbers;
  }
  static std::set<int> indexedNumbers(TVclErgoDatabase& db) {
    std::set<int> numbers;
    StudyRecord record;
    for (bool more = db.firstStudy(record); more; more = db.nextStudy(record)) numbers.insert(record.id);
    return numbers;
  }
  static bool hasStaging(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().starts_with(".staging-")) return true;
    return false;
  }
};

TEST_F(InterruptedImport, AnImportKilledAtAnyMomentLeavesAllOrNoneOfItsStudies) {
  const fs::path archive = temp / "cuatro.zip";
  open().exportStudies({"1", "2", "3", "4"}, archive.string());
  database.reset();
  const auto started = std::chrono::steady_clock::now();
  {
    TVclErgoDatabase timed(temp / "medida", data() / "DB.ini");
    timed.importArchive(archive.string());
  }
  const auto whole = std::chrono::steady_clock::now() - started;

  const std::set<int> before = {1, 2, 3, 4}, after = {1, 2, 3, 4, 5, 6, 7, 8};
  int none = 0, all = 0;
  // From a kill at once to an import left to end, whatever the machine's load.
  for (int kill = 0; kill <= 12; ++kill) {
    SCOPED_TRACE(kill);
    const pid_t child = fork();
    if (child == 0) {
      try {
        TVclErgoDatabase importing(data(), data() / "DB.ini");
        importing.importArchive(archive.string());
      } catch (...) {
      }
      std::_Exit(0);
    }
    if (kill < 12) {
      std::this_thread::sleep_for(whole * kill / 10);
      ::kill(child, SIGKILL);
    }
    waitpid(child, nullptr, 0);

    TVclErgoDatabase& db = open();
    const std::set<int> indexed = indexedNumbers(db);
    EXPECT_TRUE(indexed == before || indexed == after);
    EXPECT_EQ(filedNumbers(data()), indexed);
    EXPECT_FALSE(hasStaging(data()));
    if (indexed == after) {
      ++all;
      EXPECT_EQ(patientOf(db, 6), fullName(1));
      for (int id = 8; id > 4; --id) db.deleteStudy(id);
      db.rebuildStudyIndex();
      db.rebuildPatientIndex();
    } else {
      ++none;
    }
    database.reset();
  }
  // Some kills came before the end, some after.
  EXPECT_GT(none, 0);
  EXPECT_GT(all, 0);
}

}  // namespace
