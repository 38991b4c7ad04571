#pragma once
// A stored study recorded once per test program: five minutes of the demonstration
// recording through the test engine on the Bruce protocol (rest, two exercise stages, two
// recovery stages). Each fixture works on its own copy of the data folder, opened with the
// database installed as `ergoDatabase` and the settings under its temporary folder.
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

inline const std::filesystem::path& recordedDemoFolder() {
  static TempDir folder;
  static const bool made = [] {
    StressRunOptions options;
    options.recording = ONDRELIX_SOURCE_DIR "/livetest/demo.ecg";
    options.protocol = "Bruce";
    options.data = folder / "data";
    options.keys = {{'N', 40}, {'N', 100}, {'R', 160}};
    options.pressures = {{120, 80, 30}, {150, 85, 90}};
    options.finishAt = 300;
    runStressTest(options);
    return true;
  }();
  (void)made;
  return folder.path();
}

class RecordedStudyFixture : public ::testing::Test {
 protected:
  RecordedStudyFixture() {
    testApplication();
    useStartupLabels();
    std::filesystem::copy(recordedDemoFolder() / "data", data(), std::filesystem::copy_options::recursive);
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
