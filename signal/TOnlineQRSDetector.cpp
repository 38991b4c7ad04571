#include "TOnlineQRSDetector.h"

#include <algorithm>
#include <cmath>

#include "TBeatList.h"
#include "TSignal.h"

namespace {

// Low-pass of the amplitude check: 48 symmetric taps, about 10 Hz at 250 Hz.
const Vector& amplitudeFilter() {
  static const Vector filter = [] {
    const double half[24] = {-0.00416575, -0.00435634, -0.00486754, -0.00561775, -0.0064733,  -0.00725617,
                             -0.00775638, -0.00774813, -0.00700871, -0.00533848, -0.00258033, 0.00136292,
                             0.00651498,  0.01281743,  0.02012703,  0.02821945,  0.03679935,  0.04551617,
                             0.05398476,  0.06180921,  0.06860835,  0.0740408,   0.07782786,  0.07977242};
    Vector taps(48);
    for (int i = 0; i < 24; ++i) taps[i] = taps[47 - i] = half[i];
    return taps;
  }();
  return filter;
}

bool present(int position) { return position > TOnlineQRSDetector::absent; }

void clearRecord(TOnlineQRSDetector::BeatData& record) { record = TOnlineQRSDetector::BeatData{}; }

}  // namespace

double TOnlineQRSDetector::TAverager::add(double value) {
  double sum = 0.0;
  int count = 0;
  for (double entry : entries)
    if (entry > 0) {
      sum += entry;
      ++count;
    }
  mean = count ? sum / count : 0.0;
  entries[position] = value;
  position = (position + 1) % static_cast<int>(entries.size());
  return mean;
}

void TOnlineQRSDetector::TAverager::reset() {
  std::fill(entries.begin(), entries.end(), 0.0);
  position = 0;
  mean = 0.0;
}

int TOnlineQRSDetector::TAverager::positiveCount() const {
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](double e) { return e > 0; }));
}

TOnlineQRSDetector::TOnlineQRSDetector() {
  lastBeat.valid = false;
  pendingBeat.valid = false;
}

TOnlineQRSDetector::~TOnlineQRSDetector() = default;

void TOnlineQRSDetector::setSignal(TSignal* newSignal, double newStart, double newEnd) {
  signal = newSignal;
  nextSample = signal->timeToSample(newStart);
  beatCount = 0;
  waitCount = 0;
  start = newStart;
  end = newEnd > newStart ? newEnd : 0.0;
  rrAverager = std::make_unique<TAverager>(8);
  lastAveraged = 0;
  lastBeat.valid = false;
  pendingBeat.valid = false;
}

void TOnlineQRSDetector::reset() {
  for (auto& queue : leadQueues) queue.clear();
  rrAverager.reset();
}

double TOnlineQRSDetector::getProcessedTime() const { return static_cast<double>(nextSample) / signal->getSampleRate(); }

double TOnlineQRSDetector::getDelay() const { return static_cast<double>(delay) / signal->getSampleRate(); }

void TOnlineQRSDetector::removeObserver(IOnlineQRSDetectorObserver* observer) {
  std::erase(observers, observer);
}

void TOnlineQRSDetector::process() {
  const int to = signal->getSampleCount() - delay;
  if (nextSample >= to) return;
  const int leads = std::min(signal->getChannelCount(), maxLeads);
  // A lead writes at most one record per accepted beat, and beats are 0.15 s apart.
  const std::size_t room = std::max(signal->getBlockSize(), to - nextSample + 1);
  buffers.resize(leads);
  std::vector<int> counts(leads);
  for (int i = 0; i < leads; ++i) {
    if (buffers[i].size() < room) buffers[i].resize(room);
    counts[i] = processChannel(i, nextSample, to, buffers[i].data());
  }
  fuseLeads(buffers, counts);
  nextSample = to;
}

