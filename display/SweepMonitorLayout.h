#pragma once
// What the sweep monitor shows, without a widget: the current page of the signal (pages
// lie at whole multiples of the view duration from the first sample), the previous page
// right of the sweep column, one strip per visible channel, and each trace as one span of
// rows per pixel column. The spans are kept from one refresh to the next, so that a
// refresh after new samples tells which columns changed.
#include <array>
#include <climits>
#include <vector>

#include "EcgPaper.h"

class TSignal;

struct SweepMonitorSettings {
  int width = 40;
  int height = 40;
  double viewTime = 10.0;  // clamped to 1..60 s
  double widthUnit = 1.0;
  double heightUnit = 1.0;
  double verticalOffset = 0.0;  // millimetres, positive downwards
  bool cubic = false;           // expanded drawing: one interpolated point per column
  bool sampleMarks = false;
  std::array<bool, 16> visible{true, true, true, true, true, true, true, true,
                               true, true, true, true, true, true, true, true};

  bool operator==(const SweepMonitorSettings&) const = default;
};

class SweepMonitorLayout {
 public:
  // Expanded: fewer samples per page than columns, joined sample to sample; compressed:
  // the minimum-to-maximum envelope of each column.
  enum class Mode { none, expanded, compressed };

  // Rows covered in one column; empty when top > bottom.
  struct Span {
    int top = INT_MAX;
    int bottom = INT_MIN;
    bool empty() const { return top > bottom; }
    bool operator==(const Span&) const = default;
  };

  struct Strip {
    int channel = 0;
    int baseline = 0;
    std::vector<Span> columns;  // one per pixel column
    std::vector<int> markRows;  // one per sample of the page, with sample marks
  };

  struct ColumnRange {
    int first = 0;
    int last = -1;
    bool empty() const { return last < first; }
  };

  void setSettings(const SweepMonitorSettings& settings);
  const EcgPaper& paper() const { return paper_; }

  // Brings the picture up to the signal's newest sample and returns the runs of columns
  // whose pixels changed, left to right: every column after a change of settings or
  // signal, none without a signal (the picture then stays as it was).
  std::vector<ColumnRange> refresh(TSignal* signal);

  Mode mode() const { return mode_; }
  int samplesPerView() const { return samplesPerView_; }
  int pageStart() const { return pageStart_; }
  // The column of the newest sample; may lie outside the picture.
  int sweepX() const { return sweepX_; }
  int stripHeight() const { return stripHeight_; }
  // Sample marks are drawn in the expanded drawing when a sample step spans 4 px or more.
  bool showsSampleMarks() const;
  // The column of sample pageStart + k in the expanded drawing.
  int sampleX(int k) const { return static_cast<int>(k * pixelsPerSample_); }
  const std::vector<Strip>& strips() const { return strips_; }
  // The row of the top of the lead name of visible strip k.
  int nameRow(int k) const;
  // The row of an integer sample on a strip's baseline.
  int rowOf(int baseline, int value) const;

 private:
  void layStrips(TSignal& signal);
  void traceExpanded(TSignal& signal, Strip& strip) const;
  void traceCubic(TSignal& signal, Strip& strip);
  void traceCompressed(TSignal& signal, Strip& strip);
  // The columns that differ from the last refresh.
  std::vector<ColumnRange> compare(int oldSweepX) const;

  SweepMonitorSettings settings_;
  EcgPaper paper_;
  bool stale_ = true;  // the next refresh reports every column
  Mode mode_ = Mode::none;
  int samplesPerView_ = 0;
  int pageStart_ = 0;
  int newest_ = -1;
  int sweepX_ = -1;
  int stripHeight_ = 0;
  double pixelsPerSample_ = 0.0;
  long long scale256_ = 0;
  int resolution_ = 0;
  const TSignal* signal_ = nullptr;
  std::vector<Strip> strips_;
  std::vector<Strip> previous_;       // the strips of the last refresh
  std::vector<int> minima_, maxima_;  // envelope of one channel, reused
  std::vector<double> values_;        // interpolated points of one channel, reused
};
