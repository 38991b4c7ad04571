/*
 * Connects the strip's input and setters to one shared geometry. Setters store a value in the
 * geometry, the navigator or the scene, and most then call changed(), while keys, wheel and scroll
 * bar go straight to the navigator. Its onChanged callback syncs the scroll bar and redraws the
 * off-screen picture, which paintEvent copies to the screen. The caliper is laid over that copy,
 * so dragging it never redraws the traces.
 */
#include "TLinearEcgDisplay.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <cmath>

#include "ColorCode.h"
#include "TSignal.h"

TLinearEcgDisplay::TLinearEcgDisplay(QWidget* parent)
    : QWidget(parent),
      colors({{"Signal", 0},
              {"Background", 16777215},
              {"Grid", 12632256},
              {"BackSelect", 13684944},
              {"SignalSelect", 15790320},
              {"TimeLabel", 8421504},
              {"NameLabel", 8421504},
              {"Highlight", 15790304},
              {"Normal", 0},
              {"Ventricular", 255},
              {"Supra ventricular", 8421504},
              {"Indeterminado", 0}}),
      scrollBar(new QScrollBar(Qt::Horizontal, this)) {
  // The scene keeps the address of this widget's table, so copies of the scene made in render()
  // read the same colours.
  scene.colors = &colors;
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer erases the background before paintEvent, which avoids flicker and leaves the
  // pixels to the picture.
  setAttribute(Qt::WA_OpaquePaintEvent);
  scrollBar->setRange(0, 0);
  // Clicking the bar leaves the keyboard focus on the strip, so the arrow keys keep reaching
  // keyPressEvent.
  scrollBar->setFocusPolicy(Qt::NoFocus);
  connect(scrollBar, &QScrollBar::valueChanged, this,
          [this](int position) { navigator.scrollBarMoved(position); });
  navigator.onChanged = [this] {
    syncScrollBar();
    updateGraphic();
  };
  // The handler is tested at each call, so a host may set or clear it at any time after
  // construction.
  navigator.onSelectBeat = [this] {
    if (OnSelectBeat) OnSelectBeat(this);
  };
}

TLinearEcgDisplay::~TLinearEcgDisplay() = default;

void TLinearEcgDisplay::setSignal(TSignal* signal) {
  navigator.attachSignal(signal);
}

void TLinearEcgDisplay::setBeatList(TBeatList* beatList) {
  navigator.setBeatList(beatList);
  scene.beatList = beatList;
  changed();
}

void TLinearEcgDisplay::setBeatClassification(TBeatClassification* classification) {
  scene.classification = classification;
  changed();
}

void TLinearEcgDisplay::setSelectedBeatId(int id) {
  navigator.setSelectedBeatId(id);
}

void TLinearEcgDisplay::setStartTime(double time) {
  navigator.setStartTime(time);
}

void TLinearEcgDisplay::setViewTime(double seconds) {
  geometry.setViewTime(seconds);
  changed();
}

void TLinearEcgDisplay::setVisibleChannel(int channel, bool shown) {
  if (geometry.getVisibleChannel(channel) == shown) return;
  geometry.setVisibleChannel(channel, shown);
  changed();
}

void TLinearEcgDisplay::setInterpolateMode(TInterpolateMode mode) {
  scene.interpolateMode = mode;
  changed();
}

void TLinearEcgDisplay::setSampleMarks(bool marks) {
  scene.sampleMarks = marks;
  changed();
}

void TLinearEcgDisplay::setHeightUnit(double unit) {
  geometry.heightUnit = unit;
  changed();
}

void TLinearEcgDisplay::setWidthUnit(double unit) {
  geometry.setWidthUnit(unit);
  changed();
}

void TLinearEcgDisplay::setSignalStart(double days) {
  scene.signalStart = days;
  changed();
}

void TLinearEcgDisplay::setShowAnnotations(bool show) {
  scene.showAnnotations = show;
  changed();
}

void TLinearEcgDisplay::setShowCalibrator(bool show) {
  scene.showCalibrator = show;
  changed();
}

