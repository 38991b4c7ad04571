#pragma once
// The twelve cursors over an averaged beat's 0.8 s window and the thirteen interval and
// amplitude measures computed from their positions and the window's samples.
#include <QColor>

#include <array>
#include <string>
#include <vector>

struct AverageCursor {
  bool visible = true;
  double position = 0;  // seconds from the start of the window
  QColor colour;
  std::string label;
};

struct AverageMeasure {
  const char* name;  // message id
  double value = 0;
  const char* units;  // message id
};

class AverageBeatMeasures {
 public:
  static constexpr double windowSeconds = 0.8;
  enum Cursor { Pi, Pf, P, QRSi, QRSf, R, Ti, Tf, T, ISO, J, ST, cursorCount };
  enum Measure {
    durP,
    segPR,
    intPR,
    intQRS,
    segST,
    levelST,
    slopeST,
    durT,
    intST,
    intQT,
    ampP,
    ampR,
    ampT,
    measureCount
  };
  using Cursors = std::array<AverageCursor, cursorCount>;
  using Measures = std::array<AverageMeasure, measureCount>;

  static Cursors initialCursors();
  // Names and units, values 0.
  static Measures initialMeasures();

  // "ST = J + %i": the whole milliseconds from J to ST, truncated.
  static std::string stLabel(const Cursors& cursors);

  // The window's sample index of a position: rate x position + 0.5 truncated, held within
  // the window's samples.
  static int sampleIndex(double position, int sampleRate, int windowSamples);

  // Fills the values from the cursors and the window's raw samples; `perUnit` is the
  // millimetres per raw unit (mV per unit x 10).
  static void compute(const Cursors& cursors, const std::vector<double>& window, int sampleRate,
                      double perUnit, Measures& measures);
};
