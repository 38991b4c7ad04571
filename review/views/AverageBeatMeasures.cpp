/*
 * Supplies the starting cursors and measures of an averaged beat and computes the measures from
 * the cursor positions. Durations are plain differences of positions in seconds, while levels,
 * amplitudes and the slope read the window's samples at the cursors through sampleIndex. Both
 * arrays are indexed by the class's enums, so compute can fill the values in place and leave names
 * and units alone.
 */
#include "AverageBeatMeasures.h"

#include <algorithm>
#include <cmath>

#include "Translation.h"

using i18n::N_;

AverageBeatMeasures::Cursors AverageBeatMeasures::initialCursors() {
  const QColor blue(0, 0, 255), navy(0, 0, 128), lime(0, 255, 0), green(0, 128, 0), red(255, 0, 0),
      maroon(128, 0, 0), olive(128, 128, 0);
  // The rows must follow the order of enum Cursor; a row out of place would give its position,
  // colour and label to another cursor.
  return {{{true, 0.10, blue, "Pi"},
           {true, 0.20, blue, "Pf"},
           {true, 0.15, navy, "P"},
           {true, 0.25, lime, "QRSi"},
           {true, 0.35, lime, "QRSf"},
           {true, 0.30, green, "R"},
           {true, 0.40, red, "Ti"},
           {true, 0.50, red, "Tf"},
           {true, 0.45, maroon, "T"},
           {true, 0.22, olive, "ISO"},
           {true, 0.36, olive, "J"},
           {true, 0.44, olive, "ST = J + 80"}}};
}

AverageBeatMeasures::Measures AverageBeatMeasures::initialMeasures() {
  const char* seconds = N_("seg.");
  const char* millimetres = N_("mm.");
  // These rows follow enum Measure in the same way, since compute writes each value by its enum
  // index.
  return {{{N_("Dur. P"), 0, seconds},
           {N_("Seg. PR"), 0, seconds},
           {N_("Int. PR"), 0, seconds},
           {N_("Int. QRS"), 0, seconds},
           {N_("Seg. ST"), 0, seconds},
           {N_("Nivel ST"), 0, millimetres},
           {N_("Pend. ST"), 0, N_("mm/seg.")},
           {N_("Dur. T"), 0, seconds},
           {N_("Int. ST"), 0, seconds},
           {N_("Int. QT"), 0, seconds},
           {N_("Amp. P"), 0, millimetres},
           {N_("Amp. R"), 0, millimetres},
           {N_("Amp. T"), 0, millimetres}}};
}

std::string AverageBeatMeasures::stLabel(const Cursors& cursors) {
  // Whole microseconds first: positions a whole number of samples apart, such as 0.444 and
  // 0.364 s, differ by 0.0799999... in binary.
  const long microseconds = std::lround((cursors[ST].position - cursors[J].position) * 1e6);
  const long milliseconds = microseconds / 1000;
  return "ST = J + " + std::to_string(milliseconds);
}

// At 250 Hz, 0.1 s gives index 25, and 0.8 s gives 200, which a window of 200 samples holds to
// 199. The inner max keeps the clamp's bounds in order for an empty window, where the result is 0
// and must not be used to read a sample.
int AverageBeatMeasures::sampleIndex(double position, int sampleRate, int windowSamples) {
  return std::clamp(static_cast<int>(sampleRate * position + 0.5), 0, std::max(windowSamples - 1, 0));
}

void AverageBeatMeasures::compute(const Cursors& cursors, const std::vector<double>& window, int sampleRate,
                                  double perUnit, Measures& measures) {
  const auto at = [&](Cursor c) { return cursors[c].position; };
  const int n = static_cast<int>(window.size());
  const auto index = [&](Cursor c) { return sampleIndex(at(c), sampleRate, n); };
  // An empty window reads as 0, so levels and amplitudes become 0 while durations are still
  // computed.
  const auto v = [&](Cursor c) { return n > 0 ? window[index(c)] : 0.0; };
  // Amplitudes subtract the truncated mean of the two bounding cursors from the truncated peak.
  const auto amplitude = [&](Cursor peak, Cursor first, Cursor last) {
    // A peak of 120.7 between bounds of 10 and 13 gives 120 - 11 = 109 raw units.
    return perUnit * (std::trunc(v(peak)) - std::trunc((v(first) + v(last)) / 2));
  };
  measures[durP].value = at(Pf) - at(Pi);
  measures[segPR].value = at(QRSi) - at(Pf);
  measures[intPR].value = at(QRSi) - at(Pi);
  measures[intQRS].value = at(QRSf) - at(QRSi);
  measures[segST].value = at(Ti) - at(QRSf);
  measures[levelST].value = (v(ST) - v(ISO)) * perUnit;
  // Counted in samples, so the slope's time matches the samples read: at 500 Hz, J at 0.36 s and
  // ST at 0.44 s are 40 samples apart, and a rise of 0.4 mm gives 5 mm/s. ST on or before J's
  // sample gives 0.
  const int span = index(ST) - index(J);
  measures[slopeST].value =
      span > 0 ? (v(ST) - v(J)) * perUnit / (static_cast<double>(span) / sampleRate) : 0.0;
  measures[durT].value = at(Tf) - at(Ti);
  measures[intST].value = at(Tf) - at(QRSf);
  measures[intQT].value = at(Tf) - at(QRSi);
  measures[ampP].value = amplitude(P, Pi, Pf);
  measures[ampR].value = amplitude(R, QRSi, QRSf);
  measures[ampT].value = amplitude(T, Ti, Tf);
}
