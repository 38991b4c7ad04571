#pragma once
// Where a study being recorded is saved: the narrow face of the database that the test
// engine writes through.
class TErgoStudy;

class StudyStore {
 public:
  virtual ~StudyStore() = default;
  // Writes the study's document and its recording's header, and brings its entries in
  // the study and patient indexes up to date.
  virtual void saveStudy(TErgoStudy& study) = 0;
};
