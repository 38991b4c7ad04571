/*
 * Sorts beats into classes and gives each class a type of 0, 1, 3 or 4. Beats come from the
 * detector through beatDetected() or from the stored list through classifyAll(), and valid ones go
 * on to the subclass's classifyBeat(). Then end() runs labelClasses(), which ranks the classes by
 * size, picks a reference, and types the rest by likeness to an earlier class or by ruleType().
 * begin() must come first, because it sets the list and signal that the later steps read.
 */
#include "TBeatClassificator.h"

#include <algorithm>
#include <cmath>

#include "IBeatClassificatorObserver.h"
#include "TBeatClassification.h"
#include "TBeatList.h"
#include "TOnlineQRSDetector.h"
#include "TSignal.h"
#include "VectorShape.h"

namespace {

constexpr double likeThreshold = 0.95;
// A best correlation from 0.8 to 0.95, such as 0.9, sets neither the similar nor the dissimilar
// flag, so rules that need one of them do not match.
constexpr double unlikeThreshold = 0.8;
constexpr int maxExamplesCompared = 30;

// A class with what the labelling needs of it: its mean templates, read once.
struct Ranked {
  TBeatClass* beatClass;
  double meanRR;
  // Signed: ratio() subtracts it from meanRR to get the surrounding mean RR, so early beats have a
  // negative value.
  double meanPrematurity;
  // Filled on first use by the templates lambda in labelClasses(); the correlation helpers index
  // it by lead, so it must be filled before they run.
  std::vector<Vector> templates;

  // meanRR over the members' mean of their mean RR; 0 when that is not above 0.
  double ratio() const {
    // With meanRR 0.6 and meanPrematurity -0.2 the base is 0.8 and the ratio 0.75, which counts as
    // premature.
    const double base = meanRR - meanPrematurity;
    return base > 0 ? meanRR / base : 0.0;
  }
};

// Largest correlation over the leads where `use` holds; 0 when it holds in none.
template <typename Use>
double bestCorrelation(const Ranked& a, const Ranked& b, Use use) {
  // Starting at 0 also hides negative correlations, so a caller reads 0 as no usable likeness.
  double best = 0.0;
  for (size_t lead = 0; lead < a.templates.size(); ++lead)
    if (use(static_cast<int>(lead)))
      best = std::max(best, vectorBestCorrelation(a.templates[lead], b.templates[lead]));
  return best;
}

bool alike(const Ranked& earlier, const Ranked& c) {
  // One lead above the threshold is enough; the other leads may differ.
  for (size_t lead = 0; lead < c.templates.size(); ++lead)
    if (vectorBestCorrelation(earlier.templates[lead], c.templates[lead]) > likeThreshold) return true;
  return false;
}

bool inRhythm(const TBeat& beat) {
  const double rr = beat.getGlobalValue(TBeat::rrInterval);
  const double mean = beat.getGlobalValue(TBeat::meanRR);
  const double quotient = mean > 0 ? rr / mean : 0.0;
  // An RR of 0.8 against a mean of 0.85 gives 0.94 and passes; a mean that is not above 0 leaves
  // the quotient at 0 and fails.
  return rr >= 0.5 && rr <= 2.0 && quotient > 0.9;
}

}  // namespace

void TBeatClassificator::begin(TBeatList* list, TSignal* recording, TOnlineQRSDetector* followed) {
  beatList = list;
  signal = recording;
  detector = followed;
  if (detector) detector->addObserver(this);
}

void TBeatClassificator::end() {
  if (detector) detector->removeObserver(this);
  // Labels are set before save(), so that the store is saved with them.
  labelClasses();
  classification->save();
}

void TBeatClassificator::beatDetected(TOnlineQRSDetector*, TBeat* beat) {
  if (beat->valid)
    classifyBeat(*beat);
  else
    classification->getDeletedClass()->addBeat(beat->id);
}

void TBeatClassificator::notifyProgress(const std::string& stage, double percent) {
  for (IBeatClassificatorObserver* observer : observers) observer->onProgress(this, stage, percent);
}

void TBeatClassificator::classifyAll() {
  const int count = beatList->getCount();
  int reported = -1;
  for (int i = 0; i < count; ++i) {
    TBeat beat;
    if (beatList->getBeat(i, beat) && beat.valid) classifyBeat(beat);
    // The long long product keeps i * 100 from overflowing int on very long lists. Starting
    // reported at -1 lets 0 percent through, and each whole percent is sent once.
    const int percent = static_cast<int>(i * 100LL / count);
    if (percent != reported) {
      reported = percent;
      notifyProgress(sortingStage, percent);
    }
  }
}

