#pragma once
// ST level and slope of averaged beats as the exercise-ECG guidelines measure them (Gibbons
// et al., ACC/AHA guideline update for exercise testing, Circulation 106:1883-1892, 2002;
// Fletcher et al., Circulation 128:873-934, 2013): the level at the ST point, J + 80 ms (or
// J + 60 ms), less the PQ junction, the isoelectric point just before the QRS onset; the
// slope from J to the ST point. The QRS onset and the J point are those of the whole heart:
// each is the median over the leads of the lead's own QRS onset and end, as
// TRestingDelineator finds them, so that every lead is measured at the same instants and one
// lead whose QRS ends early (its last forces perpendicular to it) or that is delineated
// wrongly does not move them. The PQ junction lies 12 ms before the QRS onset, clear of its
// first slope; each point's value is the mean of the samples within 4 ms of it.
#include <optional>
#include <span>
#include <vector>

class ConfigReader;

class AveragedBeatST {
 public:
  // Sample indices into the averaged beats.
  struct Points {
    int pq;  // the PQ junction
    int j;   // the end of the QRS
    int st;  // the ST point
  };
  // In the beat's units and units per second; empty where not measured.
  struct Measure {
    std::optional<double> level;
    std::optional<double> slope;
  };

  // The ST point's distance from J in s: 0.06 when the setting "process/STPoint" is "60",
  // else 0.08.
  static double stAfterJ(ConfigReader& settings);

  // Whether a lead has no signal: its averaged beat spans less than 0.02 mV.
  static bool flat(const std::vector<double>& beat, double millivoltsPerUnit);

  // `beats`: the averaged beats of the leads with signal, sampled at `rate`, their alignment
  // point at `fiducial`; `rr` the RR interval in samples; `stAfterJ` in seconds. Empty when
  // fewer than half of the leads show a QRS.
  static std::optional<Points> find(const std::vector<std::vector<double>>& beats, int rate, int fiducial,
                                    int rr, double stAfterJ);

  // Level = v(ST) - v(PQ), slope = (v(ST) - v(J)) / the time from J to ST when ST comes after
  // J; nothing where a point's samples lie outside the beat.
  static Measure measure(std::span<const double> beat, const Points& points, int rate);

  // The standard error of the level of an average of `beats` (the segments it is made of,
  // aligned as averaged): the spread of their own levels over the square root of their
  // number. Empty with fewer than two levels.
  static std::optional<double> levelError(const std::vector<std::span<const double>>& beats,
                                          const Points& points, int rate);
};
