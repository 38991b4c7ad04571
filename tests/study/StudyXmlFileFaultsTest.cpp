// The events and report-data files under faults: a save that cannot be completed leaves
// the old file whole, and every failure names the file and the system's reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "ErgoError.h"
#include "StudyFiles.h"
#include "TXmlFileErgoEventList.h"
#include "TXmlFileErgoReportData.h"
#include "TempDir.h"

namespace {

// A non-null address with no object behind it: it may be passed on and stored, but never
// dereferenced.
TSignal* const someSignal = reinterpret_cast<TSignal*>(0x10);

// One study XML file: made (written at once), changed and saved, read back.
struct Kind {
  const char* name;
  std::function<void(const std::string& path)> make;
  // Must throw when the save fails, and must leave different bytes in the file when it succeeds;
  // the test relies on both.
  std::function<void(const std::string& path)> changeAndSave;
  std::function<void(const std::string& path)> read;
};

// The make and read entries construct a temporary that is destroyed at the end of the statement,
// so the file is closed again before the test looks at it.
const Kind kinds[] = {
    {"events", [](const std::string& path) { TXmlFileErgoEventList(someSignal, path, FileMode::create); },
     [](const std::string& path) {
       auto list = std::make_unique<TXmlFileErgoEventList>(someSignal, path, FileMode::open);
       list->addEvent()->setDescription("Fin de etapa");
       try {
         list->save();
       } catch (...) {
         // Index 0 is the event just added, as the file was made without events. Removing it takes
         // the change back before the exception unwinds through the destructor.
         list->deleteEvent(0);  // the destructor saves too
         throw;
       }
     },
     [](const std::string& path) { TXmlFileErgoEventList(someSignal, path, FileMode::open); }},
    {"report", [](const std::string& path) { TXmlFileErgoReportData(path, true); },
     [](const std::string& path) {
       TXmlFileErgoReportData report(path, false);
       report.setUserData("MAX_BPM", "151");
       report.save();
     },
     [](const std::string& path) { TXmlFileErgoReportData(path, false); }},
};

// An empty result means that nothing was thrown, and the message checks then fail. Exceptions of
// other types pass through and fail the test.
std::string failure(const std::function<void()>& action) {
  try {
    action();
  } catch (const ErgoError& error) {
    return error.what();
  }
  return "";
}

TEST(StudyXmlFileFaults, ASaveThatFailsKeepsTheOldFileWhole) {
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    TempDir dir;
    const std::string path = (dir / "00000001").string() + "." + kind.name;
    kind.make(path);
    const std::string before = fileBytes(path);
    // A directory under this name cannot be opened as a file for writing, so the save fails before
    // the old file is replaced.
    std::filesystem::create_directory(path + ".new");  // where the new file would go
    const std::string message = failure([&] { kind.changeAndSave(path); });
    // The closing quote directly after the path means that the message must name the study file
    // itself; the name ending in .new would not match.
    EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
    // This is the system's reason in Spanish, so the test depends on the language of the system
    // messages.
    EXPECT_NE(message.find("Es un directorio"), std::string::npos) << message;
    EXPECT_EQ(fileBytes(path), before);

    std::filesystem::remove(path + ".new");
    // The same change must succeed once the obstacle is gone, and it must leave no .new file
    // behind.
    kind.changeAndSave(path);
    EXPECT_NE(fileBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  }
}

TEST(StudyXmlFileFaults, AFileThatCannotBeReadIsNamedWithTheReason) {
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    TempDir dir;
    const std::string path = (dir / "00000001").string() + "." + kind.name;
    // Here the directory takes the place of the study file itself, so reading is what fails.
    std::filesystem::create_directory(path);
    const std::string message = failure([&] { kind.read(path); });
    EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
    EXPECT_NE(message.find("Es un directorio"), std::string::npos) << message;
  }
}

TEST(StudyXmlFileFaults, AnEventNumberThatDoesNotReadNamesTheFile) {
  TempDir dir;
  const std::string path = (dir / "00000001.events").string();
  // The unnamed stream is closed at the end of this statement, so the text is on disk before the
  // list opens it.
  std::ofstream(path) << "<ergoEventList count=\"x\"/>";
  // The whole message is compared; unlike in the tests above, the path stands without quotes.
  EXPECT_EQ(failure([&] { TXmlFileErgoEventList(someSignal, path, FileMode::open); }),
            path + ": 'x' is not a valid integer value");
}

}  // namespace