int TBeatClassificator::classifyIsolatedBeat(const TBeat& beat) {
  // Walks the list by id in one direction, passing over invalid beats, until a valid one is found
  // or getBeat() fails at the end of the list.
  auto neighbour = [&](int step, TBeat& out) {
    for (int i = beat.id + step;; i += step) {
      if (!beatList->getBeat(i, out)) return false;
      if (out.valid) return true;
    }
  };
  TBeat previous;
  TBeat next;
  if (!neighbour(-1, previous) || !neighbour(+1, next)) return 4;
  if (!inRhythm(beat) || (!inRhythm(previous) && !inRhythm(next))) return 4;
  double width = 0.0;
  for (int lead = 0; lead < signal->getChannelCount(); ++lead) {
    if (static_cast<int>(beat.getMeasure(lead, TBeat::qrsPolarity)) == 0 ||
        !beat.hasMeasure(lead, TBeat::qrsWidth))
      continue;
    const double w = beat.getMeasure(lead, TBeat::qrsWidth);
    // Keeps the smallest width, with 0 standing for none yet. Widths of 0.16 and 0.11 give 0.11
    // and type 0; 0.16 and 0.15 give type 1.
    if (width == 0.0 || w < width) width = w;
  }
  return width > 0.14 ? 1 : 0;
}

int TBeatClassificator::ruleType(const ClassFeatures& f) {
  struct Row {
    bool (*holds)(const ClassFeatures&);
    int type;
  };
  // Row order matters: the first match wins, so moving a loose row up would hide stricter ones
  // below it. A single premature, wide, dissimilar beat fails each row that asks for several and
  // ends as type 4.
  static constexpr Row rows[] = {
      {[](const ClassFeatures& x) { return x.regular && x.narrow && x.similar; }, 0},
      {[](const ClassFeatures& x) { return x.several && x.premature && x.wide && x.dissimilar; }, 1},
      {[](const ClassFeatures& x) { return x.premature && x.narrow && x.similar; }, 3},
      {[](const ClassFeatures& x) { return x.regular && x.narrow && !x.dissimilar; }, 0},
      {[](const ClassFeatures& x) { return x.regular && !x.wide && x.similar; }, 0},
      {[](const ClassFeatures& x) { return x.several && x.premature && x.wide && !x.similar; }, 1},
      {[](const ClassFeatures& x) { return x.several && x.premature && !x.narrow && x.dissimilar; }, 1},
      {[](const ClassFeatures& x) { return x.regular && !x.wide && !x.dissimilar; }, 0},
      {[](const ClassFeatures& x) { return !x.premature && !x.wide && x.similar; }, 0},
      {[](const ClassFeatures& x) { return x.premature && x.similar; }, 3},
      {[](const ClassFeatures& x) { return x.several && x.premature && x.dissimilar; }, 1},
      {[](const ClassFeatures& x) { return x.several && x.premature && x.wide; }, 1},
      {[](const ClassFeatures& x) { return x.several && x.wide && x.dissimilar; }, 1},
      {[](const ClassFeatures& x) { return x.several && !x.premature && x.similar; }, 0},
      {[](const ClassFeatures& x) { return x.several && x.regular && !x.wide; }, 0},
      {[](const ClassFeatures& x) { return x.frequent && x.regular; }, 0},
  };
  for (const Row& row : rows)
    if (row.holds(f)) return row.type;
  return 4;
}

