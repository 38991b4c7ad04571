#pragma once
// The sweep monitor: a live multichannel ECG drawn like a bedside monitor. Each visible
// lead has a strip of its own on ECG paper; the trace is written from left to right over
// a page of the view duration, the previous page stays visible right of the sweep line at
// the newest sample, and a new page starts at the left edge. The picture is kept in an
// image: a change of settings redraws it whole, updateGraphic() after new samples
// redraws only the columns that changed (the grid comes from a cache).
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

#include "ColorCodeTable.h"
#include "SweepMonitorLayout.h"

class TSignal;

class TSignalMonitorDisplay : public QWidget {
 public:
  enum TInterpolateMode : unsigned char { imCubic = 0, imLinear = 1 };

  explicit TSignalMonitorDisplay(QWidget* parent = nullptr);

  // Borrowed; null detaches. The picture shows the page holding the newest sample.
  void setSignal(TSignal* signal);
  TSignal* getSignal() const { return signal; }
  // Only moved by the navigation keys; nothing drawn depends on it.
  void setStartTime(double seconds);
  double getStartTime() const { return startTime; }
  // Kept within 1..60 s; the view duration becomes the view time x the width unit.
  void setViewTime(double seconds);
  double getViewTime() const { return settings.viewTime; }
  double getViewDuration() const { return viewDuration; }
  bool getVisibleChannel(int channel) const;
  // Redraws only when the flag changes; channels outside 0..15 are ignored.
  void setVisibleChannel(int channel, bool visible);
  // The visible channels below the signal's channel count; 0 without a signal.
  int getVisibleChannelCount() const;
  void setInterpolateMode(TInterpolateMode mode);
  void setSampleMarks(bool marks);
  // 10 / gain in mm/mV.
  void setHeightUnit(double unit);
  // 25 / paper speed in mm/s.
  void setWidthUnit(double unit);
  double getWidthUnit() const { return settings.widthUnit; }
  // Millimetres; positive moves the traces down.
  double getVerticalOffset() const { return settings.verticalOffset; }
  // The code -1 removes the entry. "Background", "Signal" and "Grid", written exactly so,
  // also set the colours those parts are drawn in.
  void setColorCode(const std::string& name, long code);
  const ColorCodeTable& getColorCodes() const { return colorCodes; }

  // Redraws everything, the grid included.
  void changed();
  // Draws what the signal gained since the last redraw and shows it at once.
  void updateGraphic();
  // The picture, at least 40 x 40 pixels once the control has a size.
  const QImage& picture() const { return image; }
  // Draws the picture the control would show at the target's size into the target:
  // the same drawing for the screen, images, printers and PDF.
  void render(QPainter& painter, const QRectF& target) const;
  using QWidget::render;

  // A key the control received while a signal is attached, after it acted on it.
  std::function<void(TSignalMonitorDisplay* sender, int key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
  // The character of a key that gives one, signal or not.
  std::function<void(TSignalMonitorDisplay* sender, QChar character)> OnKeyPress;
  std::function<void(TSignalMonitorDisplay* sender)> OnDblClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Colors;
  Colors colors() const;
  // Draws the traces, sample marks, sweep line and lead names that touch the columns.
  static void paintTraces(QPainter& painter, const SweepMonitorLayout& layout, const Colors& colors,
                          TSignal& signal, const QFont& font, int first, int last);
  void draw(bool everything);
  void zoom(double factor);

  TSignal* signal = nullptr;
  double startTime = 0.0;
  double viewDuration = 10.0;
  long backgroundColor = 0xFFFFFF;
  long signalColor = 0x000000;
  long gridColor = 0xC0C0C0;
  ColorCodeTable colorCodes;
  SweepMonitorSettings settings;
  SweepMonitorLayout layout;
  QImage image;
  QImage gridCache;  // background and grid at the image's size; null when emptied
};