void TOnlineQRSDetector::fuseLeads(const std::vector<std::vector<BeatData>>& records, const std::vector<int>& counts) {
  const int leads = static_cast<int>(counts.size());
  for (int i = 0; i < leads; ++i)
    for (int k = 0; k < counts[i]; ++k) {
      // The onsets and ends are not carried.
      BeatData copy = records[i][k];
      copy.qrsOnset = copy.qrsEnd = copy.pOnset = copy.pEnd = copy.tOnset = copy.tEnd = absent;
      leadQueues[i].push_back(copy);
    }

  if (lastBeat.valid) {
    const double last = lastBeat.getMeasure(0, TBeat::fiducialTime);
    if (last > 0) {
      const int limit = signal->timeToSample(last + 0.2);
      for (int i = 0; i < leads; ++i)
        while (!leadQueues[i].empty() && leadQueues[i].front().fiducial < limit) leadQueues[i].pop_front();
    }
  }

  const int window = static_cast<int>(0.075 * signal->getSampleRate());
  for (;;) {
    bool enough = false;
    int withRecord = 0;
    int earliest = -1;
    for (int i = 0; i < leads; ++i) {
      if (leadQueues[i].size() >= 2) enough = true;
      if (leadQueues[i].empty()) continue;
      ++withRecord;
      if (earliest < 0 || leadQueues[i].front().fiducial < leadQueues[earliest].front().fiducial) earliest = i;
    }
    if (!enough) return;
    if (signal->getChannelCount() > 4 && withRecord <= signal->getChannelCount() / 2 && waitCount < 2) {
      ++waitCount;
      return;
    }
    waitCount = 0;

    const int smallest = leadQueues[earliest].front().fiducial;
    Flags takingPart{};
    std::vector<int> fiducials;
    for (int i = 0; i < leads; ++i)
      if (!leadQueues[i].empty() && leadQueues[i].front().fiducial <= smallest + window) {
        takingPart[i] = true;
        fiducials.push_back(leadQueues[i].front().fiducial);
      }
    std::sort(fiducials.begin(), fiducials.end());
    const int fiducial = fiducials[fiducials.size() / 2];

    Records working{};
    for (int i = 0; i < leads; ++i) {
      if (takingPart[i]) working[i] = leadQueues[i].front();
      working[i].fiducial = fiducial;
    }
    buildBeat(working, takingPart);
    for (int i = 0; i < leads; ++i)
      if (takingPart[i]) leadQueues[i].pop_front();
  }
}

bool TOnlineQRSDetector::isLeadNoisy(const Vector& samples, int rate, int resolution) {
  const double* begin = samples.getData();
  const double* end = begin + samples.getSize();
  const double lo = *std::min_element(begin, end) + 2;
  const double hi = *std::max_element(begin, end) - 2;
  const double half = std::ldexp(1.0, resolution - 2);
  if (hi < half && lo > -half) return false;

  int lowRuns = 0, highRuns = 0, lowLength = 0, highLength = 0;
  int lowRun = 0, highRun = 0;
  auto closeRun = [](int& run, int& runs, int& length) {
    if (run >= 2) {
      ++runs;
      length += run;
    }
    run = 0;
  };
  for (const double* x = begin; x != end; ++x) {
    if (*x <= lo)
      ++lowRun;
    else
      closeRun(lowRun, lowRuns, lowLength);
    if (*x >= hi)
      ++highRun;
    else
      closeRun(highRun, highRuns, highLength);
  }
  closeRun(lowRun, lowRuns, lowLength);
  closeRun(highRun, highRuns, highLength);
  const int limit = 35 * rate / 100;
  return lowRuns >= 4 || highRuns >= 4 || lowLength > limit || highLength > limit;
}

bool TOnlineQRSDetector::passesLeadChecks(int c, double t) {
  const int rate = signal->getSampleRate();
  Vector second(rate);
  signal->getSamples(c, static_cast<int>((t - 0.5) * rate), rate, second.getData());
  if (isLeadNoisy(second, rate, signal->getResolution())) return false;

  Vector around(3 * rate);
  signal->getSamples(c, static_cast<int>((t - 2.0) * rate), 3 * rate, around.getData());
  const Vector smooth = vectorShift(vectorConvolve(around, amplitudeFilter()), -24);
  const double* begin = smooth.getData();
  const double* finish = begin + smooth.getSize();
  const double amplitude = *std::max_element(begin, finish) - *std::min_element(begin, finish);
  return amplitude >= (1 << signal->getResolution()) / 32;
}

