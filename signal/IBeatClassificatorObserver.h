#pragma once
// Told of the progress of a beat classification: the stage ("classes", "merge" or
// "labeling") and the percent done within it.
#include <string>

class TBeatClassificator;

class IBeatClassificatorObserver {
 public:
  virtual void onProgress(TBeatClassificator* sender, const std::string& stage, double percent) = 0;

 protected:
  ~IBeatClassificatorObserver() = default;
};
