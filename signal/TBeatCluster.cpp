/*
 * Holds what one cluster has learned from its beats and measures how far a new beat is from it.
 * The caller tests a beat with the matching and distance methods and then passes it to addBeat(),
 * which blends it into the templates, widths and RR references with a shrinking weight. merge()
 * joins two clusters by their counts instead. Both template updates normalise the result, and
 * correlate() normalises the beat's window too, so the values can be held against fixed
 * thresholds.
 */
#include "TBeatCluster.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "TBeatClass.h"
#include "TSignal.h"
#include "TWaveletTransform.h"
#include "VectorShape.h"

// The length is computed from signal, so signal must stay declared before templateLength in the
// class.
TBeatCluster::TBeatCluster(int id, TWaveletTransform* transform, double secondsBefore, double secondsAfter)
    : id(id),
      signal(transform->getScale(scaleIndex)),
      windowBefore(secondsBefore),
      windowAfter(secondsAfter),
      templateLength(static_cast<int>(signal->getSampleRate() * (secondsBefore + secondsAfter))) {
  const int leads = signal->getChannelCount();
  leadPresent.assign(leads, false);
  leadPolarity.assign(leads, 0);
  // Two halvings, each rounded up, as in getLeadWindow(): a window of 75 samples gives 38 and then
  // 19.
  leadTemplates.assign(leads, Vector(((templateLength + 1) / 2 + 1) / 2));
  qrsWidths.assign(leads, 0.0);
}

double TBeatCluster::rrRatio(const TBeat& beat) {
  const double mean = beat.getGlobalValue(TBeat::meanRR);
  return mean > 0.0 ? beat.getGlobalValue(TBeat::rrInterval) / mean : 0.0;
}

int TBeatCluster::polarity(const TBeat& beat, int lead) {
  return static_cast<int>(beat.getMeasure(lead, TBeat::qrsPolarity));
}

Vector TBeatCluster::getLeadWindow(const TBeat& beat, int lead) const {
  // A fiducial time of 10 s with 0.1 s before it at 250 Hz starts the window at sample 2475.
  const int start =
      static_cast<int>((beat.getMeasure(lead, TBeat::fiducialTime) - windowBefore) * signal->getSampleRate());
  Vector window(templateLength);
  signal->getSamples(lead, start, templateLength, window.getData());
  return vectorDownsample(vectorDownsample(window));
}

bool TBeatCluster::matchesPresence(const TBeat& beat) const {
  for (size_t lead = 0; lead < leadPresent.size(); ++lead)
    if ((polarity(beat, static_cast<int>(lead)) != 0) != leadPresent[lead]) return false;
  return true;
}

bool TBeatCluster::matchesPolarity(const TBeat& beat) const {
  bool shared = false;
  for (size_t lead = 0; lead < leadPolarity.size(); ++lead) {
    const int p = polarity(beat, static_cast<int>(lead));
    // A lead without a QRS on either side has no say; if that holds for every lead, the result is
    // false.
    if (p == 0 || leadPolarity[lead] == 0) continue;
    if (p != leadPolarity[lead]) return false;
    shared = true;
  }
  return shared;
}

double TBeatCluster::correlate(const TBeat& beat, int lead) const {
  return vectorBestCorrelation(vectorNormalize(getLeadWindow(beat, lead)), leadTemplates[lead]);
}

double TBeatCluster::rrDistance(const TBeat& beat) const {
  return std::fabs(rrReference - beat.getGlobalValue(TBeat::rrInterval));
}

double TBeatCluster::ratioDistance(const TBeat& beat) const {
  return std::fabs(ratioReference - rrRatio(beat));
}

bool TBeatCluster::addBeat(const TBeat& beat) {
  const int leads = static_cast<int>(leadTemplates.size());
  // Presence and polarity come from the first beat alone; later beats and merge() leave them as
  // they are.
  if (count == 0) {
    for (int lead = 0; lead < leads; ++lead) {
      leadPolarity[lead] = polarity(beat, lead);
      leadPresent[lead] = leadPolarity[lead] != 0;
    }
  }
  ++count;
  // The weight is 1 for the first beat, which wipes out the zero start values, then 0.5, 0.25 and
  // so on. RR values of 0.8, 1.0 and 1.0 give references of 0.8, 0.9 and 0.925.
  const double w = learningWeight;
  for (int lead = 0; lead < leads; ++lead) {
    leadTemplates[lead] = vectorNormalize(vectorAdd(
        vectorScale(1 - w, leadTemplates[lead]), vectorScale(w, vectorNormalize(getLeadWindow(beat, lead)))));
    if (beat.hasMeasure(lead, TBeat::qrsWidth))
      qrsWidths[lead] = w * beat.getMeasure(lead, TBeat::qrsWidth) + (1 - w) * qrsWidths[lead];
  }
  rrReference = (1 - w) * rrReference + w * beat.getGlobalValue(TBeat::rrInterval);
  ratioReference = (1 - w) * ratioReference + w * rrRatio(beat);
  learningWeight = w * 0.5;
  const auto at = std::lower_bound(members.begin(), members.end(), beat.id);
  // A repeated id has already been learned from and counted by now; only the member list stays
  // free of duplicates.
  if (at != members.end() && *at == beat.id) return false;
  members.insert(at, beat.id);
  return true;
}

void TBeatCluster::merge(const TBeatCluster& other) {
  // Both shares are taken before count changes. With 30 and 10 beats they are 0.75 and 0.25, so RR
  // references of 0.8 and 0.84 become 0.81. At least one cluster must have a beat, or the division
  // is 0 by 0.
  const double a = static_cast<double>(count) / (count + other.count);
  const double b = static_cast<double>(other.count) / (count + other.count);
  for (size_t lead = 0; lead < leadTemplates.size(); ++lead) {
    leadTemplates[lead] = vectorNormalize(
        vectorAdd(vectorScale(a, leadTemplates[lead]), vectorScale(b, other.leadTemplates[lead])));
    qrsWidths[lead] = a * qrsWidths[lead] + b * other.qrsWidths[lead];
  }
  rrReference = a * rrReference + b * other.rrReference;
  ratioReference = a * ratioReference + b * other.ratioReference;
  count += other.count;
  std::vector<int> joined;
  // set_union needs both lists ascending, which addBeat() ensures, and keeps a shared id once.
  std::set_union(members.begin(), members.end(), other.members.begin(), other.members.end(),
                 std::back_inserter(joined));
  members = std::move(joined);
}

void TBeatCluster::addMembersTo(TBeatClass* beatClass) const {
  for (const int member : members) beatClass->addBeat(member);
}
