#pragma once
// Global PR, QRS duration, QT and QTc of a resting ECG over the twelve standard leads, as
// measuring electrocardiographs give them (IEC 60601-2-25), on the leads less mains hum (the
// steady sine at the grid's frequency, fitted outside the QRS complexes) and less their baseline
// as the program's baseline filter takes it out. Each detection is anchored on the peak of the
// leads' summed squared slope; one far weaker than the strong beats' is a T wave or noise taken
// for a QRS and is dropped. The QRS complexes that match the median QRS of the largest family of
// beats alike (correlation 0.9 over the twelve leads: the dominant beats, ectopic ones and other
// kinds left out) give each lead a median beat, which TRestingDelineator delineates once a pacing
// spike near the QRS (a jump in and straight back out, of one sample, one and two, or two and two
// where a narrower band spreads it, no part of a stroke as steep, in at least six leads while no
// lead runs one way through it as steeply for its size: the narrowest, and of those the largest)
// and its ringing are bridged by a straight line, the QRS onset put after it and the P before its
// end (a P that runs into it after a short AV delay ends in the line), and the T before the QRS
// that follows the dominant beats (the median distance to the next detection). A lead whose QRS
// ends before the second-latest lead's end with a wave of its own in between (5 % of its QRS
// amplitude off the straight line) ends after that wave. Each interval is the median over the
// leads (at least six) of the lead's own interval. PR is left out when no P wave precedes each QRS
// (atrial fibrillation or flutter, AV dissociation): when the beats' median P is under 3.5 times
// their scatter about it (median over the leads), or when the beats' P waves correlate with it
// below 0.6 (median), or below 0.9 (as closely as the dominant QRS complexes match) when the
// ventricular rhythm is irregularly irregular (the median difference between each RR and the one
// one to four beats before, for the group that repeats best, at least 10 % of the RR), or when the
// wave lasts under 60 ms (median over the leads: a piece of a flutter wave, not a P wave), or when
// the leads' P onsets spread over more than 0.15 s (interquartile range: longer than a P wave
// lasts, so the leads found different waves), or when the wave (at least 60 ms about its middle)
// recurs a flutter cycle earlier or later (a half, third or quarter of the RR, 0.176-0.25 s), the
// two stretches high-passed (less their moving average over 60 ms) alike over the leads as
// 2<u,v>/(|u|^2+|v|^2) of at least 0.6 where both lie clear of every QRS by 30 ms, over at least
// 60 ms; the P waves are taken on the samples as recorded through a moving average of 5 samples,
// which leaves P and fibrillation waves and takes most white noise out, each beat's P span (to a
// spike it runs into, the same in every beat) less the straight line between the levels just
// outside it. QT is left out when the leads' QTs spread over more than 0.1 s (interquartile
// range); a lead's T end less than 80 ms after its QRS end is none (a slope of the QRS). QTc is
// Bazett's QT / sqrt(RR) averaged over the dominant beats' RRs from the QRS before them (the
// detection before them beyond the ventricles' refractory period of 0.25 s).
#include <optional>
#include <vector>

class TSignal;

class TRestingIntervals {
 public:
  static constexpr int leadCount = 12;

  // Seconds; empty when not measured.
  struct Intervals {
    std::optional<double> pr, qrs, qt, qtc;
    int beats = 0;  // dominant beats measured
  };

  // The beats detected at `times` (s) on the signal's first twelve channels at 250 Hz;
  // other rates give no intervals.
  static Intervals measure(TSignal& signal, const std::vector<double>& times);
};
