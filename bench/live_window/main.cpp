// The live test window during a Bruce test on the demonstration recording, at a chosen
// multiple of real time and window size, on a database in a temporary folder: after
// "Iniciar" the test runs for the given seconds of data, then the tool prints the
// process's processor time per wall second (the share of one core), the data handed over
// against wall time x speed (the source's own pacing falls short of it at high speeds:
// each short sleep oversleeps) and the backlog waiting in the source's queue, which grows
// when the window does not keep up.
// With --data DIR the database is DIR (study 1 of an empty folder) and stays there: a crash
// test kills the tool in the middle of the test and opens the study afterwards.
// usage: live_window [--speed X] [--seconds S] [--size WxH] [--data DIR]
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "EcgGain.h"
#include "IniSettings.h"
#include "StartupLabels.h"
#include "TErgoManager.h"
#include "TErgoStudy.h"
#include "TFormSession.h"
#include "TSimRealTimeSourceDouble.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"
#include "TextFormat.h"

namespace {

double processSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  double speed = 1.0, seconds = 60.0;
  int width = 1920, height = 1080;
  std::filesystem::path data;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--speed"))
      speed = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--seconds"))
      seconds = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--size"))
      std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    else if (!std::strcmp(argv[i], "--data"))
      data = argv[i + 1];
  }
  useStartupLabels();
  TempDir temp;
  if (data.empty()) data = temp / "data";
  IniSettings::setRoot(temp / "settings");
  TVclErgoDatabase database(data, data / "DB.ini");
  ergoDatabase = &database;
  database.setConfigBool("show/CM5", true);
  TErgoProtocol protocol;
  database.getProtocol("Bruce", protocol);
  const double gain = effectiveEcgGain(database);
  PatientRecord patient;
  patient.name = "Banco";
  database.addPatient(patient);
  StudyRecord record;
  record.studyDateTime = "20261212213000";
  record.ECGChannels = "13";
  record.ECGSamplingRate = "250";
  record.ECGResolution = "10";
  record.ECGGainMin = text::formatFixed(-gain, 2);
  record.ECGGainMax = text::formatFixed(gain, 2);
  record.protocolType = "TREADMILL";
  TErgoStudy* study = database.createStudy(record);
  {
    TSimRealTimeSourceDouble source(
        ONDRELIX_SOURCE_DIR "/livetest/demo.ecg", 13, 250, gain, 2, 10, 0,
        [speed](std::chrono::duration<double> time) { std::this_thread::sleep_for(time / speed); });
    TFormSession window(nullptr, &source, study, &protocol, nullptr);
    window.resize(width, height);
    window.show();
    window.findChild<QPushButton*>("btStart")->click();
    while (!window.getEngine()->protocolRunning) QTest::qWait(5);
    const double cpuStart = processSeconds();
    const double dataStart = window.getEngine()->signal->getDuration();
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < seconds / speed * 1000) QTest::qWait(5);
    const double elapsed = wall.elapsed() / 1000.0;
    const double cpu = processSeconds() - cpuStart;
    const double handed = window.getEngine()->signal->getDuration() - dataStart;
    const double backlog = source.available() / (13.0 * 2 * 250);
    std::printf(
        "speed %.1fx, window %dx%d: %.1f s of data handed over in %.1f s (wall x speed %.1f s), "
        "%.1f %% of one core, backlog %.2f s in the source queue\n",
        speed, width, height, handed, elapsed, elapsed * speed, 100.0 * cpu / elapsed, backlog);
    window.getEngine()->finishProtocol();
  }
  database.closeStudy(study);
  ergoDatabase = nullptr;
  return 0;
}
