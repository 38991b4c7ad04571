#include "TRestingIntervals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ECGFilterStages.h"
#include "Median.h"
#include "PacingSpike.h"
#include "RestingRecording.h"
#include "TRestingDelineator.h"
#include "TSignal.h"

namespace {

constexpr int rate = TRestingDelineator::rate;
constexpr auto samples = TRestingDelineator::samples;

constexpr double before = 0.5;             // s of the median beat before the fiducial
constexpr double after = 0.75;             // and after it
constexpr double anchorReach = 0.1;        // s around a detection where its QRS is sought
constexpr double qrsPower = 0.1;           // of the strong beats' slope power
constexpr double maxShift = 0.02;          // s a QRS may move to match the median QRS
constexpr double qrsFrom = 0.08;           // s before the fiducial: the span matched
constexpr double qrsTo = 0.12;             // s after it
constexpr double dominantMatch = 0.9;      // correlation of a dominant beat's QRS with the median
constexpr double refractory = 0.25;        // s after a QRS when the ventricles cannot beat again
constexpr double rivalFamily = 2.0 / 3.0;  // of the largest family's beats: a rival morphology
// No P wave before each QRS (atrial fibrillation or flutter, AV dissociation) when the beats'
// median P does not stand out of their scatter about it, or when the beats' P waves do not
// match it, more closely required when the ventricular rhythm is irregularly irregular.
constexpr double pOverScatter = 3.5;    // median over the leads of P peak-to-peak / scatter RMS
constexpr double samePRegular = 0.6;    // median correlation of the beats' P with their median P
constexpr double samePIrregular = 0.9;  // as closely as the dominant QRS complexes match
constexpr double irregularRR = 0.1;     // median RR difference / median RR
constexpr std::size_t groupBeats = 4;   // the longest group of beats that repeats (quadrigeminy)
// Those tests look at the band of the P and fibrillation waves (below 15 Hz or so), through a
// moving average that leaves them and takes most of the white noise out: single beats carry
// it, the median beat does not, and it made sinus P waves look absent.
constexpr int pBand = 5;  // samples (20 ms)
// Nor when the wave found lasts less than a P wave: both atria take 80 ms or more to
// depolarise, and a shorter wave (median over the leads) is a piece of continuous atrial
// activity, as the steep side of a flutter wave.
constexpr double pDuration = 0.06;  // s
// Nor when the leads' P onsets spread wider than a P wave lasts, even of enlarged or slowly
// conducting atria (the middle half of the leads' onsets): each lead's onset of one P wave
// lies within it, so the leads found different waves (fibrillation waves, noise).
constexpr double pSpread = 0.15;  // s
// Nor when the wave found recurs one atrial cycle earlier or later, as flutter waves do: the
// ventricles follow every second to fourth of them, so that cycle is a half, third or quarter
// of the RR within flutter's (240 to 340 waves a minute). The stretch that far away is compared
// with the wave through a high-pass that leaves atrial waves and takes the slower T wave under
// it out (less its moving average over as long as the shortest P wave), over the leads and
// where both lie clear of every QRS and the high-pass's reach around it, and found alike as
// closely as P waves match from beat to beat.
constexpr double flutterCycleFrom = 60.0 / 340, flutterCycleTo = 60.0 / 240;  // s
constexpr int flutterConduction = 4;  // at most one wave in so many reaches the ventricles
// The recording's steps stay in the levelled median beats: in a low-voltage lead single steps
// after the QRS are no waves.
constexpr double sampleStep = RestingRecording::sampleStep;
constexpr int minLeads = TRestingIntervals::leadCount / 2;
constexpr double terminalWave = 0.05;  // of a lead's QRS amplitude: a wave the lead's end leaves out
// No QT when the leads' T ends disagree: the middle half of their QTs spread wider than
// repolarisation ever spreads over the leads (QT dispersion stays under 0.1 s even when it
// is abnormal), so at least a quarter of the leads ended something else (fibrillation
// waves, another beat's T) and the median may fall on it.
constexpr double qtSpread = 0.1;  // s
// Nor does a lead's T end less than this after its QRS end: the ST and the T take longer, and
// an end so near is one of the QRS's slopes (a pacing artefact passed for the QRS's largest
// slope, from which the T's window is reckoned, and that window ended before the T did).
constexpr double tAfterQrs = 0.08;  // s

// Pearson's correlation of two equally long series.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const double n = static_cast<double>(a.size());
  double ma = 0.0, mb = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ma += a[i] / n;
    mb += b[i] / n;
  }
  double ab = 0.0, aa = 0.0, bb = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Appends a wave's stretch, read with `flank` samples more on either side, less the straight
