#pragma once
// Whether a study's beats are those of its recording: files carry no identity beyond the
// study's number, which every workstation reuses, so a beat file is bound to a recording
// by its content. A beat found by the detector lies on a QRS complex, where the leads
// change fastest; halfway to the next beat they change slowly. Of up to 200 valid beats
// taken evenly over the file, each whose steepest change within 60 ms of its fiducial
// point is at least twice the steepest change within 60 ms of that midpoint votes for the
// recording, and each where the midpoint's is twice the beat's votes against. A stranger's
// beats fall anywhere in the rhythm and split the votes; the recording's own win nearly all.
// A vote also needs the steeper of its two windows to change by at least `leastChange`
// quantization steps per lead between two samples: a flat stretch (electrodes off) votes
// neither way. Beats without a fiducial point, or too few votes, decide nothing.
#include <filesystem>

class TBeatList;
class TSignal;

class RecordingBinding {
 public:
  static constexpr int sampledBeats = 200;
  static constexpr int leastVotes = 10;
  static constexpr double leastShare = 0.7;  // of the votes, for the recording
  static constexpr double leastChange = 2.0;

  // Refuses (StudyFileError naming the beat file and the recording) beats of study
  // `study` that do not lie on the QRS complexes of its recording.
  static void check(TSignal& signal, TBeatList& list, const std::filesystem::path& ecg,
                    const std::filesystem::path& beats, int study);
};
