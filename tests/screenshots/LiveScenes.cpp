// The live test window during a Bruce test on the demonstration recording, replayed 20
// times faster than real time: after "Iniciar" the protocol starts at the first beat with a
// heart rate, the rest stage is closed by "N" so that its averaged beats appear as the
// green reference, and the window is grabbed in the exercise stage with ST measured by hand
// (calipers shown); in Spanish and in English, the "Cursores" tab on V5, and the top band
// with the stage panel in English, also of the built-in resting ECG in English and Portuguese.
// Also the window over MIT-BIH 208 with electrode-motion noise at 0 dB, replayed 40 times
// faster, grabbed 40 s into its first noisy minutes once the heart rate shows "---".
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <thread>

#include "EcgGain.h"
#include "Scene.h"
#include "SceneDatabase.h"
#include "SceneSupport.h"
#include "TErgoManager.h"
#include "TFormSession.h"
#include "TSimRealTimeSourceDouble.h"
#include "TextFormat.h"

namespace {

TErgoStudy* createStudy(TVclErgoDatabase& database, double gain) {
  PatientRecord patient;
  patient.name = "Marta";
  patient.surname = "Ibarra";
  database.addPatient(patient);
  StudyRecord record;
  record.studyDateTime = "20261212213000";
  record.patientWeight = "64";
  record.ECGChannels = "13";
  record.ECGSamplingRate = "250";
  record.ECGResolution = "10";
  record.ECGGainMin = text::formatFixed(-gain, 2);
  record.ECGGainMax = text::formatFixed(gain, 2);
  record.protocolType = "TREADMILL";
  TErgoStudy* study = database.createStudy(record);
  study->patientId = study->id;
  return study;
}

void waitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 6000 && !condition(); ++i) QTest::qWait(5);
}

enum class LiveView { window, cursors, conclusion, stagePanel };

// What the window replays, how fast, and when it is grabbed.
struct Replay {
  std::string recording = ONDRELIX_SOURCE_DIR "/livetest/demo.ecg";
  double speed = 20.0;
  std::function<bool(TFormSession&, const TErgoStudy&)> grabWhen =
      [](TFormSession&, const TErgoStudy& study) { return study.signal->getDuration() > 52.0; };
};

QImage liveScene(const std::string& language, LiveView view, const char* protocolName = "Bruce",
                 const Replay& replay = {}) {
  const SceneLanguage sceneLanguage(language);
  useStartupLabels();
  SceneDatabase scene;
  TVclErgoDatabase& database = scene.database;
  database.setConfigString("process/STCalc", "manual");
  database.setConfigBool("show/CM5", true);
  TErgoProtocol protocol;
  database.getProtocol(protocolName, protocol);
  const double fullScale = effectiveEcgGain(database);
  TErgoStudy* study = createStudy(database, fullScale);
  QImage image;
  {
    TSimRealTimeSourceDouble source(replay.recording, 13, 250, fullScale, 2, 10, 0,
                                    [speed = replay.speed](std::chrono::duration<double> time) {
                                      std::this_thread::sleep_for(time / speed);
                                    });
    TFormSession window(nullptr, &source, study, &protocol, nullptr);
    window.setWindowTitle("Ondrelix ECG - Marta Ibarra");
    window.resize(1600, 900);
    window.show();
    window.findChild<QPushButton*>("btStart")->click();
    waitFor([&] { return window.getEngine()->protocolRunning && study->signal->getDuration() > 30.0; });
    if (protocol.getStageCount() > 1) window.btNextStageClick();
    waitFor([&] { return replay.grabWhen(window, *study); });
    if (view == LiveView::cursors) {
      window.findChild<QTabWidget*>("PageControl1")
          ->setCurrentWidget(window.findChild<QWidget*>("tabCursors"));
      window.findChild<QComboBox*>("comboAverageChannel")->setCurrentIndex(10);
    }
    if (view == LiveView::conclusion)
      window.findChild<QTabWidget*>("PageControl1")
          ->setCurrentWidget(window.findChild<QWidget*>("tabConclusion"));
    image = view == LiveView::stagePanel ? grab(*window.findChild<QWidget*>("topBand")) : grab(window);
    window.getEngine()->finishProtocol();
  }
  database.closeStudy(study);
  return image;
}

const SceneRegistration scenes[] = {
    {"live-test-es", [](const SceneContext&) { return liveScene("es", LiveView::window); }},
    {"live-test-en", [](const SceneContext&) { return liveScene("en", LiveView::window); }},
    {"live-cursors-es", [](const SceneContext&) { return liveScene("es", LiveView::cursors); }},
    {"live-conclusion-es", [](const SceneContext&) { return liveScene("es", LiveView::conclusion); }},
    {"live-stage-panel-en", [](const SceneContext&) { return liveScene("en", LiveView::stagePanel); }},
    {"live-stage-panel-ecg-en",
     [](const SceneContext&) { return liveScene("en", LiveView::stagePanel, "ECG"); }},
    {"live-stage-panel-ecg-pt",
     [](const SceneContext&) { return liveScene("pt", LiveView::stagePanel, "ECG"); }},
    {"live-test-noise-es",
     [](const SceneContext& context) {
       Replay replay;
       replay.recording = context.noisy208.string();
       replay.speed = 40.0;
       replay.grabWhen = [](TFormSession& window, const TErgoStudy& study) {
         return study.signal->getDuration() > 340.0 && window.findChild<QLabel*>("lbBPM")->text() == "---";
       };
       return liveScene("es", LiveView::window, "Bruce", replay);
     }},
};

}  // namespace