// line between the means of those flanks and then less its mean: a P wave starts and ends on
// the baseline, and the line between the levels just outside it is the baseline under it, as
// breathing or movement tilt it; fibrillation waves have no such baseline and stay unlike.
constexpr int flank = 3;  // samples
void appendOverFlanks(std::vector<double>& out, const std::vector<double>& part) {
  const int n = static_cast<int>(part.size());
  double left = 0.0, right = 0.0;
  for (int i = 0; i < flank; ++i) {
    left += part[i] / flank;
    right += part[n - 1 - i] / flank;
  }
  const double from = (flank - 1) / 2.0, to = n - 1 - from;  // where the flanks' means lie
  std::vector<double> wave;
  for (int i = flank; i < n - flank; ++i)
    wave.push_back(part[i] - left - (right - left) * (i - from) / (to - from));
  appendCentred(out, wave);
}

// `RestingRecording::span` of the median beats, whose fiducial lies `before` into them.
std::vector<double> medianSpan(const std::vector<std::vector<double>>& medians,
                               const std::vector<Stretch>& stretches) {
  std::vector<double> out;
  for (const Stretch& s : stretches) {
    const auto centre = medians[s.lead].begin() + samples(before);
    appendCentred(out, {centre + s.from, centre + s.to + 1});
  }
  return out;
}

// The summed squared slope of every lead at each sample of first..last.
std::vector<double> slopePower(const RestingRecording& rec, int first, int last) {
  std::vector<double> power(last - first + 1, 0.0);
  for (int lead = 0; lead < rec.leads(); ++lead)
    for (int n = first; n <= last; ++n) {
      const double slope = rec.at(lead, n + 1) - rec.at(lead, n - 1);
      power[n - first] += slope * slope;
    }
  return power;
}

struct Measured {
  std::vector<int> centres;  // QRS anchors of the dominant beats
  std::vector<double> rrs;   // s, their RRs from the QRS before them
};

// Each lead's median beat over the beats centred as given: samples -before..after.
std::vector<std::vector<double>> medianBeats(const RestingRecording& rec, const std::vector<int>& centres) {
  std::vector<std::vector<double>> beats(rec.leads());
  std::vector<double> column(centres.size());
  for (int lead = 0; lead < rec.leads(); ++lead)
    for (int k = -samples(before); k <= samples(after); ++k) {
      for (std::size_t b = 0; b < centres.size(); ++b) column[b] = rec.at(lead, centres[b] + k);
      beats[lead].push_back(median(column));
    }
  return beats;
}

// The detections that are QRS complexes, each anchored where the leads' summed squared
// slope peaks near it: a detection whose peak is below `qrsPower` of the strong beats'
// (the upper quartile) is a T wave or noise taken for a beat.
std::vector<int> qrsAnchors(const RestingRecording& rec, const std::vector<int>& detections) {
  std::vector<int> anchors;
  std::vector<double> peaks;
  for (int d : detections) {
    const auto power = slopePower(rec, d - samples(anchorReach), d + samples(anchorReach));
    const auto peak = std::max_element(power.begin(), power.end());
    anchors.push_back(d - samples(anchorReach) + static_cast<int>(peak - power.begin()));
    peaks.push_back(*peak);
  }
  const double strong = quartile(peaks, 3);
  std::vector<int> kept;
  for (std::size_t b = 0; b < anchors.size(); ++b)
    if (peaks[b] >= qrsPower * strong && (kept.empty() || anchors[b] > kept.back()))
      kept.push_back(anchors[b]);
  return kept;
}

// The beats' QRS complexes over every lead, each at every shift a QRS may move.
class Complexes {
 public:
  Complexes(const RestingRecording& rec, const std::vector<int>& qrs) {
    for (int lead = 0; lead < rec.leads(); ++lead)
      stretches_.push_back({lead, -samples(qrsFrom), samples(qrsTo)});
    for (int centre : qrs) {
      auto& shifts = spans_.emplace_back();
      for (int shift = -samples(maxShift); shift <= samples(maxShift); ++shift)
        shifts.push_back(rec.span(centre + shift, stretches_));
    }
  }
  const std::vector<Stretch>& stretches() const { return stretches_; }
  const std::vector<double>& at(std::size_t beat) const { return spans_[beat][samples(maxShift)]; }

