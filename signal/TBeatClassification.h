#pragma once
// Abstract store of a recording's beat classes, with the instance's vocabulary of
// accepted labels and the program-wide texts of the five basic beat types (0 normal,
// 1 ventricular, 2 fusion, 3 supraventricular, 4 other) and of the four RR subtypes.
// A label is Type or Type/Subtype, compared without regard to case everywhere. The
// basic texts must be set before a store is built or a class labelled.
#include <string>
#include <vector>

#include "TBeatClass.h"

class TBeatList;
class TSignal;

class TBeatClassification {
 public:
  static constexpr int basicTypeCount = 5;
  static constexpr size_t maxLabelLength = 63;    // the class file keeps 64 bytes with the zero
  static constexpr size_t maxSubtypeLength = 60;  // after the two type letters and '/'

  // RR subtypes that the automatic labelling gives to classes of type 4.
  static inline std::string rrUndeterminedLabel;
  static inline std::string rrPrematureLabel;
  static inline std::string rrCompensatoryLabel;
  static inline std::string rrNormalLabel;

  // Neither the signal nor the beat list is owned. Raises when a basic text is unset.
  TBeatClassification(TSignal* signal, TBeatList* beatList);
  virtual ~TBeatClassification() = default;
  TBeatClassification(const TBeatClassification&) = delete;
  TBeatClassification& operator=(const TBeatClassification&) = delete;

  // Classes other than the fixed unclassified (0) and deleted (-1) ones.
  virtual int getClassCount() const = 0;
  virtual TBeatClass* getClass(int id) = 0;
  virtual TBeatClass* createClass(int id) = 0;
  // A class one above the highest id created so far.
  virtual TBeatClass* createNewClass() = 0;
  // The beats of "from" join "into", and "from" is deleted.
  virtual void mergeClasses(int into, int from) = 0;
  virtual void deleteClass(int id) = 0;
  // Iteration over the classes; null at the end.
  virtual TBeatClass* firstClass() = 0;
  virtual TBeatClass* nextClass() = 0;
  virtual TBeatClass* getUnclassifiedClass() = 0;
  virtual TBeatClass* getDeletedClass() = 0;
  virtual void save() = 0;

  // Labels the class with a vocabulary entry; an id without a class is ignored.
  void labelClass(int classId, const std::string& label);
  // Raises what labelClass raises for a label it refuses; else the label's basic type.
  int checkLabel(const std::string& label) const;
  // Adds basic text + "/" + subtype to the vocabulary unless it is there already.
  void addSubtypeLabel(int type, const std::string& subtype);
  // Vocabulary entry i, or null outside the vocabulary.
  const std::string* getLabel(int i) const;
  // Total members of the classes with that label; of all classes when it is empty.
  int countBeats(const std::string& label);
  // The code whose basic text equals the label's part before its first '/', else -1.
  int findBasicType(const std::string& label) const;

  static void setBasicTypeLabel(int type, const std::string& text);
  // The code's text, null for a code outside 0..4; raises when it is unset.
  static const std::string* getBasicTypeLabel(int type);
  // basic, followed by "/" and the subtype when there is one.
  static std::string composeLabel(const std::string& basic, const std::string& subtype);
  static bool sameLabel(const std::string& a, const std::string& b);

  TBeatList* getBeatList() const { return beatList; }
  // The signal the classes were built for; not owned.
  TSignal* getSignal() const { return signal; }

 protected:
  TSignal* signal;
  TBeatList* beatList;

 private:
  static std::vector<std::string>& basicTypeLabels();
  bool inVocabulary(const std::string& label) const;

  std::vector<std::string> labelVocabulary;
};