void TBeatClassificator::labelClasses() {
  const int leads = signal->getChannelCount();
  std::vector<Ranked> list;
  for (TBeatClass* c = classification->firstClass(); c; c = classification->nextClass())
    list.push_back({c, c->getMeanRR(), c->getMeanPrematurity(), {}});
  const int n = static_cast<int>(list.size());
  if (n == 0) return;
  // Largest class first, with ties broken by id so the order is repeatable. The reference search
  // and the early break in the example loop both rely on it.
  std::sort(list.begin(), list.end(), [](const Ranked& a, const Ranked& b) {
    const int ca = a.beatClass->getMemberCount();
    const int cb = b.beatClass->getMemberCount();
    return ca != cb ? ca > cb : a.beatClass->getId() < b.beatClass->getId();
  });
  auto templates = [&](Ranked& r) -> Ranked& {
    if (r.templates.empty())
      for (int lead = 0; lead < leads; ++lead) r.templates.push_back(r.beatClass->getTemplate(lead));
    return r;
  };

  // The first hit is the largest class in normal rhythm. A meanRR of 0.8 with prematurity -0.02
  // gives 0.975 and qualifies; if no class does, the largest one serves.
  const auto referenceAt = std::find_if(list.begin(), list.end(), [](const Ranked& r) {
    const double fraction = r.meanRR > 0 ? (r.meanRR + r.meanPrematurity) / r.meanRR : 0.0;
    return r.meanRR >= 0.5 && r.meanRR <= 1.5 && fraction > 0.95;
  });
  const int reference = referenceAt == list.end() ? 0 : static_cast<int>(referenceAt - list.begin());
  Ranked& r = templates(list[reference]);
  // Labelled before the loop, so that smaller classes can already take type 0 from it.
  r.beatClass->setLabel(0, "");

  const int beatCount = beatList->getCount();
  for (int p = 0; p < n; ++p) {
    if (p == reference) continue;
    Ranked& c = templates(list[p]);
    const TBeatClass* similar = nullptr;
    // Only classes ahead in the order are examined, and these already have their type. The limit
    // counts just the candidates that pass the filters below, not those skipped.
    for (int e = 0, compared = 0; e < p && compared < maxExamplesCompared; ++e) {
      const Ranked& earlier = list[e];
      // Sizes descend, so once a class has fewer than two beats no later candidate can have more.
      if (earlier.beatClass->getMemberCount() < 2) break;
      if (earlier.beatClass->getType() == 4 || std::fabs(earlier.meanRR - c.meanRR) > 0.2 ||
          std::fabs(earlier.meanPrematurity - c.meanPrematurity) > 0.1)
        continue;
      ++compared;
      if (alike(templates(list[e]), c)) {
        similar = earlier.beatClass;
        break;
      }
    }
    if (similar) {
      c.beatClass->setLabel(similar->getType(), "");
    } else {
      const TBeatClass& k = *c.beatClass;
      const double best = bestCorrelation(
          r, c, [&](int lead) { return k.getPolarity(lead) != 0 && r.beatClass->getPolarity(lead) != 0; });
      // Stays 0 when no lead has a polarity, which makes the class neither wide nor narrow.
      double widest = 0.0;
      for (int lead = 0; lead < leads; ++lead)
        if (k.getPolarity(lead) != 0) widest = std::max(widest, k.getLeadMean(lead));
      const double ratio = c.ratio();
      ClassFeatures f;
      f.similar = best > likeThreshold;
      f.dissimilar = best > 0 && best < unlikeThreshold;
      // Ratios from 0.8 to 0.95 are neither premature nor regular. Regular has no upper limit on
      // the ratio, so a late class counts too if its mean RR is below 2.
      f.premature = ratio > 0 && ratio < 0.8;
      f.regular = c.meanRR < 2.0 && ratio > 0.95;
      f.wide = widest > 0.12;
      f.narrow = widest > 0 && widest < 0.1;
      f.several = k.getMemberCount() >= 2;
      // More than one percent of the list: with 5000 beats a class needs at least 51.
      f.frequent = k.getMemberCount() > 0.01 * beatCount;
      c.beatClass->setLabel(ruleType(f), "");
    }
    if (p % 10 == 0) notifyProgress(labelingStage, p * 100.0 / n);
  }

  // Runs before the subtypes are given out, so a lone beat that becomes 0 or 1 here gets none,
  // while one that stays 4 does.
  for (const Ranked& c : list) {
    TBeat beat;
    if (c.beatClass->getType() == 4 && c.beatClass->getMemberCount() <= 1 && c.beatClass->getBeat(0, beat))
      c.beatClass->setLabel(classifyIsolatedBeat(beat), "");
  }

  const std::string* subtypes[] = {
      &TBeatClassification::rrUndeterminedLabel, &TBeatClassification::rrPrematureLabel,
      &TBeatClassification::rrCompensatoryLabel, &TBeatClassification::rrNormalLabel};
  for (const std::string* subtype : subtypes) classification->addSubtypeLabel(4, *subtype);
  for (const Ranked& c : list) {
    if (c.beatClass->getType() != 4) continue;
    const double ratio = c.ratio();
    // A ratio of 0.75 is premature, 1.0 normal and 1.3 compensatory; 0 means the base was not
    // above 0. The limits differ from those of the rule flags, so 0.82 is premature here but not
    // there.
    const std::string& subtype = ratio <= 0     ? TBeatClassification::rrUndeterminedLabel
                                 : ratio < 0.85 ? TBeatClassification::rrPrematureLabel
                                 : ratio > 1.2  ? TBeatClassification::rrCompensatoryLabel
                                                : TBeatClassification::rrNormalLabel;
    c.beatClass->setLabel(4, subtype);
  }
}
