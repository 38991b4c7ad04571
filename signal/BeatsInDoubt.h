#pragma once
// Which detections in doubt between two beats are heartbeats, once their number is known.
// Every choice leaves a chain of RRs from the last beat to the next; each RR is as likely as
// the last kept RRs make it (a kernel density: a Gaussian about each of them, 10 % of it wide,
// with a small floor for a rhythm that changes), and each candidate taken adds its rank
// (strength x likeness, see TOnlineQRSDetector) to the log-likelihood, 0.1 of rank weighing as
// a factor of about 25 in the RRs' likelihood. The likeliest chain is kept: the steeper and
// likelier QRS, and of two nearly as likely, the one the rhythm places; in bigeminy the short
// coupling interval counts as ordinary as the pause after it.
#include <cstddef>
#include <vector>

namespace BeatsInDoubt {

// Width of the Gaussian about each recent RR, as a share of it: how far an RR may stray and
// still be the rhythm's.
inline constexpr double relativeWidth = 0.1;

// The likelihood density of an RR of `rr` s after the RRs `recent`.
double rrLikelihood(double rr, const std::vector<double>& recent);
// An RR within one Gaussian width of one of the RRs `recent`: one the rhythm has had.
bool isUsual(double rr, const std::vector<double>& recent);

// Of the candidates at `times` (s, increasing, between the beats at `last` and `next`) with
// their `ranks`, the `count` that make the likeliest chain, no two beats of it less than `apart`
// s apart (one QRS, or a beat within another's QT), or as many as can be; true for those chosen.
// A candidate ranked -infinity is never chosen.
std::vector<bool> choose(double last, double next, const std::vector<double>& times,
                         const std::vector<double>& ranks, const std::vector<double>& recent,
                         std::size_t count, double apart);

}  // namespace BeatsInDoubt
