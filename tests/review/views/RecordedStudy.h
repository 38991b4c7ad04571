#pragma once
// Stored studies recorded once per test program: five minutes of the demonstration recording
// or of MIT-BIH record 119 (bigeminy, two leads) through the test engine on the Bruce
// protocol (rest, two exercise stages, two recovery stages). Each fixture works on its own
// copy of the data folder, opened with the database installed as `ergoDatabase` and the
// settings under its temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "IniSettings.h"
#include "StartupLabels.h"
#include "StressRun.h"
#include "TErgoDatabase.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"
#include "TestApplication.h"

enum class Recording { demo, mitdb119 };

inline std::filesystem::path recordedFolder(Recording recording) {
  const auto record = [](const std::filesystem::path& source) {
    auto folder = std::make_unique<TempDir>();
    StressRunOptions options;
    options.recording = source;
    options.protocol = "Bruce";
    options.data = *folder / "data";
    options.keys = {{'N', 40}, {'N', 100}, {'R', 160}};
    options.pressures = {{120, 80, 30}, {150, 85, 90}};
    options.finishAt = 300;
    runStressTest(options);
    return folder;
  };
  if (recording == Recording::demo) {
    static const auto demo = record(ONDRELIX_SOURCE_DIR "/livetest/demo.ecg");
    return demo->path();
  }
  static const auto mitdb119 = record(ONDRELIX_ECG_DATA_DIR "/mitdb/119");
  return mitdb119->path();
}

class RecordedStudyFixture : public ::testing::Test {
 protected:
  explicit RecordedStudyFixture(Recording recording = Recording::demo) {
    testApplication();
    useStartupLabels();
    std::filesystem::copy(recordedFolder(recording) / "data", data(),
                          std::filesystem::copy_options::recursive);
    IniSettings::setRoot(temp / "settings");
    openDatabase();
  }
  ~RecordedStudyFixture() override {
    closeStudy();
    ergoDatabase = nullptr;
    IniSettings::setRoot({});
  }

  std::filesystem::path data() const { return temp / "data"; }

  // The database anew (after settings were written) with study 1 open.
  void openDatabase() {
    closeStudy();
    database = std::make_unique<TVclErgoDatabase>(data(), data() / "DB.ini");
    ergoDatabase = database.get();
    study = database->openStudy(1);
    ASSERT_NE(study, nullptr);
  }

  void closeStudy() {
    if (study) database->closeStudy(study);
    study = nullptr;
  }

  TempDir temp;
  std::unique_ptr<TVclErgoDatabase> database;
  TErgoStudy* study = nullptr;
};
