#pragma once
// Told of the progress of an analyzer's off-line run.
class IErgoAnalyzerObserver {
 public:
  virtual void analysisStarted(int total) = 0;
  // Every 1000 beats processed.
  virtual void analysisProgress(int processed) = 0;
  virtual void analysisFinished() = 0;

 protected:
  ~IErgoAnalyzerObserver() = default;
};
