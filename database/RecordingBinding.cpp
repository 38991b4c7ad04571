/*
 * Compares a beat list with a signal and throws when the beats do not fit it.
 * RecordingBinding::check samples the list, taking the time of a beat and of the next valid one
 * from fiducial, and has steepest measure the signal at the beat and halfway between the two. Each
 * clear difference becomes a vote, and the share of votes settles the outcome.
 */
#include "RecordingBinding.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "StudyFileError.h"
#include "TBeat.h"
#include "TBeatList.h"
#include "TSignal.h"
#include "TextFormat.h"
#include "Translation.h"

namespace {

constexpr double window = 0.06;  // s on each side

// The steepest change of the summed leads' samples within `window` of `t`.
double steepest(TSignal& signal, double t) {
  const int rate = signal.getSampleRate();
  const int first = static_cast<int>(std::lround((t - window) * rate));
  // At 500 samples per second this makes 61 samples; around t = 2 s they are 970 to 1030, centred
  // on 1000.
  const int length = static_cast<int>(std::lround(2 * window * rate)) + 1;
  // The negative result marks a window that leaves the recording; check gives such a beat no vote.
  if (first < 0 || first + length > signal.getSampleCount()) return -1.0;
  std::vector<double> lead(length), change(length - 1, 0.0);
  for (int c = 0; c < signal.getChannelCount(); ++c) {
    signal.getSamples(c, first, length, lead.data());
    for (int i = 0; i + 1 < length; ++i) change[i] += std::fabs(lead[i + 1] - lead[i]);
  }
  return *std::max_element(change.begin(), change.end());
}

bool fiducial(const TBeat& beat, double& t) {
  if (!beat.valid || !beat.hasMeasure(0, TBeat::fiducialTime)) return false;
  t = beat.getMeasure(0, TBeat::fiducialTime);
  return t > 0;
}

}  // namespace

void RecordingBinding::check(TSignal& signal, TBeatList& list, const std::filesystem::path& ecg,
                             const std::filesystem::path& beats, int study) {
  const int count = list.getCount();
  // Below 200 beats the division gives 0, and a step of 0 would never advance the loop.
  const int step = std::max(1, count / sampledBeats);
  // steepest adds up the channels, so the threshold grows with them: 24 for 12 leads.
  const double least = leastChange * signal.getChannelCount();
  int votes = 0, forRecording = 0;
  TBeat beat, next;
  for (int i = 0; i + 1 < count; i += step) {
    double t = 0, following = 0;
    if (!list.getBeat(i, beat) || !fiducial(beat, t)) continue;
    int j = i + 1;
    while (list.getBeat(j, next) && !next.valid) ++j;
    // A gap above 0.12 s puts the midpoint outside the beat's own window.
    if (j >= count || !fiducial(next, following) || following <= t + 2 * window) continue;
    const double on = steepest(signal, t), between = steepest(signal, (t + following) / 2);
    if (on < 0 || between < 0 || std::max(on, between) < least) continue;  // flat: no vote
    if (on >= 2 * between) {
      ++votes;
      ++forRecording;
    } else if (between >= 2 * on) {
      ++votes;
    }
  }
  // Of 40 votes, 28 for the recording pass; 27 throw, and the message reports 13 of 40.
  if (votes < leastVotes || forRecording >= leastShare * votes) return;
  throw StudyFileError(
      beats,
      i18n::substitute(i18n::_("Los archivos \"%s\" y \"%s\" del estudio %s no son del mismo estudio: "
                               "%s de %s latidos examinados no caen en los complejos QRS del registro."),
                       {beats.string(), ecg.string(), text::formatInt(study),
                        text::formatInt(votes - forRecording), text::formatInt(votes)}));
}