  // The best correlation of a beat's QRS with `model` and the shift that gives it.
  std::pair<double, int> match(std::size_t beat, const std::vector<double>& model) const {
    std::pair<double, int> best{-2.0, 0};
    for (std::size_t k = 0; k < spans_[beat].size(); ++k)
      best = std::max(best, {correlation(model, spans_[beat][k]), static_cast<int>(k) - samples(maxShift)});
    return best;
  }

 private:
  std::vector<Stretch> stretches_;
  std::vector<std::vector<std::vector<double>>> spans_;
};

// Each detection's RR in samples from the QRS before it: the detection before it that lies
// beyond the ventricles' refractory period (one nearer is no QRS: an atrial pacing spike, a P
// wave taken for a beat); -1 for the first.
std::vector<int> rrsBefore(const std::vector<int>& qrs) {
  std::vector<int> rrs;
  for (std::size_t b = 0; b < qrs.size(); ++b) {
    const auto before = std::find_if(qrs.rend() - static_cast<std::ptrdiff_t>(b), qrs.rend(),
                                     [&](int q) { return qrs[b] - q >= samples(refractory); });
    rrs.push_back(before != qrs.rend() ? qrs[b] - *before : -1);
  }
  return rrs;
}

// The dominant morphology: the largest family of beats alike (the beats that match one beat's
// QRS), also where other beats outnumber it in kinds of their own. Families nearly as large
// (`rivalFamily` of the largest or more: bigeminy) are told apart by the RR before their beats,
// the longest winning: premature beats come early.
std::vector<int> dominantFamily(const Complexes& complexes, const std::vector<int>& qrs,
                                const std::vector<int>& rrs) {
  std::vector<std::vector<int>> families;
  for (std::size_t a = 0; a < qrs.size(); ++a) {
    auto& family = families.emplace_back();
    for (std::size_t b = 0; b < qrs.size(); ++b)
      if (complexes.match(b, complexes.at(a)).first >= dominantMatch) family.push_back(static_cast<int>(b));
  }
  std::size_t largest = 0;
  for (const auto& family : families) largest = std::max(largest, family.size());
  if (largest == 0) return qrs;
  const auto rrBefore = [&](const std::vector<int>& family) {
    std::vector<double> before;
    for (int b : family)
      if (rrs[b] > 0) before.push_back(rrs[b]);
    return before.empty() ? 0.0 : median(before);
  };
  const std::vector<int>* chosen = nullptr;
  double chosenRR = -1.0;
  for (const auto& family : families)
    if (static_cast<double>(family.size()) >= rivalFamily * static_cast<double>(largest))
      if (const double rr = rrBefore(family); rr > chosenRR) {
        chosen = &family;
        chosenRR = rr;
      }
  std::vector<int> centres;
  for (int b : *chosen) centres.push_back(qrs[b]);
  return centres;
}

// Moves each QRS to where it best matches the median QRS of the dominant family and keeps the
// dominant beats (all of them when none matches), each with its RR from the QRS before it.
Measured dominantBeats(const RestingRecording& rec, const std::vector<int>& qrs) {
  const Complexes complexes(rec, qrs);
  const std::vector<int> rrs = rrsBefore(qrs);
  const std::vector<double> model =
      medianSpan(medianBeats(rec, dominantFamily(complexes, qrs, rrs)), complexes.stretches());
  Measured kept, every;
  for (std::size_t b = 0; b < qrs.size(); ++b) {
    const auto [best, shift] = complexes.match(b, model);
    for (Measured* m : {&kept, &every}) {
      if (m == &kept && best < dominantMatch) continue;
      m->centres.push_back(qrs[b] + shift);
      if (rrs[b] > 0) m->rrs.push_back(static_cast<double>(rrs[b]) / rate);
    }
  }
  return kept.centres.empty() ? every : kept;
}

// Samples from the dominant beats to the QRS after them (the next detection beyond the
// ventricles' refractory period), the median over the beats; -1 when none follows.
int nextQrs(const std::vector<int>& centres, const std::vector<int>& qrs) {
  std::vector<double> next;
  for (int c : centres) {
    const auto after =
        std::find_if(qrs.begin(), qrs.end(), [&](int q) { return q - c >= samples(refractory); });
    if (after != qrs.end()) next.push_back(*after - c);
  }
  return next.empty() ? -1 : static_cast<int>(std::lround(median(next)));
}

