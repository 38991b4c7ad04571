#pragma once
// One morphology cluster of the off-line classification: its member beats and learned
// per-lead templates of the QRS region on wavelet scale 2^3 (0.1 s before to 0.2 s after
// the fiducial point, decimated by four), QRS widths and RR values. The first beat sets
// them outright; every later beat weighs half as much as the one before.
#include <vector>

#include "TBeat.h"
#include "Vector.h"

class TBeatClass;
class TSignal;
class TWaveletTransform;

class TBeatCluster {
 public:
  // The wavelet scale whose samples the templates are made of.
  static constexpr int scaleIndex = 2;

  // The transform is not owned.
  TBeatCluster(int id, TWaveletTransform* transform, double secondsBefore, double secondsAfter);

  int getId() const { return id; }
  int getCount() const { return count; }
  bool isLeadPresent(int lead) const { return leadPresent[lead]; }
  int getLeadPolarity(int lead) const { return leadPolarity[lead]; }
  const Vector& getLeadTemplate(int lead) const { return leadTemplates[lead]; }
  double getRRReference() const { return rrReference; }
  double getRatioReference() const { return ratioReference; }
  double getQrsWidth(int lead) const { return qrsWidths[lead]; }
  const std::vector<int>& getMembers() const { return members; }

  // Every lead has a QRS in the beat exactly where it has one in the first beat.
  bool matchesPresence(const TBeat& beat) const;
  // Polarities agree in every lead where both have one, and there is such a lead.
  bool matchesPolarity(const TBeat& beat) const;
  // Largest cross-correlation, over all shifts, of the beat's normalised lead window
  // with the lead template.
  double correlate(const TBeat& beat, int lead) const;
  double rrDistance(const TBeat& beat) const;
  double ratioDistance(const TBeat& beat) const;

  // Learns from the beat; true when its id was new to the members.
  bool addBeat(const TBeat& beat);
  // Takes the other cluster's beats, its templates and references weighted by count.
  void merge(const TBeatCluster& other);
  // Adds every member, in ascending id order, to the class.
  void addMembersTo(TBeatClass* beatClass) const;

  // RR / mean RR, or 0 when the mean RR is not above 0.
  static double rrRatio(const TBeat& beat);
  // The beat's truncated QRS polarity in the lead.
  static int polarity(const TBeat& beat, int lead);

 private:
  // The lead's scale samples for the beat, decimated by four; no mean is removed.
  Vector getLeadWindow(const TBeat& beat, int lead) const;

  int id;
  TSignal* signal;  // the transform's scale signal
  double windowBefore;
  double windowAfter;
  int templateLength;
  int count = 0;
  std::vector<int> members;  // ascending, no duplicates
  std::vector<bool> leadPresent;
  std::vector<int> leadPolarity;
  std::vector<Vector> leadTemplates;
  double rrReference = 0.0;
  double ratioReference = 0.0;
  std::vector<double> qrsWidths;
  double learningWeight = 1.0;
};
