#pragma once
// A live test window's surroundings: a real database on a temporary folder (settings there
// too) installed as `ergoDatabase`, the program's catalogues, a study created as the
// new-test action creates it, and the demonstration recording replayed 20 times faster
// than real time. The database can hand out a colour group of the test's, or fail.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "EcgGain.h"
#include "IniSettings.h"
#include "StartupLabels.h"
#include "TErgoStudy.h"
#include "TSimRealTimeSourceDouble.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"
#include "TestApplication.h"
#include "TextFormat.h"
#include "Translation.h"

class SessionDatabase : public TVclErgoDatabase {
 public:
  using TVclErgoDatabase::TVclErgoDatabase;
  EcgColorData* findColorGroup(const std::string& name) override {
    if (failColors) throw std::runtime_error("colour catalogue unreadable");
    return colors ? &*colors : TVclErgoDatabase::findColorGroup(name);
  }
  std::optional<EcgColorData> colors;
  bool failColors = false;
};

class SessionFixture : public ::testing::Test {
 protected:
  static constexpr double speed = 20.0;

  void SetUp() override {
    testApplication();
    useStartupLabels();
    i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
    i18n::setLanguage("");
    IniSettings::setRoot(temp / "settings");
    database = std::make_unique<SessionDatabase>(temp / "data", temp / "DB.ini");
    ergoDatabase = database.get();
  }

  void TearDown() override {
    if (study) database->closeStudy(study);
    ergoDatabase = nullptr;
    database.reset();
    IniSettings::setRoot({});
    i18n::setLocaleFolder({});
  }

  TErgoProtocol protocolNamed(const std::string& name) {
    TErgoProtocol protocol;
    EXPECT_TRUE(database->getProtocol(name, protocol)) << name;
    return protocol;
  }

  double gain() { return effectiveEcgGain(*database); }

  // The demonstration source paced `speed` times faster than real time.
  std::unique_ptr<TSimRealTimeSourceDouble> demoSource() {
    return std::make_unique<TSimRealTimeSourceDouble>(
        ONDRELIX_SOURCE_DIR "/livetest/demo.ecg", 13, 250, gain(), 2, 10, 0,
        [](std::chrono::duration<double> time) { std::this_thread::sleep_for(time / speed); });
  }

  TErgoStudy* createStudy(const TErgoProtocol& protocol) {
    PatientRecord patient;
    patient.name = "Prueba";
    patient.surname = "Ventana";
    StudyRecord record;
    record.studyDateTime = "20260102030405";
    record.patientWeight = "70";
    record.ECGChannels = "13";
    record.ECGSamplingRate = "250";
    record.ECGResolution = "10";
    record.ECGGainMin = text::formatFixed(-gain(), 2);
    record.ECGGainMax = text::formatFixed(gain(), 2);
    record.protocolType = TErgoProtocol::typeText(protocol.getType());
    database->addPatient(patient);
    study = database->createStudy(record);
    study->patientId = study->id;
    return study;
  }

  // Serves the event loop until the condition holds; false after `seconds` of waiting.
  static bool waitUntil(const std::function<bool()>& condition, double seconds = 30.0) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
      if (timer.elapsed() > seconds * 1000) return false;
      QTest::qWait(5);
    }
    return true;
  }

  TempDir temp;
  std::unique_ptr<SessionDatabase> database;
  TErgoStudy* study = nullptr;
};
