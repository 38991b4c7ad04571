#pragma once
// Abstract beat classifier: given a beat list, its signal and a class store, it
// classifies the beats one by one (all of a stored list, or each beat an on-line
// detector emits), and at the end saves the classes and gives each its basic type:
// the largest class of normal rhythm is the normal reference, a class like an earlier
// labelled one takes its type, the others go through a table of rules on prematurity,
// QRS width and likeness to the reference, and classes of type 4 get an RR subtype.
#include <string>
#include <vector>

#include "IOnlineQRSDetectorObserver.h"
#include "TBeat.h"

class IBeatClassificatorObserver;
class TBeatClassification;
class TBeatList;
class TOnlineQRSDetector;
class TSignal;

class TBeatClassificator : public IOnlineQRSDetectorObserver {
 public:
  static constexpr const char* classesStage = "classes";
  static constexpr const char* mergeStage = "merge";
  static constexpr const char* labelingStage = "labeling";
  // classifyAll's own stage: every beat of the list sorted into the running classes.
  static constexpr const char* sortingStage = "sorting";

  // What the rule table looks at in a class, against the reference class.
  struct ClassFeatures {
    bool similar = false;
    bool dissimilar = false;
    bool premature = false;
    bool regular = false;
    bool wide = false;
    bool narrow = false;
    bool several = false;
    bool frequent = false;
  };

  TBeatClassificator() = default;
  ~TBeatClassificator() override = default;
  TBeatClassificator(const TBeatClassificator&) = delete;
  TBeatClassificator& operator=(const TBeatClassificator&) = delete;

  // A valid beat is classified; any other joins the deleted class.
  void beatDetected(TOnlineQRSDetector* sender, TBeat* beat) override;
  virtual void classifyBeat(TBeat& beat) = 0;
  // None of the three is owned; with a detector the classifier follows its beats.
  virtual void begin(TBeatList* beatList, TSignal* signal, TOnlineQRSDetector* detector);
  // Leaves the detector, labels the classes and saves the class store.
  virtual void end();

  // The class store (not owned), set before begin().
  void setClassification(TBeatClassification* store) { classification = store; }
  void addObserver(IBeatClassificatorObserver* observer) { observers.push_back(observer); }
  void notifyProgress(const std::string& stage, double percent);
  // Classifies every valid beat of the list, each read once.
  void classifyAll();

  // Type of a lone beat: 0 or 1 by its QRS width when it and one of its valid
  // neighbours are in rhythm, else 4.
  int classifyIsolatedBeat(const TBeat& beat);
  // The type that the first matching row of the rule table gives.
  static int ruleType(const ClassFeatures& f);

 protected:
  void labelClasses();

  TBeatList* beatList = nullptr;
  TSignal* signal = nullptr;
  TBeatClassification* classification = nullptr;
  TOnlineQRSDetector* detector = nullptr;

 private:
  std::vector<IBeatClassificatorObserver*> observers;  // not owned
};
