// TOnlineQRSDetector: the fused beat's wave times, intervals, extent and RR, read from the
// leads' records.
#include <algorithm>
#include <vector>

#include "TOnlineQRSDetector.h"
#include "TSignal.h"

namespace {

bool present(int position) {
  return position > TOnlineQRSDetector::absent;
}

// From the peaks of a lead's record to the boundaries it lacks, in s.
constexpr double qToQrsOnset = 0.01, rToQrsOnset = 0.02;
constexpr double sToQrsEnd = 0.02, rToQrsEnd = 0.02;
constexpr double pPeakToEnd = 0.01;
constexpr double tPeakToEnd = 0.1;
// Margins of a beat's extent before its earliest and after its latest wave, in s.
constexpr double beforeP = 0.05, beforeQ = 0.1, beforeR = 0.15, beforeFiducial = 0.2;
constexpr double afterT = 0.1, afterS = 0.15, afterR = 0.2, afterFiducial = 0.25;

}  // namespace

void TOnlineQRSDetector::setLeadMeasures(TBeat& beat, const Records& records, const Flags& takingPart,
                                         double t) const {
  const int rate = signal->getSampleRate();
  auto time = [rate](int position) { return static_cast<double>(position) / rate; };
  for (int c = 0; c < std::min(signal->getChannelCount(), maxLeads); ++c) {
    const BeatData& r = records[c];
    beat.setMeasure(c, TBeat::fiducialTime, t);
    const int peaks[] = {r.pPeak, r.q, r.r, r.s, r.tPeak};
    for (int k = 0; k < 5; ++k)
      if (present(peaks[k])) beat.setMeasure(c, TBeat::pWaveTime + k, time(peaks[k]));
    beat.setMeasure(c, TBeat::qrsPolarity, r.qrsPolarity);
    beat.setMeasure(c, TBeat::pPolarity, r.pPolarity);
    beat.setMeasure(c, TBeat::tPolarity, r.tPolarity);
    beat.setMeasure(c, TBeat::detectionLead, takingPart[c] ? 1.0 : 0.0);

    // The record holds peaks only: the QRS onset is placed before the Q (else the R),
    // its end after the S (else the R), the P and T ends after their peaks.
    const bool p = present(r.pPeak), q = present(r.q), rr = present(r.r), s = present(r.s),
               tw = present(r.tPeak);
    const double qrsOnset = q ? time(r.q) - qToQrsOnset : time(r.r) - rToQrsOnset;
    const double qrsEnd = s ? time(r.s) + sToQrsEnd : time(r.r) + rToQrsEnd;
    if (q + rr + s >= 2) beat.setMeasure(c, TBeat::qrsWidth, qrsEnd - qrsOnset);
    if (p && q) beat.setMeasure(c, TBeat::prInterval, qrsOnset - (time(r.pPeak) + pPeakToEnd));
    if ((q || rr) && tw) beat.setMeasure(c, TBeat::qtInterval, (time(r.tPeak) + tPeakToEnd) - qrsOnset);
  }
}

double TOnlineQRSDetector::medianLeadRR(const Records& records, double t) const {
  if (!lastBeat.valid) return 0.0;
  // Each lead's RR from R to R where both beats have one, else from fiducial to fiducial.
  const int rate = signal->getSampleRate();
  std::vector<double> candidates;
  for (int c = 0; c < std::min(signal->getChannelCount(), maxLeads); ++c) {
    const double r = static_cast<double>(records[c].r) / rate;
    const double d = present(records[c].r) && r > 0 && lastBeat.hasMeasure(c, TBeat::rWaveTime)
                         ? r - lastBeat.getMeasure(c, TBeat::rWaveTime)
                         : t - lastBeat.getMeasure(c, TBeat::fiducialTime);
    if (d > 0) candidates.insert(std::upper_bound(candidates.begin(), candidates.end(), d), d);
  }
  return candidates.empty() ? 0.0 : candidates[candidates.size() / 2];
}

void TOnlineQRSDetector::setExtent(TBeat& beat, const Records& records) const {
  const int rate = signal->getSampleRate();
  const int leads = std::min(signal->getChannelCount(), maxLeads);
  auto time = [rate](int position) { return static_cast<double>(position) / rate; };
  // Mean position of a wave over the leads that have it; 0 when none has.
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
  const int fiducialMean = mean(&BeatData::fiducial), pMean = mean(&BeatData::pPeak),
            qMean = mean(&BeatData::q), rMean = mean(&BeatData::r), sMean = mean(&BeatData::s),
            tMean = mean(&BeatData::tPeak);
  // From a margin before the earliest wave found to a margin after the latest.
  const double beatStart = pMean   ? time(pMean) - beforeP
                           : qMean ? time(qMean) - beforeQ
                           : rMean ? time(rMean) - beforeR
                                   : time(fiducialMean) - beforeFiducial;
  const double beatEnd = tMean   ? time(tMean) + afterT
                         : sMean ? time(sMean) + afterS
                         : rMean ? time(rMean) + afterR
                                 : time(fiducialMean) + afterFiducial;
  beat.time = beatStart;
  beat.duration = beatEnd - beatStart;
}
