#pragma once
// Minimum/maximum trend chart: each point a vertical stroke between its two values with a
// small circle at each end (blood pressure: systolic and diastolic), against clock time.
// The value grid steps by multiples of the value scale interval that the host sets.
#include "IMinMaxTrendValues.h"
#include "TrendPanel.h"

class TMinMaxTrendGraphic : public TrendPanel {
 public:
  using IMinMaxTrendValues = ::IMinMaxTrendValues;
  // gsLine draws nothing: the picture stays as it was.
  enum TGraphStyle : unsigned char { gsPoint = 0, gsLine = 1 };

  explicit TMinMaxTrendGraphic(QWidget* parent = nullptr);

  void setValues(IMinMaxTrendValues* values);
  void setStyle(TGraphStyle style);
  TGraphStyle style() const { return style_; }
  void setSelectedTime(double time) override;
  double selectedLowValue() const { return selectedLow_; }
  double selectedHighValue() const { return selectedHigh_; }
  // The range from the lowest to the highest of both values, with the value scale interval
  // as margin; no redraw.
  void normalize();
  double startTime();
  double endTime();

  void render(QPainter& painter, const QRect& area) override;

 protected:
  void draw() override;

 private:
  IMinMaxTrendValues* values_ = nullptr;
  TGraphStyle style_ = gsPoint;
  double selectedLow_ = 0.0;
  double selectedHigh_ = 0.0;
};