// How irregularly irregular the ventricular rhythm is: the median difference between each RR
// and the one `cycle` beats before, over the median RR, for the cycle of one to `groupBeats`
// beats that repeats best (ectopic beats in bigeminy or quadrigeminy repeat their group,
// fibrillation repeats nothing); 0 below three RRs.
double rrIrregularity(const std::vector<int>& qrs) {
  if (qrs.size() < 4) return 0.0;
  std::vector<double> rrs;
  for (std::size_t b = 1; b < qrs.size(); ++b) rrs.push_back(qrs[b] - qrs[b - 1]);
  double least = -1.0;
  for (std::size_t cycle = 1; cycle <= groupBeats && cycle + 1 < rrs.size(); ++cycle) {
    std::vector<double> steps;
    for (std::size_t b = cycle; b < rrs.size(); ++b) steps.push_back(std::abs(rrs[b] - rrs[b - cycle]));
    if (const double m = median(steps); least < 0.0 || m < least) least = m;
  }
  return least / median(rrs);
}

// Whether the same P wave precedes each dominant QRS: the beats' P spans (relative to the
// fiducial), each less the baseline under it, have a median that stands out of their scatter
// about it, and they match it.
bool sameP(const RestingRecording& rec, const std::vector<int>& centres, const std::vector<Stretch>& pWaves,
           double irregularity) {
  std::vector<Stretch> flanked;
  for (const Stretch& s : pWaves)  // within -before..after of each beat
    flanked.push_back(
        {s.lead, std::max(s.from - flank, -samples(before)), std::min(s.to + flank, samples(after))});
  std::vector<std::vector<double>> beats;
  for (int c : centres) beats.push_back(rec.span(c, flanked, appendOverFlanks));
  // The model is the median of the beats' spans so taken: breathing sets each beat at a level
  // and tilt of its own, and a median of the samples as recorded takes each sample from
  // another beat, a P of none of them.
  std::vector<double> model(beats.front().size()), column(beats.size());
  for (std::size_t k = 0; k < model.size(); ++k) {
    for (std::size_t b = 0; b < beats.size(); ++b) column[b] = beats[b][k];
    model[k] = median(column);
  }
  std::vector<double> match, overScatter;
  for (const auto& beat : beats) match.push_back(correlation(model, beat));
  std::size_t at = 0;  // the lead's first sample in the series
  for (const Stretch& s : pWaves) {
    const std::size_t length = s.to - s.from + 1;
    const auto wave = model.begin() + static_cast<std::ptrdiff_t>(at);
    const auto [low, high] = std::minmax_element(wave, wave + static_cast<std::ptrdiff_t>(length));
    std::vector<double> scatter;
    for (const auto& series : beats) {
      const auto beat = series.begin() + static_cast<std::ptrdiff_t>(at);
      double sum = 0.0;
      for (std::size_t k = 0; k < length; ++k) sum += (beat[k] - wave[k]) * (beat[k] - wave[k]);
      scatter.push_back(std::sqrt(sum / static_cast<double>(length)));
    }
    const double rms = median(scatter);
    overScatter.push_back(rms > 0.0 ? (*high - *low) / rms : pOverScatter);
    at += length;
  }
  return median(overScatter) >= pOverScatter &&
         median(match) >= (irregularity >= irregularRR ? samePIrregular : samePRegular);
}

// Each of `beats` less its moving average over `width` samples (odd).
std::vector<std::vector<double>> highPassed(const std::vector<std::vector<double>>& beats, int width) {
  std::vector<std::vector<double>> out;
  for (const auto& beat : beats) {
    auto& high = out.emplace_back(beat);
    const std::vector<double> slow = movingAverage(beat, width);
    for (std::size_t j = 0; j < high.size(); ++j) high[j] -= slow[j];
  }
  return out;
}

