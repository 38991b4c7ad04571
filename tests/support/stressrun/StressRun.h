#pragma once
// A whole stress test without a window: the patient and the study are created in the
// database at the data folder as the new-study action creates them, the recording goes
// through the test engine and its acquisition thread as fast as the CPU allows, the
// protocol starts at the first beat with a heart rate above 0 as the live test window
// starts it, keys and blood pressures act at their data times, and the test ends with
// the after-test processing of the new-study action. Times are seconds of data from the
// first frame. Needs a Qt core application in the calling thread.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct StressRunOptions {
  struct Key {
    char key;  // 'N' next stage, 'R' recovery
    double time;
  };
  struct Pressure {
    double systolic, diastolic, time;
  };

  std::filesystem::path recording;
  std::string protocol;
  // The database folder; its settings are read from "DB.ini" in it.
  std::filesystem::path data;
  std::string machine;  // a controller id of strideplex, empty for none
  std::string port;
  std::vector<Key> keys;
  std::vector<Pressure> pressures;
  // Looping recordings need it; others end with their data.
  std::optional<double> finishAt;
};

struct StressRunReport {
  struct Stage {
    int phase;
    double duration;
    double heartRate, mets, stLevelV5, systolic, diastolic;
  };

  int studyId = 0;
  std::vector<Stage> stages;
  int beats = 0;
  int classes = 0;
  double maxHeartRate = 0, maxSystolic = 0, maxDiastolic = 0, maxMets = 0, maxDoubleProduct = 0, maxVO2 = 0;
  std::vector<std::string> commands;  // sent to the machine
  std::vector<std::string> messages;  // the engine's
  int recordingStart = 0;             // live frames before the protocol start
  double dataSeconds = 0;             // handed over
  double recordedSeconds = 0;
  double liveSeconds = 0;     // wall time of the live part
  double liveCpuSeconds = 0;  // main-thread time of the live part
  double afterTestSeconds = 0;
};

// Throws std::exception on failure; a test that ends by a failure of acquisition or of
// the recording (a study file that cannot be written) throws the engine's message once
// acquisition has ended, leaving the study as recorded up to then.
StressRunReport runStressTest(const StressRunOptions& options);
void printReport(const StressRunReport& report, std::FILE* out);