void TLinearEcgDisplay::setColorCode(const std::string& name, long code) {
  colors.set(name, code);
  if (name == "Background") scene.backgroundColor = colorFromCode(code);
  if (name == "Signal") scene.signalColor = colorFromCode(code);
  if (name == "Grid") scene.gridColor = colorFromCode(code);
  changed();
}

void TLinearEcgDisplay::setHighlight(double from, double to) {
  scene.highlightStart = from;
  scene.highlightEnd = to;
  changed();
}

void TLinearEcgDisplay::syncScrollBar() {
  // Without the blocker, setRange() and setValue() could emit valueChanged and send the
  // navigator's own position back to it as a user's scroll. The range must come before the value
  // because the bar clamps: with the initial range 0 to 0, a position of 50 would become 0.
  const QSignalBlocker blocker(scrollBar);
  const TLinearEcgNavigator::ScrollBar& bar = navigator.scrollBar();
  scrollBar->setRange(0, bar.range.maximum);
  scrollBar->setSingleStep(bar.range.smallChange);
  scrollBar->setPageStep(bar.range.largeChange);
  scrollBar->setValue(bar.position);
}

void TLinearEcgDisplay::draw() {
  // The buffer is reused until the size changes. Nothing here clears it, so the painter starts on
  // the previous picture, or on undefined pixels after a resize.
  if (image.size() != QSize(geometry.width(), geometry.height()))
    image = QImage(geometry.width(), geometry.height(), QImage::Format_RGB32);
  // The navigator owns the selection; the scene's copy is refreshed just before each drawing.
  scene.selectedBeatId = navigator.getSelectedBeatId();
  QPainter painter(&image);
  painter.setFont(font());
  TLinearEcgPainter(geometry, traces, scene).paint(painter, {false, hasFocus()});
}

void TLinearEcgDisplay::updateGraphic() {
  // The picture is current as soon as this returns, while update() only queues the repaint of the
  // screen.
  draw();
  update();
}

// Works on copies of the geometry and scene and on its own traces, so that a target of another
// size leaves the on-screen picture's state alone. The clip is set after the translation, so its
// (0, 0) is the target's top left corner.
void TLinearEcgDisplay::render(QPainter& painter, const QRectF& target,
                               const TLinearEcgPainter::Options& options) {
  TLinearEcgGeometry view = geometry;
  view.setPictureSize(static_cast<int>(std::lround(target.width())),
                      static_cast<int>(std::lround(target.height())));
  TLinearEcgTraces viewTraces;
  TLinearEcgPainter::Scene viewScene = scene;
  viewScene.selectedBeatId = navigator.getSelectedBeatId();
  painter.save();
  painter.translate(target.topLeft());
  painter.setClipRect(0, 0, view.width(), view.height());
  TLinearEcgPainter(view, viewTraces, viewScene).paint(painter, options);
  painter.restore();
}

void TLinearEcgDisplay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  geometry.setControlSize(width(), height());
  // In a control lower than the minimum, the bar keeps its place at the bottom of the minimum
  // height and the widget's edge cuts it off.
  const int h = std::max(height(), TLinearEcgGeometry::minimumControlSize);
  scrollBar->setGeometry(0, h - TLinearEcgGeometry::scrollBarHeight, width(),
                         TLinearEcgGeometry::scrollBarHeight);
  updateGraphic();
}

void TLinearEcgDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image);
  if (caliperActive) drawCaliper(painter);
}

QStringList TLinearEcgDisplay::caliperTexts(QPoint start, QPoint end) const {
  // With an empty list drawCaliper still draws the line and an empty box.
  if (!geometry.getSignal() || geometry.getViewDuration() == 0.0) return {};
  const QLocale locale;
  return {locale.toString(std::lround(geometry.caliperMilliseconds(end.x() - start.x()))) +
              QStringLiteral(" ms."),
          locale.toString(geometry.caliperMillivolts(end.y() - start.y()), 'f', 2) + QStringLiteral(" mV.")};
}

