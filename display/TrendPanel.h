#pragma once
// The part the trend chart and the minimum/maximum chart share: a panel with a title strip
// over a paint box whose picture is drawn into an off-screen image and copied on paint,
// the time window and value range, the number format, the axis drag, the keypad zoom, the
// click selection and the events. The derived chart draws the picture through render().
#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

#include "ClockTime.h"
#include "TrendScale.h"

class QPainter;

class TrendPanel : public QWidget {
 public:
  enum TGraphInteraction : unsigned char { giScroll = 0, giZoom = 1 };

  void setInteraction(TGraphInteraction interaction) { interaction_ = interaction; }
  // These store only; the host calls updateGraphic.
  void setTimeLimits(double start, double end);
  void setValueLimits(double minimum, double maximum);
  void setScaleInterval(double time, double value);
  void setNumberFormat(const std::string& format) { numberFormat_ = format; }
  void setColor(const QColor& color);
  void setTitle(const QString& title);
  void clear() {}
  // Draws the picture into the off-screen image and shows it.
  void updateGraphic();

  const TrendWindow& window() const { return window_; }
  double timeScaleInterval() const { return timeScaleInterval_; }
  double valueScaleInterval() const { return valueScaleInterval_; }
  const std::string& numberFormat() const { return numberFormat_; }
  // A value in the number format with the workstation's decimal and group separators.
  QString valueText(double value) const;
  QColor color() const { return color_; }
  QString title() const { return title_; }
  double selectedTime() const { return selectedTime_; }
  // The picture as last drawn, the paint box's size.
  const QImage& bitmap() const { return bitmap_; }
  // Where the paint box lies in the panel.
  QRect paintBoxRect() const;

  // The chart picture, without the panel and title, drawn into area of any device.
  virtual void render(QPainter& painter, const QRect& area) = 0;
  // Selects the point at or before the time; the charts raise OnSelectTime.
  virtual void setSelectedTime(double time) = 0;

  std::function<void(QWidget* sender)> OnSelectTime;
  std::function<void(QWidget* sender)> OnDblClick;

 protected:
  explicit TrendPanel(QWidget* parent);

  // The scale of a picture of area's size over the current window.
  TrendScale scaleFor(const QRect& area) const;
  // The axis text: "MS Sans Serif" 8 points or a similar small sans-serif face.
  static QFont axisFont();
  void shadeBands(QPainter& painter, const TrendScale& scale) const;
  // Grid lines with their labels; the value labels in the number format.
  void drawValueGrid(QPainter& painter, const TrendScale& scale, const TrendScale::Grid& grid) const;
  void drawTimeGrid(QPainter& painter, const TrendScale& scale, const TrendScale::Grid& grid) const;
  // The selection line (XOR) and the readout on white beside it.
  void drawMarker(QPainter& painter, const TrendScale& scale, const QString& readout) const;
  // Draws into the off-screen image; the min/max chart's line style keeps the last one.
  virtual void draw();

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  TrendWindow window_;
  double timeScaleInterval_ = daysFromSeconds(10);
  double valueScaleInterval_ = 1.0;
  std::string numberFormat_ = "0.0";
  double selectedTime_ = 0.0;

 private:
  QPoint boxPosition(const QPointF& widgetPosition) const;
  // Gives the off-screen picture the paint box's size; true when it changed.
  bool fitToSize();

  QString title_;
  QColor color_ = Qt::black;
  QImage bitmap_;
  TGraphInteraction interaction_ = giScroll;
  bool dragging_ = false;
  QPoint last_;
};