void TOnlineQRSDetector::buildBeat(Records records, const Flags& takingPart) {
  if (!beatList) return;
  const int rate = signal->getSampleRate();
  const int leads = std::min(signal->getChannelCount(), maxLeads);
  const double t = static_cast<double>(records[0].fiducial) / rate;
  if (t < start || (end > 0 && t > end)) return;
  if (lastBeat.valid) {
    const double last = lastBeat.getMeasure(0, TBeat::fiducialTime);
    if (last > 0 && t <= last + 0.2) return;
  }
  if (pendingBeat.valid) {
    const double held = pendingBeat.getMeasure(0, TBeat::fiducialTime);
    if (held > 0 && t <= held + 0.15) pendingBeat.valid = false;
  }

  int checked = 0;
  for (int c = 0; c < leads; ++c) {
    if (passesLeadChecks(c, t))
      ++checked;
    else
      clearRecord(records[c]);
  }
  int showingQRS = 0;
  for (int c = 0; c < leads; ++c)
    if (records[c].qrsPolarity != 0) ++showingQRS;
  const double ratio = checked ? static_cast<double>(showingQRS) / checked : 0.0;
  if (ratio < 0.2) return;

  TBeat beat(beatCount, signal);
  std::vector<double> rrCandidates;
  auto time = [rate](int position) { return static_cast<double>(position) / rate; };
  for (int c = 0; c < leads; ++c) {
    const BeatData& r = records[c];
    beat.setMeasure(c, TBeat::fiducialTime, t);
    const int peaks[] = {r.pPeak, r.q, r.r, r.s, r.tPeak};
    for (int k = 0; k < 5; ++k)
      if (present(peaks[k])) beat.setMeasure(c, TBeat::pWaveTime + k, time(peaks[k]));
    beat.setMeasure(c, TBeat::qrsPolarity, r.qrsPolarity);
    beat.setMeasure(c, TBeat::pPolarity, r.pPolarity);
    beat.setMeasure(c, TBeat::tPolarity, r.tPolarity);
    beat.setMeasure(c, TBeat::detectionLead, takingPart[c] ? 1.0 : 0.0);

    const bool p = present(r.pPeak), q = present(r.q), rr = present(r.r), s = present(r.s), tw = present(r.tPeak);
    if (q && s)
      beat.setMeasure(c, TBeat::qrsWidth, (time(r.s) + 0.02) - (time(r.q) - 0.01));
    else if (rr && s)
      beat.setMeasure(c, TBeat::qrsWidth, (time(r.s) + 0.02) - (time(r.r) - 0.02));
    else if (q && rr)
      beat.setMeasure(c, TBeat::qrsWidth, (time(r.r) + 0.02) - (time(r.q) - 0.01));
    if (p && q) beat.setMeasure(c, TBeat::prInterval, (time(r.q) - 0.01) - (time(r.pPeak) + 0.01));
    if (q && tw)
      beat.setMeasure(c, TBeat::qtInterval, (time(r.tPeak) + 0.1) - (time(r.q) - 0.01));
    else if (rr && tw)
      beat.setMeasure(c, TBeat::qtInterval, (time(r.tPeak) + 0.1) - (time(r.r) - 0.02));

    if (lastBeat.valid) {
      const double d = rr && time(r.r) > 0 && lastBeat.hasMeasure(c, TBeat::rWaveTime)
                           ? time(r.r) - lastBeat.getMeasure(c, TBeat::rWaveTime)
                           : t - lastBeat.getMeasure(c, TBeat::fiducialTime);
      if (d > 0) rrCandidates.insert(std::upper_bound(rrCandidates.begin(), rrCandidates.end(), d), d);
    }
  }

  // Mean positions over the leads: fiducial, P, Q, R, S, T.
  auto mean = [&](int BeatData::*field) {
    long long sum = 0;
    int count = 0;
    for (int c = 0; c < leads; ++c)
      if (present(records[c].*field)) {
        sum += records[c].*field;
        ++count;
      }
    return count ? static_cast<int>(sum / count) : 0;
  };
  const int fiducialMean = mean(&BeatData::fiducial), pMean = mean(&BeatData::pPeak), qMean = mean(&BeatData::q),
            rMean = mean(&BeatData::r), sMean = mean(&BeatData::s), tMean = mean(&BeatData::tPeak);
  const double beatStart = pMean   ? time(pMean) - 0.05
                           : qMean ? time(qMean) - 0.1
                           : rMean ? time(rMean) - 0.15
                                   : time(fiducialMean) - 0.2;
  const double beatEnd = tMean   ? time(tMean) + 0.1
                         : sMean ? time(sMean) + 0.15
                         : rMean ? time(rMean) + 0.2
                                 : time(fiducialMean) + 0.25;
  beat.time = beatStart;
  beat.duration = beatEnd - beatStart;

  const double rr = rrCandidates.empty() ? 0.0 : rrCandidates[rrCandidates.size() / 2];
  beat.setGlobalValue(TBeat::rrInterval, rr);
  beat.setGlobalValue(TBeat::meanRR, rr);
  beat.setGlobalValue(TBeat::heartRate, rr != 0.0 ? 60.0 / rr : 0.0);

  if (beatCount == 0) {
    emitBeat(beat);
    lastBeat = beat;
    return;
  }

  bool keep = true;
  const double lastMean = lastBeat.getGlobalValue(TBeat::meanRR);
  if (ratio < 0.6 && rr > 0 && rr < 1.0 && lastMean > 0 && lastMean < 2.0) {
    const double dropBelow = ratio < 0.4 ? 0.6 : 0.5;
    const double holdBelow = ratio < 0.4 ? 0.85 : 0.75;
    if (rr < dropBelow * lastMean) return;
    if (rr < holdBelow * lastMean) keep = false;
  }

  if (pendingBeat.valid) {
    const double q = rr > 0 && lastMean > 0 ? rr / lastMean : 0.0;
    if (q <= 1.7 || q >= 4.0) {
      pendingBeat.valid = false;
      pendingBeat.classId = -1;
      emitBeat(pendingBeat);
    } else {
      emitBeat(pendingBeat);
      lastBeat = pendingBeat;
      beat.setGlobalValue(TBeat::rrInterval, rr - pendingBeat.getGlobalValue(TBeat::rrInterval));
    }
    pendingBeat.valid = false;
  }

  double meanRR = 0.0;
  if (beatCount < 8 || beatCount - lastAveraged > 3) {
    if (beatCount - lastAveraged > 3) rrAverager->reset();
    if (rr > 0 && rr < 2.0) {
      meanRR = rrAverager->add(rr);
      lastAveraged = beatCount;
    }
  } else {
    meanRR = rrAverager->lastMean();
    if (keep && (meanRR == 0 || (rr > 0 && rr < 2.0 && 0.7 * meanRR < rr && rr < 1.4 * meanRR))) {
      meanRR = rrAverager->add(rr);
      lastAveraged = beatCount;
    }
  }
  beat.setGlobalValue(TBeat::meanRR, meanRR);
  const bool rateKnown = getProcessedTime() > 5.0 && rrAverager->positiveCount() >= 4 && meanRR > 0;
  beat.setGlobalValue(TBeat::heartRate, rateKnown ? 60.0 / meanRR : 0.0);

  if (keep) {
    emitBeat(beat);
    lastBeat = beat;
  } else {
    pendingBeat = beat;
    pendingBeat.valid = true;
  }
}

void TOnlineQRSDetector::emitBeat(TBeat& beat) {
  beat.id = beatCount++;
  beatList->addBeat(beat);
  for (auto* observer : observers) observer->beatDetected(this, &beat);
}