void TLinearEcgDisplay::drawCaliper(QPainter& painter) {
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Qt::white);
  painter.drawLine(caliperStart, caliperEnd);
  // The box lies beyond the end point in the direction of the drag. A drag right and down to (200,
  // 100) gives the corners (210, 110) and (290, 50); normalized() puts the inverted sides in
  // order, so that left() and top() below mean the upper left corner.
  const int sx = caliperEnd.x() >= caliperStart.x() ? 1 : -1;
  const int sy = caliperEnd.y() >= caliperStart.y() ? 1 : -1;
  const QRect box = QRect(QPoint(caliperEnd.x() + 10 * sx, caliperEnd.y() + 10 * sy),
                          QPoint(caliperEnd.x() + 90 * sx, caliperEnd.y() - 50 * sy))
                        .normalized();
  // An outline drawn by drawRect reaches one pixel past the rectangle at the right and bottom,
  // hence the shrink by one.
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  const QStringList texts = caliperTexts(caliperStart, caliperEnd);
  // drawText takes the baseline, so adding the ascent puts the tops of the two texts 5 and 20
  // pixels below the box's top.
  const int ascent = painter.fontMetrics().ascent();
  for (int i = 0; i < texts.size(); ++i)
    painter.drawText(box.left() + 5, box.top() + 5 + 15 * i + ascent, texts[i]);
}

void TLinearEcgDisplay::keyPressEvent(QKeyEvent* event) {
  if (!geometry.getSignal()) {
    event->accept();
    return;
  }
  using Key = TLinearEcgNavigator::Key;
  // Plus and minus zoom only from the numeric keypad; on the main keys they do nothing here.
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  switch (event->key()) {
    case Qt::Key_Plus:
      if (keypad) navigator.key(Key::zoomIn);
      break;
    case Qt::Key_Minus:
      if (keypad) navigator.key(Key::zoomOut);
      break;
    case Qt::Key_PageDown:
      navigator.key(Key::pageDown);
      break;
    case Qt::Key_PageUp:
      navigator.key(Key::pageUp);
      break;
    case Qt::Key_Home:
      navigator.key(Key::home);
      break;
    case Qt::Key_End:
      navigator.key(Key::end);
      break;
    case Qt::Key_Up:
      navigator.key(Key::up);
      break;
    case Qt::Key_Down:
      navigator.key(Key::down);
      break;
    case Qt::Key_Right:
      navigator.key(Key::right);
      break;
    case Qt::Key_Left:
      navigator.key(Key::left);
      break;
    default:
      break;
  }
  // The base handler ignores the event, so the parent also receives keys already used above.
  // Without a signal they are accepted and stop here.
  QWidget::keyPressEvent(event);
}

void TLinearEcgDisplay::wheelEvent(QWheelEvent* event) {
  event->accept();
  const QPoint delta = event->angleDelta();
  // Vertical movement wins; a purely horizontal one, such as (-120, 0), is passed on as -120.
  navigator.wheel(delta.y() != 0 ? delta.y() : delta.x(), event->modifiers() & Qt::ShiftModifier);
}

void TLinearEcgDisplay::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  const QPoint at = event->position().toPoint();
  if (!navigator.selectMode) {
    caliperActive = true;
    caliperStart = caliperEnd = at;
  } else {
    navigator.click(at.x(), width());
  }
}

void TLinearEcgDisplay::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  if (navigator.selectMode || !caliperActive) return;
  caliperEnd = event->position().toPoint();
  update();
}

void TLinearEcgDisplay::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (!navigator.selectMode && caliperActive) caliperActive = false;
}

void TLinearEcgDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base handler calls mousePressEvent, so in select mode the click reaches the navigator
  // before OnDblClick runs.
  QWidget::mouseDoubleClickEvent(event);
  if (OnDblClick) OnDblClick(this);
}

// The focus state is painted into the picture, so gaining or losing it needs a redraw, not just a
// repaint.
void TLinearEcgDisplay::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  changed();
}

void TLinearEcgDisplay::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  changed();
}
