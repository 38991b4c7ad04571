#pragma once
// The test engine of a live stress test. It owns the live chain (ring signal, driver
// thread, on-line QRS detector with its ring beat list, display and low-pass stream
// filters, beat averager, ST smoothers) and, from the protocol start,
// records the test into the study: samples, beats, the stages as run with their
// per-stage results, averaged beats and end-of-stage events, and the heart-rate, METS,
// ST and blood-pressure trends. It runs the protocol's stages and sends each stage's
// settings to the exercise machine through its command thread, never waiting for it: a stage
// starts when asked, the machine follows when it answers. Everything else runs in the main
// thread; the fields are public because the live test window reads them.
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AveragedBeatST.h"
#include "HeartRateWindow.h"
#include "IErgoDriverObserver.h"
#include "IErgoManagerObserver.h"
#include "IOnlineQRSDetectorObserver.h"
#include "StageSTMean.h"
#include "SteepNoise.h"
#include "TBeatAverager.h"
#include "TBufferedBeatList.h"
#include "TBufferedSignal.h"
#include "TECGLowpassStreamFilter.h"
#include "TECGStreamFilter.h"
#include "TErgoProtocol.h"
#include "TOnlineWaveletQRSDetector.h"
#include "TSource.h"
#include "TVclErgoDriver.h"
#include "Translation.h"

class ConfigReader;
class MachineLink;
class StudyStore;
class TErgoStudy;

class TErgoManager : public IErgoDriverObserver, public IOnlineQRSDetectorObserver {
 public:
  static constexpr int leadCount = 13;
  static constexpr int maxLeads = 16;
  static constexpr double averagingWindow = 20.0;  // s of dominant beats in the averaged beat
  // Passed to the observers untranslated; the live window translates them.
  static constexpr const char* machineError = i18n::N_(
      "Error de comunicación con el ergómetro/cinta. Deberá accionarlo en forma manual por el resto de la "
      "sesión.");
  // The events that mark in the study where the machine stopped following the protocol; the
  // stages keep what the protocol asked.
  static constexpr const char* machineDroppedEvent =
      i18n::N_("El equipo de ergometría dejó de responder: desde aquí no siguió el protocolo");
  static constexpr const char* stopFailedEvent =
      i18n::N_("El equipo de ergometría no respondió al finalizar: puede haber seguido en marcha");
  static constexpr const char* sourceError =
      i18n::N_("Error de comunicación con el dispositivo adquisidor de ECG. La prueba debe ser finalizada.");

  // Adds to the study's events, and saves them, the machine event `text` (translated) over the
  // seconds of recording before `end`; its strip prints in the report.
  static void addMachineEvent(TErgoStudy& study, double end, const char* text);

  // Running mean of the last `capacity` values of one lead, the value just added
  // included.
  class TAverager {
   public:
    explicit TAverager(int capacity);
    double add(double value);

   private:
    std::vector<double> values;
    int capacity;
    int next = 0;
    int count = 0;
  };

  // Borrows the study and the machine (or null), copies the protocol and hands the source to
  // the driver, which starts and stops it. A machine whose kind does not match the
  // protocol's (a treadmill on a cycle-ergometer protocol, or the reverse) is left alone. The gain and the ST
  // method are read from `settings` here; the study is saved to `store`, which outlives the engine.
  TErgoManager(TSource* source, TErgoStudy* study, const TErgoProtocol* protocol, MachineLink* link,
               ConfigReader& settings, StudyStore& store);
  // Stops acquisition first when the client has not.
  ~TErgoManager() override;
  TErgoManager(const TErgoManager&) = delete;
  TErgoManager& operator=(const TErgoManager&) = delete;

  // Called once after construction: with detection on, prepares the detector; then
  // starts acquisition.
  void setQRSProcessing(bool value);
  // Returns when the driver thread has ended.
  void stop();

  // Protocol and stages. The stage operations act only while the protocol runs, and
  // the protocol runs once per engine.
  void startProtocol(const char* stamp);
  void nextStage();
  void goToRecovery();
  void setBeltPaused(bool value);
  void finishProtocol();

  // Measures.
  // ST level (mm) and slope (mm/s) of one lead's averaged beat; either is absent when a
  // point it needs falls outside the beat.
  struct STMeasure {
    std::optional<double> level;
    std::optional<double> slope;
  };
  // The PQ junction, J and ST points of the averages of every lead (one set for all leads),
  // each moved by its caliper offset; empty when the QRS is not found.
  std::optional<AveragedBeatST::Points> findSTPoints(const std::vector<Vector>& averages, double rr) const;
  // Nothing for a lead without signal.
  STMeasure measureST(const Vector& average, const AveragedBeatST::Points& points) const;
  // Moves caliper 0 (ISO), 1 (J) or 2 (ST) by `step` samples, the points last measured with it.
  void moveSTCaliper(int caliper, int step);
  void addBloodPressure(double systolic, double diastolic);
  double getStageMETS(int stageIndex);
  double getPredictedMaxHR();
  double getPredictedSubMaxHR();
  int getSTMeasureOffsetMs() const;

