/*
 * Keeps a sweep picture in an off-screen image, which paint events merely copy to the widget.
 * Setters write the settings and call changed(), which hands them to the layout and redraws the
 * full width; updateGraphic() redraws just the column runs that the layout reports after a
 * refresh. Both go through draw(), which shares paintTraces() with render(). render() uses a
 * layout of its own, so printing leaves the live sweep untouched.
 */
#include "TSignalMonitorDisplay.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "ColorCode.h"
#include "TSignal.h"

// Built from the stored codes for each drawing, so a changed code needs no other update than a
// redraw.
struct TSignalMonitorDisplay::Colors {
  QColor background, grid, signal, sweep, name;
};

TSignalMonitorDisplay::TSignalMonitorDisplay(QWidget* parent)
    : QWidget(parent),
      colorCodes({{"Signal", 0x000000},
                  {"Background", 0xFFFFFF},
                  {"Grid", 0xC0C0C0},
                  {"WeakSignal", 0x808080},
                  {"BackSelect", 0xD0D0D0},
                  {"SignalSelect", 0xF0F0F0},
                  {"Highlight", 0xF0F0E0},
                  {"TimeLabel", 0x808080},
                  {"NameLabel", 0x808080},
                  {"Normal", 0x000000},
                  {"Ventricular", 0x0000FF},
                  {"Supra ventricular", 0x808080},
                  {"Indeterminado", 0x000000}}) {
  // A plain QWidget takes no keyboard focus by default, and without focus the navigation keys
  // would not arrive.
  setFocusPolicy(Qt::StrongFocus);
  // Qt then skips erasing the background, which avoids flicker but obliges paintEvent() to cover
  // its whole region.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TSignalMonitorDisplay::Colors TSignalMonitorDisplay::colors() const {
  // Lead names are written on a white box, the sweep line on the background.
  const QColor background = colorFromCode(backgroundColor);
  return {background, colorFromCode(gridColor), colorFromCode(signalColor),
          colorCodes.visibleColor("WeakSignal", background), colorCodes.visibleColor("NameLabel", Qt::white)};
}

void TSignalMonitorDisplay::setSignal(TSignal* s) {
  signal = s;
  changed();
}

void TSignalMonitorDisplay::setStartTime(double seconds) {
  startTime = seconds;
  changed();
}

void TSignalMonitorDisplay::setViewTime(double seconds) {
  settings.viewTime = EcgPaper::clampViewTime(seconds);
  // A view time of 10 with a width unit of 0.5 gives a view duration of 5 s.
  viewDuration = settings.viewTime * settings.widthUnit;
  changed();
}

bool TSignalMonitorDisplay::getVisibleChannel(int channel) const {
  return channel >= 0 && channel < static_cast<int>(settings.visible.size()) && settings.visible[channel];
}

void TSignalMonitorDisplay::setVisibleChannel(int channel, bool visible) {
  if (channel < 0 || channel >= static_cast<int>(settings.visible.size()) ||
      settings.visible[channel] == visible)
    return;
  settings.visible[channel] = visible;
  changed();
}

int TSignalMonitorDisplay::getVisibleChannelCount() const {
  if (!signal) return 0;
  int count = 0;
  // Bounded by both counts, so neither a signal with fewer channels nor one with more reads past
  // the flags.
  for (int c = 0; c < std::min(signal->getChannelCount(), static_cast<int>(settings.visible.size())); ++c)
    count += settings.visible[c];
  return count;
}

void TSignalMonitorDisplay::setInterpolateMode(TInterpolateMode mode) {
  settings.cubic = mode != imLinear;
  changed();
}

void TSignalMonitorDisplay::setSampleMarks(bool marks) {
  settings.sampleMarks = marks;
  changed();
}

void TSignalMonitorDisplay::setHeightUnit(double unit) {
  settings.heightUnit = unit;
  changed();
}

void TSignalMonitorDisplay::setWidthUnit(double unit) {
  settings.widthUnit = unit;
  // The view duration is a product of view time and width unit, so it has to be computed again
  // here; setViewTime() also redraws.
  setViewTime(settings.viewTime);
}

void TSignalMonitorDisplay::setColorCode(const std::string& name, long code) {
  colorCodes.set(name, code);
  // colors() takes these three from their own fields and the others from the table, so both places
  // have to be set.
  if (name == "Background") backgroundColor = code;
  if (name == "Signal") signalColor = code;
  if (name == "Grid") gridColor = code;
  changed();
}

void TSignalMonitorDisplay::changed() {
  // draw() rebuilds the grid only when the cache's size differs from the picture's. A null image
  // is 0 x 0 and the picture at least 40 x 40, so emptying the cache forces the rebuild.
  gridCache = QImage();
  settings.width = std::max(width(), 40);
  settings.height = std::max(height(), 40);
  layout.setSettings(settings);
  draw(true);
}

