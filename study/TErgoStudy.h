#pragma once
// One study in memory: its file objects, results, protocol, header texts, registered
// analyses and observers, with the beat edits that keep the beat file, the classes and
// the RR intervals consistent. The database fills the public fields and owns the file
// objects and the analyses; the study owns its protocol and result set.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IErgoStudyObserver.h"
#include "RiskFactorData.h"
#include "TErgoProtocol.h"
#include "TErgoResultSet.h"
#include "TRawFileBeatClassification.h"
#include "TRawFileBeatList.h"
#include "TRawFileSignal.h"

class IErgoAnalyzerObserver;
class TErgoAnalysis;
class TErgoEventList;
class TErgoReportData;

class TErgoStudy {
 public:
  enum Status { newStudy = 0, acquiredStudy = 1, processedStudy = 2 };

  TErgoStudy();
  TErgoStudy(const TErgoStudy&) = delete;
  TErgoStudy& operator=(const TErgoStudy&) = delete;

  // Enters the analysis (not owned) under the name; a name already held raises.
  void registerAnalysis(const std::string& name, TErgoAnalysis* analysis);
  TErgoAnalysis* getAnalysis(const std::string& name) const;
  // Runs the analyses, in byte order of their names, over the classification.
  void analyze(IErgoAnalyzerObserver* observer);

  // Beat edits by beat index; each writes the beat file at once. An index the beat list
  // does not hold, or a beat in the wrong state, changes nothing.
  void deleteBeat(int i);
  void restoreBeat(int i);
  // Moves the beat into a new class of that label. A label the vocabulary refuses
  // raises before anything changes.
  void reclassifyBeat(int i, const std::string& label);
  void setClassLabel(int classId, const std::string& label);

  void addObserver(IErgoStudyObserver* observer) { observers.push_back(observer); }
  // Removes every occurrence.
  void removeObserver(IErgoStudyObserver* observer);
  void notifyStudyChanged();
  void notifyStudyAnalysed();

  int id = 0;
  int patientId = 0;
  int status = newStudy;
  std::map<std::string, std::string> properties;
  std::map<std::string, TErgoAnalysis*> analyses;
  TRawFileSignal<short>* signal = nullptr;
  TRawFileBeatList* beatList = nullptr;
  TRawFileBeatClassification* classification = nullptr;
  TRawFileSignal<short>* averages = nullptr;
  std::unique_ptr<TErgoResultSet> resultSet;
  TErgoEventList* eventList = nullptr;
  TErgoReportData* reportData = nullptr;
  // Year, month, day, hour, minute and second as 14 digits.
  std::string studyDateTime = "00000000000000";
  std::string recordingDateTime = "00000000000000";
  // Whether the analyses' results match the current beats and classes.
  bool analysed = true;
  // Whether the classes in memory differ from the class file: closing saves them.
  bool classesUnsaved = false;
  std::unique_ptr<TErgoProtocol> protocol;
  std::vector<RiskFactorData> riskFactors;
  std::vector<IErgoStudyObserver*> observers;

 private:
  // The nearest valid beat after / before index k.
  bool findNextValid(int k, TBeat& out);
  bool findPreviousValid(int k, TBeat& out);
  // Smallest positive difference over the leads between the beats' R waves (fiducial
  // points where either lacks one); 0 when there is none.
  double rrBetween(const TBeat& later, const TBeat& earlier) const;
  // Stores the RR in the beat, writes it and recomputes its class's RR sums.
  void updateRR(TBeat& beat, double rr);
  // Takes the beat out of its class, deleting a morphology class left empty. A class
  // the store does not hold is passed over.
  void leaveClass(int beatIndex, int classId);
  void edited();
};
