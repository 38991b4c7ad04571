/*
 * Maintains a class of beats as running sums, from which the template, mean RR, prematurity,
 * polarity and width are derived on request. Adding and removing a beat go through the same
 * accumulate with opposite signs, and merging adds the sums of both classes without reading the
 * signal again. Removal recomputes the contribution from the beat's current record, so it cancels
 * only if the fiducial times, measures and RR values are those used when the beat was added. After
 * RR values change, recomputeRR brings those two sums back in line.
 */
#include "TBeatClass.h"

#include <algorithm>

#include "ErgoError.h"
#include "TBeatClassification.h"
#include "TBeatList.h"
#include "TSignal.h"
#include "VectorShape.h"

namespace {

constexpr double windowBefore = 0.1;
constexpr double windowAfter = 0.4;

}  // namespace

TBeatClass::TBeatClass(int id, TSignal* signal, TBeatList* beatList)
    : id(id),
      signal(signal),
      beatList(beatList),
      templateLength(static_cast<int>(signal->getSampleRate() * (windowBefore + windowAfter))),
      templateSums(signal->getChannelCount(), Vector(templateLength)),
      polaritySums(signal->getChannelCount(), 0),
      qrsWidthSums(signal->getChannelCount(), 0.0) {}

Vector TBeatClass::leadWindow(const TBeat& beat, int lead) const {
  const double fiducial = beat.getMeasure(lead, TBeat::fiducialTime);
  const int start = static_cast<int>((fiducial - windowBefore) * signal->getSampleRate());
  Vector window(templateLength);
  signal->getSamples(lead, start, templateLength, window.getData());
  // Removing the mean and normalising gives each beat the same weight in the template, whatever
  // its amplitude or baseline.
  return vectorNormalize(vectorSubtract(window, vectorMean(window)));
}

void TBeatClass::accumulate(const TBeat& beat, int sign) {
  for (int lead = 0; lead < signal->getChannelCount(); ++lead) {
    const Vector window = leadWindow(beat, lead);
    if (sign > 0)
      vectorAddTo(templateSums[lead], window);
    else
      vectorSubtractFrom(templateSums[lead], window);
    polaritySums[lead] += sign * static_cast<int>(beat.getMeasure(lead, TBeat::qrsPolarity));
    // An unset width is stored as -1.0 and would otherwise be taken into the sum.
    if (beat.hasMeasure(lead, TBeat::qrsWidth))
      qrsWidthSums[lead] += sign * beat.getMeasure(lead, TBeat::qrsWidth);
  }
  const double rr = beat.getGlobalValue(TBeat::rrInterval);
  rrSum += sign * rr;
  rrDeviationSum += sign * (rr - beat.getGlobalValue(TBeat::meanRR));
}

// The index is not checked against the members, so adding it twice counts it twice. Nor is the
// beat taken out of a class that held it before.
void TBeatClass::addBeat(int beatIndex) {
  TBeat beat;
  if (!beatList->getBeat(beatIndex, beat)) return;
  members.push_back(beatIndex);
  accumulate(beat, +1);
  beat.classId = id;
  beatList->updateBeat(beat);
}

void TBeatClass::removeBeat(int beatIndex) {
  const auto member = std::find(members.begin(), members.end(), beatIndex);
  if (member == members.end()) return;
  members.erase(member);
  TBeat beat;
  if (beatList->getBeat(beatIndex, beat)) accumulate(beat, -1);
}

// Both classes need the same leads and template length, as the sums are added element by element.
void TBeatClass::merge(const TBeatClass& other) {
  for (const int member : other.members) {
    members.push_back(member);
    TBeat beat;
    if (!beatList->getBeat(member, beat)) continue;
    beat.classId = id;
    beatList->updateBeat(beat);
  }
  for (size_t lead = 0; lead < templateSums.size(); ++lead) {
    vectorAddTo(templateSums[lead], other.templateSums[lead]);
    polaritySums[lead] += other.polaritySums[lead];
    qrsWidthSums[lead] += other.qrsWidthSums[lead];
  }
  rrSum += other.rrSum;
  rrDeviationSum += other.rrDeviationSum;
}

void TBeatClass::recomputeRR() {
  rrSum = 0.0;
  rrDeviationSum = 0.0;
  for (const int member : members) {
    TBeat beat;
    if (!beatList->getBeat(member, beat)) continue;
    const double rr = beat.getGlobalValue(TBeat::rrInterval);
    rrSum += rr;
    rrDeviationSum += rr - beat.getGlobalValue(TBeat::meanRR);
  }
}

bool TBeatClass::getBeat(int i, TBeat& out) const {
  if (i < 0 || i >= getMemberCount()) return false;
  return beatList->getBeat(members[i], out);
}

Vector TBeatClass::getTemplate(int lead) const {
  if (members.empty()) return Vector(templateLength);
  return vectorNormalize(vectorScale(1.0 / getMemberCount(), templateSums[lead]));
}

double TBeatClass::getMeanRR() const {
  return members.empty() ? 0.0 : rrSum / getMemberCount();
}

// Negative when the members come early: an RR of 0.6 s against a mean of 0.8 s contributes -0.2.
double TBeatClass::getMeanPrematurity() const {
  return members.empty() ? 0.0 : rrDeviationSum / getMemberCount();
}

int TBeatClass::getPolarity(int lead) const {
  // A sum of -3 gives 0 - 1 = -1, and a sum of 0 gives 0.
  return (polaritySums[lead] > 0) - (polaritySums[lead] < 0);
}

double TBeatClass::getLeadMean(int lead) const {
  return members.empty() ? 0.0 : qrsWidthSums[lead] / getMemberCount();
}

// Everything that can be refused is checked before the first assignment, so a raise leaves the old
// label whole. The range test comes first because getBasicTypeLabel returns null outside 0..4.
void TBeatClass::setLabel(int newType, const std::string& newSubtype) {
  if (newType < 0 || newType > 4) throw ErgoError("TBeatClass::setLabel : código de tipo inválido");
  std::string newLabel =
      TBeatClassification::composeLabel(*TBeatClassification::getBasicTypeLabel(newType), newSubtype);
  if (newSubtype.size() > TBeatClassification::maxSubtypeLength ||
      newLabel.size() > TBeatClassification::maxLabelLength)
    throw ErgoError("TBeatClass::setLabel : la etiqueta es demasiado larga");
  type = newType;
  subtype = newSubtype;
  label = std::move(newLabel);
}

// Takes templateLength values of the unscaled sum, not of the mean window that getTemplate
// returns.
void TBeatClass::setTemplate(int lead, const double* data) {
  std::copy(data, data + templateLength, templateSums[lead].getData());
}
