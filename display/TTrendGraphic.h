#pragma once
// Trend chart: one trend against clock time, as a line or as bars from the zero line,
// with shaded axes whose grid steps follow the picture's size and a marker with the
// selected point's readout. The host sets window, range and format, then updateGraphic.
#include <limits>

#include "ITrendValues.h"
#include "TrendPanel.h"

class TTrendGraphic : public TrendPanel {
 public:
  using ITrendValues = ::ITrendValues;
  enum TGraphStyle : unsigned char { gsLine = 0, gsBar = 1 };

  explicit TTrendGraphic(QWidget* parent = nullptr);

  // Borrowed; null detaches. Redraws.
  void setValues(ITrendValues* values);
  void setStyle(TGraphStyle style);
  // Lines join no two points farther apart than this (days); no limit by default.
  void setLongestJoin(double days);
  TGraphStyle style() const { return style_; }
  // The point at or before the time; nothing without points or when the time is the
  // selected one. Redraws and raises OnSelectTime.
  void setSelectedTime(double time) override;
  double selectedValue() const { return selectedValue_; }
  // Fits the value range to the data with the value scale interval as margin; no redraw.
  void normalize();
  double startTime();
  double endTime();

  void render(QPainter& painter, const QRect& area) override;

 private:
  ITrendValues* values_ = nullptr;
  TGraphStyle style_ = gsLine;
  double longestJoin_ = std::numeric_limits<double>::infinity();
  double selectedValue_ = 0.0;
};