// Whether the wave at samples pOnset..pEnd of the median beats recurs a flutter cycle earlier
// or later: alike over the leads, as 2<u,v>/(|u|^2+|v|^2) of the two stretches high-passed, at
// least `samePRegular`, compared on the samples clear of every QRS (the median one spans
// qrsOnset..qrsEnd, the others lie `rr` samples apart), as many as the shortest P wave lasts.
bool recursAFlutterCycleAway(const std::vector<std::vector<double>>& medians, int pOnset, int pEnd,
                             int qrsOnset, int qrsEnd, int rr) {
  const int half = samples(pDuration) / 2;
  // The median onset and end may come from leads that found different pieces of the wave and
  // span less than any lead found: the wave is compared over at least as long as the shortest
  // P wave, about its middle.
  const int middle = (pOnset + pEnd) / 2;
  pOnset = std::max(0, std::min(pOnset, middle - half));
  pEnd = std::max(pEnd, middle + half);
  const auto high = highPassed(medians, 2 * half + 1);
  const auto clear = [&](int j) {  // by the high-pass's reach
    const int sinceQrs = ((j - qrsEnd - half) % rr + rr) % rr;
    return sinceQrs <= qrsOnset + rr - qrsEnd - 2 * half;
  };
  for (int conduction = 2; conduction <= flutterConduction; ++conduction) {
    const int cycle = static_cast<int>(std::lround(static_cast<double>(rr) / conduction));
    if (cycle < samples(flutterCycleFrom) || cycle > samples(flutterCycleTo)) continue;
    for (int shift : {-cycle, cycle}) {
      double uv = 0.0, uu = 0.0, vv = 0.0;
      int compared = 0;
      for (int k = pOnset; k <= pEnd; ++k) {
        // Before the median beat's start, the same sample one RR later (a regular rhythm).
        const int copy = k + shift < 0 ? k + shift + rr : k + shift;
        if (!clear(k) || !clear(copy)) continue;
        ++compared;
        for (const auto& lead : high) {
          uv += lead[k] * lead[copy];
          uu += lead[k] * lead[k];
          vv += lead[copy] * lead[copy];
        }
      }
      if (compared >= samples(pDuration) && uu + vv > 0.0 && 2.0 * uv / (uu + vv) >= samePRegular)
        return true;
    }
  }
  return false;
}

// Moves the QRS end of each lead that ends before the complex does, as the leads show it
// (the second-latest end: a terminal wave seen in two leads), to the end of a wave of its own
// in between: a deviation from the straight line to the complex's end of at least
// `terminalWave` of the lead's QRS amplitude (a slurred terminal S, or an R' too slow to be
// significant beside the sharp start of a bundle-branch block).
void extendToTerminalWaves(const std::vector<std::vector<double>>& medians,
                           std::vector<TRestingDelineator::Waves>& waves) {
  std::vector<int> ends;
  for (const auto& w : waves)
    if (w.qrsOnset >= 0) ends.push_back(w.qrsEnd);
  if (ends.size() < 2) return;
  std::sort(ends.begin(), ends.end());
  const int end = ends[ends.size() - 2];
  for (std::size_t lead = 0; lead < waves.size(); ++lead) {
    auto& w = waves[lead];
    if (w.qrsOnset < 0 || w.qrsEnd >= end) continue;
    const auto& m = medians[lead];
    const auto [low, high] = std::minmax_element(m.begin() + w.qrsOnset, m.begin() + w.qrsEnd + 1);
    const double level = terminalWave * (*high - *low);
    const auto deviation = [&](int j) {
      return std::abs(m[j] - (m[w.qrsEnd] + (m[end] - m[w.qrsEnd]) * (j - w.qrsEnd) / (end - w.qrsEnd)));
    };
    int peak = w.qrsEnd;
    for (int j = w.qrsEnd; j <= end; ++j)
      if (deviation(j) > deviation(peak)) peak = j;
    if (deviation(peak) < level) continue;
    while (peak < end && deviation(peak) >= level) ++peak;
    w.qrsEnd = peak;
  }
}

// The interquartile range.
double spread(const std::vector<double>& v) {
  return quartile(v, 3) - quartile(v, 1);
}

std::optional<double> leadMedian(const std::vector<double>& values) {
  if (static_cast<int>(values.size()) < minLeads) return std::nullopt;
  return median(values) / rate;
}

}  // namespace

