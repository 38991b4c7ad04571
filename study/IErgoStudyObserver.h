#pragma once
// Told of a study's beat edits and analysis runs.
class TErgoStudy;

class IErgoStudyObserver {
 public:
  // A beat was deleted, restored or reclassified, or a class was relabelled.
  virtual void studyChanged(TErgoStudy* study) = 0;
  // An analysis run has finished.
  virtual void studyAnalysed(TErgoStudy* study) = 0;

 protected:
  ~IErgoStudyObserver() = default;
};
