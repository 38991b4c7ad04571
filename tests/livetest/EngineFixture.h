#pragma once
// A test engine over a hand-fed source and a study of temporary files, with a database
// on temporary folders that counts the study saves (handed to the engine, and installed
// as `ergoDatabase` for the windows), an observer that logs what the engine tells, and
// helpers that hand over frames and beats as the driver and the detector would.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeSource.h"
#include "MachineLink.h"
#include "SyntheticEcg.h"
#include "TErgoManager.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

class SavingDatabase : public TVclErgoDatabase {
 public:
  using TVclErgoDatabase::TVclErgoDatabase;
  void saveStudy(TErgoStudy&) override { ++saves; }
  int saves = 0;
};

// Logs notifications as "data", "beat", "started", "stage", "ended", "message: TEXT";
// "data" only when asked. Like the live test window, it can start the protocol at the
// first valid beat whose truncated heart rate is above 0.
class ObserverLog : public IErgoManagerObserver {
 public:
  void onDataUpdated() override;
  void onBeat(TBeat* beat) override;
  void onProtocolStarted() override { events.push_back("started"); }
  void onStageChanged() override { events.push_back("stage"); }
  void onProtocolEnded() override { events.push_back("ended"); }
  void onMessage(const char* text) override { events.push_back(std::string("message: ") + text); }

  TErgoManager* engine = nullptr;
  bool startAtFirstBeat = false;
  bool logData = false;
  std::function<void()> onDataCall;
  std::vector<std::string> events;
  std::vector<TBeat> beats;
};

// One stage of a test protocol.
struct StageSpec {
  int phase;
  double duration;
  double speed = 0, incline = 0, workload = 0;
  bool print = false;
};
TErgoProtocol makeProtocol(int type, int mode, const std::vector<StageSpec>& stages);

class EngineTest : public ::testing::Test {
 protected:
  static constexpr int rate = 250;
  static constexpr int handOverFrames = 13;  // just over 1/20 s, as the driver hands over

  EngineTest();
  ~EngineTest() override;

  // Builds the engine and sets its QRS processing, which starts the driver; the controller
  // (not owned) runs on a command thread of its own.
  TErgoManager& startEngine(const TErgoProtocol& protocol, TErgoController* controller = nullptr,
                            bool qrsProcessing = true);
  // Returns once the machine has answered every command sent, its failure told.
  void answered();
  // Hands over `seconds` of frames: the synthetic ECG's counts, or zeros without one.
  void feed(double seconds, const SyntheticEcg* ecg = nullptr);
  // A beat through the detector's notification, at live-signal time t.
  void beat(double t, double heartRate, bool valid = true);
  // The values of a trend, or of a per-stage array.
  std::vector<double> trendValues(const std::string& name) const;
  std::vector<double> trendTimes(const std::string& name) const;
  std::vector<double> stageValues(const std::string& name) const;
  double singleValue(const std::string& name) const;

  TempDir temp;
  std::unique_ptr<SavingDatabase> db;
  std::unique_ptr<TRawFileSignal<short>> samples;
  std::unique_ptr<TRawFileBeatList> beats;
  std::unique_ptr<TRawFileSignal<short>> averages;
  std::unique_ptr<TErgoEventList> events;
  TErgoStudy study;
  FakeSource source;
  ObserverLog log;
  std::unique_ptr<MachineLink> machineLink;
  std::unique_ptr<TErgoManager> engine;
  long fed = 0;  // frames handed over
};