void TSignalMonitorDisplay::updateGraphic() {
  draw(false);
}

void TSignalMonitorDisplay::draw(bool everything) {
  const QSize size(settings.width, settings.height);
  // The old picture is carried over at the top left and remains if draw() returns early, for
  // instance without a signal. The added area has no traces yet, hence the full redraw.
  if (image.size() != size) {
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(Qt::white);
    QPainter(&resized).drawImage(0, 0, image);
    image = resized;
    everything = true;
  }
  // Needed for a full redraw too, since it brings the layout's columns up to the signal's present
  // samples; just the reported runs are replaced then.
  std::vector<SweepMonitorLayout::ColumnRange> runs = layout.refresh(signal);
  const EcgPaper& paper = layout.paper();
  if (!signal || !(paper.viewDuration() > 0.0)) return;
  if (everything) runs = {{0, paper.width() - 1}};
  if (runs.empty()) return;
  if (gridCache.size() != size) {
    gridCache = QImage(size, QImage::Format_RGB32);
    QPainter grid(&gridCache);
    const Colors c = colors();
    paper.draw(grid, c.background, c.grid);
  }
  QRegion changedRegion;
  {
    QPainter painter(&image);
    const Colors c = colors();
    for (const auto& run : runs) {
      const QRect band(run.first, 0, run.last - run.first + 1, size.height());
      // Copying the grid back erases the old trace in the band. The clip keeps marks and names
      // that reach beyond the band from being painted again over columns whose grid was not
      // restored.
      painter.setClipRect(band);
      painter.drawImage(band.topLeft(), gridCache, band);
      paintTraces(painter, layout, c, *signal, font(), run.first, run.last);
      changedRegion += band;
    }
  }
  // The painter on the image has ended with the block above, before repaint() calls paintEvent()
  // at once to read that image.
  repaint(changedRegion);
}

void TSignalMonitorDisplay::paintTraces(QPainter& painter, const SweepMonitorLayout& layout,
                                        const Colors& colors, TSignal& signal, const QFont& font, int first,
                                        int last) {
  const int height = layout.paper().height();
  const int width = layout.paper().width();
  first = std::max(first, 0);
  last = std::min(last, width - 1);
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Width 0 is a cosmetic pen: one device pixel wide whatever the painter's scale.
  painter.setPen(QPen(colors.signal, 0));
  std::vector<QLine> lines;
  lines.reserve(layout.strips().size() * (last - first + 1));
  for (const auto& strip : layout.strips())
    for (int x = first; x <= last; ++x) {
      const SweepMonitorLayout::Span& span = strip.columns[x];
      // Cuts the span to the picture: -5 to 12 becomes 0 to 12. A span whose top lies below its
      // bottom, also after the cut, draws nothing.
      const int top = std::max(span.top, 0), bottom = std::min(span.bottom, height - 1);
      if (top <= bottom) lines.emplace_back(x, top, x, bottom);
    }
  painter.drawLines(lines.data(), static_cast<int>(lines.size()));
  if (layout.showsSampleMarks())
    for (const auto& strip : layout.strips())
      for (int i = 0; i < static_cast<int>(strip.markRows.size()); ++i) {
        const int x = layout.sampleX(i);
        // A mark covers three columns, so one at x 10 also belongs to a run that starts at 11.
        if (x + 1 >= first && x - 1 <= last)
          painter.fillRect(x - 1, strip.markRows[i] - 1, 3, 3, colors.signal);
      }
  const int sweep = layout.sweepX();
  if (sweep >= first && sweep <= last) {
    painter.setPen(
        QPen(layout.mode() == SweepMonitorLayout::Mode::expanded ? colors.sweep : colors.signal, 0));
    painter.drawLine(sweep, 0, sweep, height - 1);
  }
  if (layout.strips().empty()) return;
  QFont bold = font;
  bold.setBold(true);
  painter.setFont(bold);
  painter.setPen(colors.name);
  const QFontMetrics metrics(bold, painter.device());
  for (int k = 0; k < static_cast<int>(layout.strips().size()); ++k) {
    const QString name = QString::fromStdString(signal.getChannel(layout.strips()[k].channel)->getName());
    if (name.isEmpty()) continue;
    // Written on a white box, as lead names always are.
    const QRect box(5, layout.nameRow(k), metrics.horizontalAdvance(name), metrics.height());
    // The edges are inclusive: a box at 5 that is 30 wide ends at column 34, and a run starting at
    // 34 still redraws it. The whole name is drawn and the clip cuts it.
    if (box.right() < first || box.left() > last) continue;
    painter.fillRect(box, Qt::white);
    // drawText() expects the baseline, hence the ascent added to the box's top.
    painter.drawText(box.left(), box.top() + metrics.ascent(), name);
  }
}

