#pragma once
// Four processed studies of four named patients, recorded once per test program from real
// recordings by the headless stress test on the Bruce protocol (rest, two exercise stages, two
// recovery stages, 300 s): MIT-BIH records 100, 119 (bigeminy) and 105, and the demonstration
// recording, of Ana García, Bruno Ferreira, Carla Martín and Diego Núñez. Each test works on
// its own copy of the data folder.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "StartupLabels.h"
#include "StressRun.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"
#include "TestApplication.h"

class RecordedStudies : public ::testing::Test {
 protected:
  static constexpr std::array<std::pair<const char*, const char*>, 4> people = {
      {{"Ana", "García"}, {"Bruno", "Ferreira"}, {"Carla", "Martín"}, {"Diego", "Núñez"}}};

  RecordedStudies() {
    testApplication();
    useStartupLabels();
    std::filesystem::copy(recordedFolder(), data(), std::filesystem::copy_options::recursive);
  }

  std::filesystem::path data() const { return temp / "data"; }
  std::filesystem::path file(int id, const std::string& extension) const {
    return data() / TVclErgoDatabase::studyFileName(id, extension);
  }

  TVclErgoDatabase& open() { return open(data()); }
  TVclErgoDatabase& open(const std::filesystem::path& folder) {
    database.reset();
    database = std::make_unique<TVclErgoDatabase>(folder, data() / "DB.ini");
    return *database;
  }

  // The patient study `id` opens with, "name surname".
  static std::string patientOf(TVclErgoDatabase& db, int id) {
    TErgoStudy* study = db.openStudy(id);
    if (!study) return "-";
    const std::string name =
        study->properties.at("patient/name") + " " + study->properties.at("patient/surname");
    db.closeStudy(study);
    return name;
  }

  static std::string fullName(int person) {
    return std::string(people[person].first) + " " + people[person].second;
  }

  void swapFiles(int a, int b, const std::string& extension) const {
    const std::filesystem::path aside = data() / "swap";
    std::filesystem::rename(file(a, extension), aside);
    std::filesystem::rename(file(b, extension), file(a, extension));
    std::filesystem::rename(aside, file(b, extension));
  }

  static std::string bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Every file below the folder, with its bytes.
  static std::map<std::string, std::string> contents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      found[entry.path().lexically_relative(folder).string()] =
          entry.is_regular_file() ? bytes(entry.path()) : "<folder>";
    return found;
  }

  TempDir temp;
  std::unique_ptr<TVclErgoDatabase> database;

 private:
  static std::filesystem::path recordedFolder() {
    static const auto folder = [] {
      auto made = std::make_unique<TempDir>();
      const std::filesystem::path recordings[] = {
          ONDRELIX_ECG_DATA_DIR "/mitdb/100", ONDRELIX_ECG_DATA_DIR "/mitdb/119",
          ONDRELIX_ECG_DATA_DIR "/mitdb/105", ONDRELIX_SOURCE_DIR "/livetest/demo.ecg"};
      for (const std::filesystem::path& recording : recordings) {
        StressRunOptions options;
        options.recording = recording;
        options.protocol = "Bruce";
        options.data = *made / "data";
        options.keys = {{'N', 40}, {'N', 100}, {'R', 160}};
        options.pressures = {{120, 80, 30}, {150, 85, 90}};
        options.finishAt = 300;
        runStressTest(options);
      }
      TVclErgoDatabase named(*made / "data", *made / "data" / "DB.ini");
      for (int id = 1; id <= 4; ++id) {
        TErgoStudy* study = named.openStudy(id);
        study->properties["patient/name"] = people[id - 1].first;
        study->properties["patient/surname"] = people[id - 1].second;
        named.saveStudy(*study);
        named.closeStudy(study);
      }
      return made;
    }();
    return *folder / "data";
  }
};