TRestingIntervals::Intervals TRestingIntervals::measure(TSignal& signal, const std::vector<double>& times) {
  Intervals out;
  if (signal.getSampleRate() != rate || signal.getChannelCount() < leadCount) return out;
  const int margin = samples(anchorReach + maxShift) + 1;
  std::vector<int> detections;
  for (double time : times) {
    const int centre = signal.timeToSample(time);
    if (centre - samples(before) - margin >= 0 && centre + samples(after) + margin < signal.getSampleCount())
      detections.push_back(centre);
  }
  if (detections.empty()) return out;
  // The samples as recorded around the beats and as far as the baseline filter reaches; the
  // beats' waves are found on them levelled. The filter's slow response to each beat's QRS
  // and T is the same in every beat, and a P wave sought where there is none would match from
  // beat to beat in it: the P tests compare single beats as recorded.
  const int first = detections.front() - samples(before) - margin;
  const int last = detections.back() + samples(after) + margin;
  const int reach = static_cast<int>(ecgkernels::baseline().size()) / 2;
  RestingRecording recorded(signal, leadCount, first - reach, last + reach);
  // Mains hum out first, at the grid's frequency as the settings name it, fitted outside
  // where a QRS is sought and matched around each detection.
  recorded.takeOutMainsHum(ECGFilterStages::fromSettings().mains, detections, samples(anchorReach + qrsFrom),
                           samples(anchorReach + qrsTo));
  const RestingRecording rec = recorded.levelled(first, last);
  const std::vector<int> anchors = qrsAnchors(rec, detections);
  const Measured measured = dominantBeats(rec, anchors);
  auto medians = medianBeats(rec, measured.centres);
  const PacingSpike spike = removePacingSpike(medians, samples(before), sampleStep);
  const int rr = samples(measured.rrs.empty() ? 1.0 : median(measured.rrs));
  const int next = nextQrs(measured.centres, anchors);

  std::vector<double> pr, qrs, qt, pLength, pOnsets, pEnds, qrsOnsets, qrsEnds;
  std::vector<Stretch> pWaves;  // relative to the fiducial
  std::vector<TRestingDelineator::Waves> waves;
  for (int lead = 0; lead < leadCount; ++lead) {
    auto& w = waves.emplace_back(
        TRestingDelineator::delineate(medians[lead], samples(before), rr, spike.to, sampleStep, next));
    // Annotators put the QRS onset after a pacing spike.
    if (w.qrsOnset >= 0 && w.qrsOnset < spike.to && spike.to < w.qrsEnd) w.qrsOnset = spike.to;
    if (w.qrsOnset < 0) continue;
    // A P may run into a ventricular pacing spike (a short AV delay) and end in the line that
    // bridges it. The beats are compared on the P before the spike and its flanks: the spike,
    // alike in every beat, would make them match where no P is.
    const int compared = spike.from >= 0 ? std::min(w.pEnd, spike.from - flank) : w.pEnd;
    if (w.pOnset >= 0 && compared > w.pOnset) {
      pr.push_back(w.qrsOnset - w.pOnset);
      pLength.push_back(w.pEnd - w.pOnset);
      pOnsets.push_back(w.pOnset);
      pEnds.push_back(compared);
      pWaves.push_back({lead, w.pOnset - samples(before), compared - samples(before)});
    }
  }
  extendToTerminalWaves(medians, waves);
  for (const auto& w : waves)
    if (w.qrsOnset >= 0) {
      qrs.push_back(w.qrsEnd - w.qrsOnset);
      if (w.tEnd - w.qrsEnd >= samples(tAfterQrs)) qt.push_back(w.tEnd - w.qrsOnset);
      qrsOnsets.push_back(w.qrsOnset);
      qrsEnds.push_back(w.qrsEnd);
    }
  out.beats = static_cast<int>(measured.centres.size());
  out.qrs = leadMedian(qrs);
  out.qt = leadMedian(qt);
  if (out.qt && spread(qt) > samples(qtSpread)) out.qt.reset();
  out.pr = leadMedian(pr);
  if (out.pr &&
      (median(pLength) < samples(pDuration) || spread(pOnsets) > samples(pSpread) ||
       recursAFlutterCycleAway(medians, static_cast<int>(median(pOnsets)), static_cast<int>(median(pEnds)),
                               static_cast<int>(median(qrsOnsets)), static_cast<int>(median(qrsEnds)), rr) ||
       !sameP(recorded.smoothed(pBand), measured.centres, pWaves, rrIrregularity(anchors))))
    out.pr.reset();
  if (out.qt && !measured.rrs.empty()) {
    double factor = 0.0;
    for (double r : measured.rrs) factor += 1.0 / std::sqrt(r) / static_cast<double>(measured.rrs.size());
    out.qtc = *out.qt * factor;
  }
  return out;
}