void TSignalMonitorDisplay::render(QPainter& painter, const QRectF& target) const {
  if (!signal) return;
  // A copy with the target's size, so the control's own settings and picture stay as they are.
  SweepMonitorSettings s = settings;
  s.width = qRound(target.width());
  s.height = qRound(target.height());
  if (s.width <= 0 || s.height <= 0) return;
  SweepMonitorLayout own;
  own.setSettings(s);
  own.refresh(signal);
  if (!(own.paper().viewDuration() > 0.0)) return;
  const Colors c = colors();
  painter.save();
  painter.translate(target.topLeft());
  // Intersecting keeps a clip that the caller has already set.
  painter.setClipRect(QRect(0, 0, s.width, s.height), Qt::IntersectClip);
  own.paper().draw(painter, c.background, c.grid);
  paintTraces(painter, own, c, *signal, font(), 0, s.width - 1);
  painter.restore();
}

void TSignalMonitorDisplay::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect(), image, event->rect());
  // Beyond the picture, or before there is one.
  for (const QRect& rect : event->region().subtracted(image.rect())) painter.fillRect(rect, Qt::white);
}

void TSignalMonitorDisplay::resizeEvent(QResizeEvent*) {
  changed();
}

void TSignalMonitorDisplay::changeEvent(QEvent* event) {
  // Lead names are written in the widget's font, so the stored picture is out of date after a font
  // change.
  if (event->type() == QEvent::FontChange) changed();
  QWidget::changeEvent(event);
}

void TSignalMonitorDisplay::zoom(double factor) {
  const double centre = startTime + settings.viewTime / 2;
  setViewTime(settings.viewTime * factor);
  // The centre is taken before the change and the start after it, so a clamped view time is
  // allowed for. From start 20 and view time 8, a factor of 0.75 keeps the centre at 24 and gives
  // view time 6 and start 21.
  startTime = centre - settings.viewTime / 2;
}

void TSignalMonitorDisplay::keyPressEvent(QKeyEvent* event) {
  event->accept();
  if (OnKeyPress && !event->text().isEmpty() && event->text()[0].isPrint())
    OnKeyPress(this, event->text()[0]);
  if (!signal) return;
  const double duration = signal->getDuration();
  // A tenth of the page, 3 s for 30 s, but 1 s for pages of 1 s or less.
  const double step = viewDuration > 1 ? viewDuration / 10 : 1;
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  switch (event->key()) {
    case Qt::Key_Plus:
      if (keypad && viewDuration > 1) zoom(0.75);
      break;
    case Qt::Key_Minus:
      if (keypad && viewDuration < 60) zoom(4.0 / 3.0);
      break;
    case Qt::Key_PageDown:
      // Up to five fifths of a page, each tested before it is taken. With 25 s recorded, a 10 s
      // page and start 12, it moves to 14 and 16, then stops because 26 exceeds 25.
      for (int i = 0; i < 5 && startTime + viewDuration <= duration; ++i) startTime += viewDuration / 5;
      changed();
      break;
    case Qt::Key_PageUp:
      for (int i = 0; i < 5 && startTime > 0; ++i) startTime -= viewDuration / 5;
      changed();
      break;
    case Qt::Key_Home:
      setStartTime(0);
      break;
    case Qt::Key_End:
      setStartTime(duration - viewDuration);
      break;
    case Qt::Key_Up:
      settings.verticalOffset -= 1;
      changed();
      break;
    case Qt::Key_Down:
      settings.verticalOffset += 1;
      changed();
      break;
    case Qt::Key_Right:
      // The last step lands exactly on the final page. With 100 s recorded, a 10 s page and step
      // 1, start 88.5 goes to 89.5 and from there to 90.
      setStartTime(startTime + viewDuration < duration - step ? startTime + step : duration - viewDuration);
      break;
    case Qt::Key_Left:
      // Less than a step from the beginning, the start goes to 0 instead of below it.
      setStartTime(startTime > step ? startTime - step : 0);
      break;
    default:
      break;
  }
  if (OnKeyDown) OnKeyDown(this, event->key(), event->modifiers());
}

void TSignalMonitorDisplay::mousePressEvent(QMouseEvent* event) {
  event->accept();
  setFocus(Qt::MouseFocusReason);
}

void TSignalMonitorDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (OnDblClick) OnDblClick(this);
}

void TSignalMonitorDisplay::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  changed();
}

void TSignalMonitorDisplay::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  changed();
}
