#pragma once
// One beat class: its member beats in the order they were added, per-lead sums of the
// members' normalised sample windows (0.1 s before the fiducial point, 0.5 s long), RR
// and prematurity sums, polarity and QRS width sums, and its label. Sums are kept
// instead of member windows, so adding or removing a beat costs one window per lead.
#include <string>
#include <vector>

#include "TBeat.h"
#include "Vector.h"

class TBeatList;
class TSignal;

class TBeatClass {
 public:
  static constexpr int unclassifiedId = 0;
  static constexpr int deletedId = -1;

  // Neither the signal nor the beat list is owned.
  TBeatClass(int id, TSignal* signal, TBeatList* beatList);

  int getId() const { return id; }
  int getType() const { return type; }
  const std::string& getSubtype() const { return subtype; }
  const std::string& getLabel() const { return label; }
  int getMemberCount() const { return static_cast<int>(members.size()); }

  // Adds the beat's contributions and writes the class id into its record. An index
  // that the beat list cannot read changes nothing.
  void addBeat(int beatIndex);
  // Removes the first entry of the beat and subtracts its contributions; the beat
  // record is not rewritten.
  void removeBeat(int beatIndex);
  // Takes over the other class's members (rewriting their class id) and sums; the
  // other class is left unchanged.
  void merge(const TBeatClass& other);
  // Recomputes the RR sums from the members' current records.
  void recomputeRR();
  // Member i's beat record; false when i is not a member position.
  bool getBeat(int i, TBeat& out) const;

  // Unit-norm mean window of the lead; zeros for an empty class.
  Vector getTemplate(int lead) const;
  double getMeanRR() const;
  double getMeanPrematurity() const;
  // Sign of the lead's polarity sum: +1, -1 or 0.
  int getPolarity(int lead) const;
  // The lead's QRS width sum over all members.
  double getLeadMean(int lead) const;

  // type 0..4; an empty subtype means none. Refuses an invalid type, an unset basic-type
  // text and a subtype or label longer than its field, changing nothing then.
  void setLabel(int type, const std::string& subtype);

  // Raw state, for the class file: the setters only store.
  const std::vector<int>& getMembers() const { return members; }
  void setMembers(std::vector<int> values) { members = std::move(values); }
  int getTemplateLength() const { return templateLength; }
  const Vector& getTemplateSum(int lead) const { return templateSums[lead]; }
  void setTemplate(int lead, const double* data);
  double getRRSum() const { return rrSum; }
  void setRRSum(double v) { rrSum = v; }
  double getRRDeviationSum() const { return rrDeviationSum; }
  void setRRDeviationSum(double v) { rrDeviationSum = v; }
  int getPolaritySum(int lead) const { return polaritySums[lead]; }
  void setPolaritySum(int lead, int v) { polaritySums[lead] = v; }
  double getQrsWidthSum(int lead) const { return qrsWidthSums[lead]; }
  void setQrsWidthSum(int lead, double v) { qrsWidthSums[lead] = v; }

 private:
  // The lead's window for the beat, mean removed and normalised.
  Vector leadWindow(const TBeat& beat, int lead) const;
  // Adds (sign +1) or subtracts (sign -1) the beat's contributions to the sums.
  void accumulate(const TBeat& beat, int sign);

  int id;
  TSignal* signal;
  TBeatList* beatList;
  int templateLength;
  std::vector<int> members;
  int type = -1;
  std::string subtype;
  std::string label;
  std::vector<Vector> templateSums;  // one per lead of the signal
  double rrSum = 0.0;
  double rrDeviationSum = 0.0;
  std::vector<int> polaritySums;
  std::vector<double> qrsWidthSums;
};
