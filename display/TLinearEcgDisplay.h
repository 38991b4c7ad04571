#pragma once
// The scrolling ECG strip: a time window of a stored or growing multi-lead recording as
// one strip per shown lead on ECG paper, traces coloured by beat class, time labels,
// lead names, beat marks, a highlighted band, the selected beat's box, a scroll bar in
// tenths of a second and a caliper. The signal, beat list and classification are
// borrowed. Geometry and input rules live in TLinearEcgGeometry and TLinearEcgNavigator,
// the drawing in TLinearEcgPainter; every setter redraws the off-screen picture at once.
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <string>

#include "ColorCodeTable.h"
#include "TLinearEcgGeometry.h"
#include "TLinearEcgNavigator.h"
#include "TLinearEcgPainter.h"
#include "TLinearEcgTraces.h"

class QScrollBar;
class TBeatClassification;
class TBeatList;
class TSignal;

class TLinearEcgDisplay : public QWidget {
 public:
  using TInterpolateMode = TLinearEcgPainter::TInterpolateMode;
  static constexpr TInterpolateMode imCubic = TLinearEcgPainter::imCubic;
  static constexpr TInterpolateMode imLinear = TLinearEcgPainter::imLinear;

  explicit TLinearEcgDisplay(QWidget* parent = nullptr);
  ~TLinearEcgDisplay() override;

  void setSignal(TSignal* signal);
  void setBeatList(TBeatList* beatList);
  void setBeatClassification(TBeatClassification* classification);
  TSignal* getSignal() const { return geometry.getSignal(); }

  // Nothing when unchanged; else redraw and OnSelectBeat.
  void setSelectedBeatId(int id);
  int getSelectedBeatId() const { return navigator.getSelectedBeatId(); }
  void setStartTime(double time);
  double getStartTime() const { return geometry.startTime; }
  void setViewTime(double seconds);
  double getViewTime() const { return geometry.getViewTime(); }
  double getViewDuration() const { return geometry.getViewDuration(); }
  bool getVisibleChannel(int channel) const { return geometry.getVisibleChannel(channel); }
  // Redraws only when the flag changes.
  void setVisibleChannel(int channel, bool shown);
  int getVisibleChannelCount() const { return geometry.visibleChannelCount(); }
  void setInterpolateMode(TInterpolateMode mode);
  void setSampleMarks(bool marks);
  // 10 / (mm per mV) and 25 / (mm per s).
  void setHeightUnit(double unit);
  void setWidthUnit(double unit);
  double getWidthUnit() const { return geometry.getWidthUnit(); }
  double getVerticalOffset() const { return geometry.verticalOffset; }
  // Day value of the recording start (0: elapsed time is shown).
  void setSignalStart(double days);
  double getSignalStart() const { return scene.signalStart; }
  void setShowAnnotations(bool show);
  void setShowCalibrator(bool show);
  // -1 removes the entry; "Background", "Signal" and "Grid" (exact case) also set the
  // cached colours.
  void setColorCode(const std::string& name, long code);
  const ColorCodeTable& colorCodes() const { return colors; }
  void setHighlight(double from, double to);
  // false: the mouse draws the caliper; true: clicks and keys select beats.
  void setSelectMode(bool select) { navigator.selectMode = select; }
  bool getSelectMode() const { return navigator.selectMode; }

  // Redraws the picture (no scroll-bar update): after new samples or beats.
  void updateGraphic();
  // The picture as last drawn.
  const QImage& picture() const { return image; }
  const TLinearEcgGeometry& getGeometry() const { return geometry; }
  QScrollBar* getScrollBar() const { return scrollBar; }

  bool isCaliperActive() const { return caliperActive; }
  // The caliper's two texts for a drag from `start` to `end` (empty without a signal).
  QStringList caliperTexts(QPoint start, QPoint end) const;

  // Draws the strip into `target` of any device (screen, image, printer, PDF) with the
  // current view; the picture's size is the target's.
  void render(QPainter& painter, const QRectF& target, const TLinearEcgPainter::Options& options = {});
  using QWidget::render;

  // Every selection change (the host reads getSelectedBeatId), and double clicks.
  std::function<void(TLinearEcgDisplay* sender)> OnSelectBeat;
  std::function<void(TLinearEcgDisplay* sender)> OnDblClick;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void changed() { navigator.changed(); }
  void syncScrollBar();
  void draw();
  void drawCaliper(QPainter& painter);

  TLinearEcgGeometry geometry;
  TLinearEcgNavigator navigator{geometry};
  TLinearEcgTraces traces;
  ColorCodeTable colors;
  TLinearEcgPainter::Scene scene;
  QImage image;
  QScrollBar* scrollBar;
  bool caliperActive = false;
  QPoint caliperStart, caliperEnd;
};
