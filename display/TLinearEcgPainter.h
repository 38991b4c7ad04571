#pragma once
// Draws the ECG strip's picture from its geometry, in layers: background, highlighted
// band, selected beat's box, paper grid, traces coloured by beat class (with the
// calibration pulse), time labels, lead names and the beat annotations. The same
// drawing serves the screen, images, printers and PDF; print mode leaves out what
// belongs to the screen (band, selection box, focus frame).
#include <QColor>

#include <optional>
#include <vector>

#include "ColorCodeTable.h"
#include "TLinearEcgGeometry.h"

class QPainter;
class TBeatClass;
class TBeatClassification;
class TBeatList;
class TLinearEcgTraces;

class TLinearEcgPainter {
 public:
  enum TInterpolateMode { imCubic = 0, imLinear = 1 };

  // What the picture shows besides the geometry; the model objects are borrowed.
  struct Scene {
    TBeatList* beatList = nullptr;
    TBeatClassification* classification = nullptr;
    const ColorCodeTable* colors = nullptr;
    QColor backgroundColor{255, 255, 255};
    QColor signalColor{0, 0, 0};
    QColor gridColor{192, 192, 192};
    int selectedBeatId = -1;
    double signalStart = 0.0;  // day value of the recording start; 0 when unknown
    double highlightStart = 0.0;
    double highlightEnd = 0.0;
    TInterpolateMode interpolateMode = imLinear;
    bool sampleMarks = false;
    bool showAnnotations = true;
    bool showCalibrator = true;
  };

  struct Options {
    bool print = false;    // no band, no selection box
    bool focused = false;  // raised frame in the selection box
  };

  // Wave points of the annotations: measure, letter and colour (0x00BBGGRR).
  struct WavePoint {
    int measure;
    char letter;
    long color;
  };
  static const WavePoint wavePoints[5];

  TLinearEcgPainter(const TLinearEcgGeometry& geometry, TLinearEcgTraces& traces, const Scene& scene)
      : g(geometry), traces(traces), scene(scene) {}

  // Draws the whole picture with its top-left corner at the painter's origin.
  void paint(QPainter& painter, const Options& options);

  // One colour per pixel column from the beats in view, or an invalid colour where the
  // trace keeps the signal colour.
  std::vector<QColor> beatColors() const;

 private:
  QColor color(const char* name, const QColor& fallback) const;
  std::optional<QColor> classColor(const TBeatClass& beatClass) const;
  // A text's colour: grey where the entry is missing or equals the background.
  QColor labelColor(const char* name) const;
  void drawHighlight(QPainter& painter);
  void drawSelection(QPainter& painter, bool focused);
  void drawTraces(QPainter& painter);
  void drawCompressed(QPainter& painter, const std::vector<QColor>& colors);
  void drawExpanded(QPainter& painter, const std::vector<QColor>& colors);
  void drawCalibration(QPainter& painter, int centre, int firstColumn);
  // A maroon line across the centre of every strip where data are missing.
  void drawGapMark(QPainter& painter, int x, Qt::PenStyle style);
  void drawTimeLabels(QPainter& painter);
  void drawNameLabels(QPainter& painter);
  void drawAnnotation(QPainter& painter);

  const TLinearEcgGeometry& g;
  TLinearEcgTraces& traces;
  const Scene& scene;
};
