/*
 * Turns a series of beat times into the moments between beats at which the signal is as steep as a
 * QRS. Each addBeat call scans the stretch since the previous beat against slopes learned from
 * earlier beats, then adds this beat's own steepest slope to that memory and stores its time for
 * the next call. A beat after a gap skips the scan but its slope is still learned.
 */
#include "SteepNoise.h"

#include <algorithm>
#include <cmath>

#include "LeadQuality.h"
#include "Median.h"
#include "TSignal.h"

SteepNoise::Between SteepNoise::addBeat(TSignal& signal, double time, bool afterGap) {
  const int leads = signal.getChannelCount();
  qrsSlopes.resize(static_cast<std::size_t>(leads));
  const int slopeReach = LeadQuality::slopeReach;
  const int at = signal.timeToSample(time);
  const int qrsHalf = static_cast<int>(LeadQuality::qrsHalfWidth * signal.getSampleRate());
  const bool scan = last && !afterGap;
  // From the beat before (or this beat's QRS) to the end of this beat's QRS, the slope's reach
  // on either side, within the signal.
  const int first =
      std::max(slopeReach, scan ? signal.timeToSample(std::max(*last, time - reach)) : at - qrsHalf);
  const int end = std::min(at + qrsHalf + 1, signal.getSampleCount() - slopeReach);
  Between between;
  bool judged = false;
  if (end > first) {
    // Without a scan, from equals end, which leaves the search loop empty while the QRS is still
    // measured. Beats less than 0.3 s apart leave nothing between the two margins either.
    const int from = scan ? signal.timeToSample(*last + away) : end;
    const int to = signal.timeToSample(time - away);
    const int apartSamples = signal.timeToSample(apart);
    // The slopeReach extra samples on each side let slopeAt look around the first and last n.
    samples.resize(static_cast<std::size_t>(end - first + 2 * slopeReach));
    for (int c = 0; c < leads; ++c) {
      signal.getSamples(c, first - slopeReach, static_cast<int>(samples.size()), samples.data());
      const auto slope = [&](int n) {
        return std::fabs(LeadQuality::slopeAt(samples.data() + slopeReach + n - first));
      };
      std::deque<double>& learnt = qrsSlopes[static_cast<std::size_t>(c)];
      const double usual = learnt.size() < LeadQuality::leastBeats
                               ? 0.0
                               : upperMedian(std::vector<double>(learnt.begin(), learnt.end()));
      if (usual > 0) {
        // Each place at its steepest sample.
        std::vector<double> places;
        int lastSteep = 0;
        double steepest = 0.0;
        slopes.clear();
        for (int n = std::max(from, first); n < std::min(to, end); ++n) {
          const double value = slope(n);
          slopes.push_back(value);
          if (value < steep * usual) continue;
          // The gap runs from the last steep sample, not from the place's peak: steep samples at
          // 1.0, 1.2 and 1.4 s make one place, though the outer two are 0.4 s apart.
          if (places.empty() || n - lastSteep > apartSamples) {
            places.push_back(signal.sampleToTime(n));
            steepest = value;
          } else if (value > steepest) {
            places.back() = signal.sampleToTime(n);
            steepest = value;
          }
          lastSteep = n;
        }
        // judged marks that a lead has already given its places; without it, the empty list that
        // between starts with would count as the fewest. On a tie the earlier lead's places stay.
        if (!judged || places.size() < between.places.size()) between.places = std::move(places);
        judged = true;
        if (!slopes.empty())
          between.quiet = between.quiet || LeadQuality::noiseOf(slopes) < LeadQuality::quietBelow * usual;
      }
      double qrs = 0.0;
      for (int n = std::max(first, at - qrsHalf); n < end; ++n) qrs = std::max(qrs, slope(n));
      learnt.push_back(qrs);
      if (learnt.size() > LeadQuality::learnedBeats) learnt.pop_front();
    }
  }
  last = time;
  return between;
}