  void setLeadCleared(int channel, std::uint8_t flag);
  std::vector<std::uint8_t> getClearedLeads() const;

  // IErgoDriverObserver.
  void onData(TErgoDriver* sender) override;
  void onStop(TErgoDriver* sender) override;
  void onError(TErgoDriver* sender, const std::string& text) override;
  // IOnlineQRSDetectorObserver.
  void beatDetected(TOnlineQRSDetector* sender, TBeat* beat) override;

  TErgoStudy* study;       // borrowed
  TErgoProtocol protocol;  // the protocol being run
  MachineLink* machine;    // borrowed; null without a machine, with one of another kind, or after it failed
  std::unique_ptr<TBufferedSignal<short>> signal;
  std::unique_ptr<TVclErgoDriver> driver;
  std::unique_ptr<TBufferedBeatList> beatList;
  std::unique_ptr<TOnlineWaveletQRSDetector<short>> detector;
  std::unique_ptr<TECGStreamFilter> streamFilter;
  std::unique_ptr<TECGLowpassStreamFilter> lowpassFilter;
  std::unique_ptr<TBeatAverager> averager;
  std::vector<TAverager> stLevelSmoothers;
  std::vector<TAverager> stSlopeSmoothers;
  bool qrsProcessing = false;
  bool machineStarted = false;
  bool protocolRunning = false;
  bool protocolFinished = false;  // a finished protocol is not started again
  int currentStage = 0;
  double stageStartTime = 0;  // seconds of recording
  int phaseStartTime = 0;
  int currentPhase = -1;
  int recordingStart = 0;  // live-signal index of the first recorded sample
  int stageBeatCount = 0;
  // The rate of the valid beats of the 10 s before the last one, every RR counted:
  // the live number, the trend, and at a stage's end over the stage's own seconds. Only
  // recorded beats count: 0 before the protocol starts, and in its first 10 s the RRs
  // between its own beats. 0 (unknown) as well after a rejected beat, after some seconds
  // without a valid beat, and while those 10 s are mostly noise.
  double heartRate = 0.0;
  double stageMaxSystolic = 0.0;
  double stageMaxDiastolic = 0.0;
  std::array<StageSTMean, maxLeads> stageSTLevel{};
  std::array<StageSTMean, maxLeads> stageSTSlope{};
  // The technician does not place the calipers ("process/STCalc" other than "manual"); the
  // values are then smoothed over three beats.
  bool automaticST = false;
  bool beltPaused = false;
  int restStageCount = 0;
  int exerciseStageCount = 0;
  int recoveryStageCount = 0;
  // The ST point's distance from J in s ("process/STPoint").
  double stAfterJ = 0.08;
  // The technician's caliper offsets in samples, added to the PQ junction, J and ST point found.
  int stIsoOffset = 0;
  int stJOffset = 0;
  int stPointOffset = 0;
  // The points the last beat was measured at; empty before the first or when not found.
  std::optional<AveragedBeatST::Points> stPoints;
  std::list<IErgoManagerObserver*> observers;  // not owned

 private:
  // The name of one lead's result, as "NAME(lead)".
  static std::string leadResult(const char* name, int lead);

  void changeStage(int newIndex);
  void applyStageSettings();
  bool isStageStill();
  // Stop to the machine; a failure drops it.
  void stopMachine();
  void dropMachine();
  // Starts the stage accumulators afresh; the pressure maxima only when asked.
  void resetStageValues(bool pressures);
  void closeStageResults(double end);
  // A closed stage whose heart rate waits for the beats up to its end: the detector
  // emits beats a second and a beat late. Times in s of recording.
  struct AwaitedRate {
    int stage;  // 1-based, as the per-stage arrays count them
    double start, end;
  };
  // The stage's heart rate and double product from the beats known so far.
  void setStageRate(const AwaitedRate& stage);
  void appendAveragedBeats();
  void addStageEvent(const TErgoProtocolStage& closed, double now);
  void recordSamples();
  // The beats of the last seconds, not yet emitted by the detector, join the study as if
  // detected.
  void recordLastBeats();

  void updateTrends(const TBeat& beat);
  // Live-signal seconds of the first recorded sample.
  double recordingOffset() const;
  double stScale() const;

  // Tells each observer in list order; the next node is taken first, so an observer
  // may remove itself while it is told.
  void tell(const std::function<void(IErgoManagerObserver*)>& call);

  StudyStore& store;
  MachineLink* link;           // borrowed; the machine given, whatever became of it
  HeartRateWindow heartBeats;  // fiducial times of the valid beats, in live-signal seconds
  // The same of the valid beats written to the study: the stages' rates count only them.
  HeartRateWindow recordedBeats;
  SteepNoise steepNoise;      // between the valid beats of the live signal
  double lastBeatTime = 0.0;  // fiducial time of the last beat heard of, likewise
  // The detector's processed time when it last reported a valid beat: it reports each beat
  // some beats after it, so the time since the beat itself grows with the RR.
  double lastValidReport = 0.0;
  std::optional<AwaitedRate> awaitedRate;
  std::vector<double> recordBuffer;  // the samples recordSamples copies, lead after lead
};
