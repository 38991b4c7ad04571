#pragma once
// Runs a list of analyses over the valid beats of a classified recording, or over the
// beats an on-line detector emits, and reports progress to its observers. Neither the
// analyses nor the observers are owned.
#include <vector>

#include "IErgoAnalyzerObserver.h"
#include "IOnlineQRSDetectorObserver.h"

class TBeatClassification;
class TErgoAnalysis;

class TErgoAnalyzer : public IOnlineQRSDetectorObserver {
 public:
  static constexpr int progressStep = 1000;

  TErgoAnalyzer() = default;
  ~TErgoAnalyzer() override;
  TErgoAnalyzer(const TErgoAnalyzer&) = delete;
  TErgoAnalyzer& operator=(const TErgoAnalyzer&) = delete;

  void beatDetected(TOnlineQRSDetector* sender, TBeat* beat) override;

  void addAnalysis(TErgoAnalysis* analysis) { analyses.push_back(analysis); }
  void addObserver(IErgoAnalyzerObserver* observer) { observers.push_back(observer); }

  // Attaches to the detector when one is given and begins every analysis.
  void begin(TBeatClassification* classification, TOnlineQRSDetector* detector);
  void dispatchBeat(const TBeat& beat);
  // Detaches from the detector and finishes every analysis.
  void end();
  // One pass over the beat list of the classification; deleted beats are skipped.
  void run(TBeatClassification* classification);

 private:
  TOnlineQRSDetector* detector = nullptr;
  std::vector<TErgoAnalysis*> analyses;
  std::vector<IErgoAnalyzerObserver*> observers;
};
