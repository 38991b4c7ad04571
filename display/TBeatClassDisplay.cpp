#include "TBeatClassDisplay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "ColorCode.h"
#include "TBeatClass.h"
#include "TBeatClassification.h"
#include "TSignal.h"
#include "Vector.h"

namespace {

std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::optional<BeatClassGrid::Key> navigationKey(int key) {
  switch (key) {
    case Qt::Key_Down:
      return BeatClassGrid::Key::down;
    case Qt::Key_Up:
      return BeatClassGrid::Key::up;
    case Qt::Key_Right:
      return BeatClassGrid::Key::right;
    case Qt::Key_Left:
      return BeatClassGrid::Key::left;
    case Qt::Key_PageDown:
      return BeatClassGrid::Key::pageDown;
    case Qt::Key_PageUp:
      return BeatClassGrid::Key::pageUp;
    case Qt::Key_Home:
      return BeatClassGrid::Key::home;
    case Qt::Key_End:
      return BeatClassGrid::Key::end;
    default:
      return std::nullopt;
  }
}

// Library code that leaves the upper halves of the AVX registers set makes the scalar
// SSE arithmetic after it wait on them: the templates then trace at half speed. Clearing
// them once before a drawing is free where AVX exists.
void clearUpperVectorState() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) asm volatile("vzeroupper");
#endif
}

}  // namespace

TBeatClassDisplay::TBeatClassDisplay(QWidget* parent)
    : QWidget(parent), scrollBar(new QScrollBar(Qt::Vertical, this)) {
  visibleChannels.fill(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  scrollBar->setRange(0, 0);
  scrollBar->setFocusPolicy(Qt::NoFocus);
  connect(scrollBar, &QScrollBar::valueChanged, this, [this](int position) { scrollOnChange(position); });
  resize(100, 100);
  fitToSize();
}

void TBeatClassDisplay::setBeatClassification(TBeatClassification* c) {
  classification = c;
  reselectClasses();
  recalcSize();
  std::fill(marks.begin(), marks.end(), 0);
  if (classification) {
    selectedIndex = shownIds.empty() ? -1 : 0;
    selectionChanged();
  }
  changed();
}

void TBeatClassDisplay::setSelectedTypeLabel(const std::string& label) {
  if (label == selectedTypeLabel) return;
  selectedTypeLabel = label;
  reselectClasses();
  recalcSize();
  selectedIndex = shownIds.empty() ? -1 : 0;
  std::fill(marks.begin(), marks.end(), 0);
  selectionChanged();
  changed();
}

void TBeatClassDisplay::setSelectedClassId(int id) {
  if (id == selectedClassId) return;
  const auto found = std::find(shownIds.begin(), shownIds.end(), id);
  if (found == shownIds.end()) return;
  selectedIndex = static_cast<int>(found - shownIds.begin());
  selectionChanged();
  changed();
}

void TBeatClassDisplay::setCellSize(int size) {
  if (!grid.setCellSize(size)) return;
  recalcSize();
  changed();
}

void TBeatClassDisplay::setColorCode(const std::string& name, long color) {
  if (color == -1)
    colorCode.erase(lowerCase(name));
  else
    colorCode[lowerCase(name)] = color;
  changed();
}

bool TBeatClassDisplay::getVisibleChannel(int channel) const {
  return channel >= 0 && channel < maxChannels && visibleChannels[channel];
}

void TBeatClassDisplay::setVisibleChannel(int channel, bool visible) {
  if (channel < 0 || channel >= maxChannels || visibleChannels[channel] == visible) return;
  visibleChannels[channel] = visible;
  changed();
}

int TBeatClassDisplay::getVisibleChannelCount() const {
  if (!classification || !classification->getSignal()) return 0;
  const int channels = std::min(classification->getSignal()->getChannelCount(), int(maxChannels));
  return static_cast<int>(std::count(visibleChannels.begin(), visibleChannels.begin() + channels, true));
}

int TBeatClassDisplay::getMultipleSelectionCount() const {
  if (!classification) return 0;
  return static_cast<int>(std::count_if(marks.begin(), marks.end(), [](char m) { return m != 0; }));
}

std::vector<int> TBeatClassDisplay::getMultipleSelectionClasses() const {
  std::vector<int> ids;
  if (!classification) return ids;
  for (size_t p = 0; p < marks.size(); ++p)
    if (marks[p]) ids.push_back(shownIds[p]);
  return ids;
}

void TBeatClassDisplay::clearMultipleSelection() {
  std::fill(marks.begin(), marks.end(), 0);
  changed();
}

void TBeatClassDisplay::showSelection() {
  if (selectedIndex < 0) return;
  grid.setFirstRow(grid.rowShowing(selectedIndex));
  changed();
}

void TBeatClassDisplay::reselectClasses() {
  std::vector<BeatClassGrid::ClassEntry> entries;
  if (classification)
    for (TBeatClass* c = classification->firstClass(); c; c = classification->nextClass())
      entries.push_back({c->getId(), c->getMemberCount(), c->getLabel()});
  shownIds = BeatClassGrid::shownClassIds(std::move(entries), selectedTypeLabel);
  const int count = static_cast<int>(shownIds.size());
  marks.resize(count, 0);
  grid.setClassCount(count);
  // Classes lost while shown bring the selection back to the last one.
  selectedIndex = count == 0 ? -1 : std::clamp(selectedIndex, 0, count - 1);
}

void TBeatClassDisplay::recalcSize() {
  const QSize size = pictureSize();
  grid.resize(size.width(), size.height(), static_cast<int>(shownIds.size()));
  if (!classification) return;
  const QSignalBlocker block(scrollBar);
  scrollBar->setValue(0);
  scrollBar->setMaximum(grid.scrollMaximum());
  scrollBar->setPageStep(grid.visibleRows());
}

void TBeatClassDisplay::changed() {
  {
    const QSignalBlocker block(scrollBar);
    scrollBar->setPageStep(grid.visibleRows());
    scrollBar->setMaximum(grid.scrollMaximum());
    scrollBar->setValue(grid.firstRow());
  }
  updateGraphic();
}

void TBeatClassDisplay::selectionChanged() {
  const bool shown = selectedIndex >= 0 && selectedIndex < static_cast<int>(shownIds.size());
  selectedClassId = shown ? shownIds[selectedIndex] : -1;
  if (OnSelectClass) OnSelectClass(this);
}

void TBeatClassDisplay::updateGraphic() {
  draw();
  update();
}

void TBeatClassDisplay::draw() {
  fitToSize();
  prepareLayers();
  QPainter painter(&image);
  paint(painter, image.rect(), true);
}

QColor TBeatClassDisplay::penFor(TBeatClass& c) const {
  const std::string& label = c.getLabel();
  const auto entry = colorCode.find(lowerCase(label.substr(0, label.find('/'))));
  return entry == colorCode.end() ? QColor(Qt::black) : colorFromCode(entry->second);
}

void TBeatClassDisplay::traceTemplates(TBeatClass& c, int x, int y) {
  const int leads = getVisibleChannelCount();
  const int strip = grid.stripHeight(leads);
  const int channels = std::min(classification->getSignal()->getChannelCount(), int(maxChannels));
  for (int channel = 0, m = 0; channel < channels; ++channel) {
    if (!visibleChannels[channel]) continue;
    const Vector v = c.getTemplate(channel);
    grid.leadTrace(v.getData(), v.getSize(), x, y, strip, m++, trace);
    traces.push_back({tracePoints.size(), trace.size()});
    tracePoints.insert(tracePoints.end(), trace.begin(), trace.end());
  }
}

void TBeatClassDisplay::strokeTraces(QPainter& painter, const QColor& pen, std::size_t from, std::size_t to) {
  painter.setPen(pen);
  for (std::size_t k = from; k < to; ++k)
    painter.drawPolyline(tracePoints.data() + traces[k].first, static_cast<int>(traces[k].count));
}

void TBeatClassDisplay::drawTemplates(QPainter& painter, TBeatClass& c, const QColor& pen, int x, int y) {
  traces.clear();
  tracePoints.clear();
  traceTemplates(c, x, y);
  strokeTraces(painter, pen, 0, traces.size());
}

std::uint64_t TBeatClassDisplay::layerSignature(TBeatClass& c, const QColor& pen) const {
  // What the templates depend on: members, colour, cell size, leads shown and the bits of
  // the sums, hashed in four independent lanes.
  constexpr std::uint64_t odd = 0x9E3779B97F4A7C15ull;
  const int channels = std::min(classification->getSignal()->getChannelCount(), int(maxChannels));
  std::uint64_t signature = std::uint64_t(c.getMemberCount()) ^ (std::uint64_t(pen.rgb()) << 20) ^
                            (std::uint64_t(grid.cellSize()) << 52);
  for (int channel = 0; channel < channels; ++channel) {
    if (!visibleChannels[channel]) continue;
    const Vector& sums = c.getTemplateSum(channel);
    const double* values = sums.getData();
    const int n = sums.getSize();
    std::uint64_t lanes[4] = {std::uint64_t(channel) + 1, 2, 3, 4};
    int j = 0;
    for (; j + 4 <= n; j += 4)
      for (int k = 0; k < 4; ++k) lanes[k] = (lanes[k] ^ std::bit_cast<std::uint64_t>(values[j + k])) * odd;
    for (; j < n; ++j) lanes[0] = (lanes[0] ^ std::bit_cast<std::uint64_t>(values[j])) * odd;
    for (const std::uint64_t lane : lanes) signature = (signature ^ lane ^ (signature >> 29)) * odd;
  }
  return signature;
}

QPoint TBeatClassDisplay::layerOrigin() const {
  // Unit-norm templates keep every value within ±1: rows from half a strip above the first
  // strip to one and a half strips below the last.
  return {0, 5 - grid.stripHeight(getVisibleChannelCount()) / 2};
}

QSize TBeatClassDisplay::layerSize() const {
  const int leads = getVisibleChannelCount(), strip = grid.stripHeight(leads);
  return {grid.cellWidth(), strip * (leads - 1) + 4 * (strip / 2) + 2};
}

void TBeatClassDisplay::prepareLayers() {
  const int leads = getVisibleChannelCount();
  if (!classification || leads == 0) {
    layers.clear();
    return;
  }
  reselectClasses();
  // One slot for each cell in view. A new slot size drops every layer; more cells in view
  // add slots after those held. The memory stays with the control, so that a new
  // classification or cell size reuses it.
  const QSize size = layerSize();
  const int capacity = grid.columns() * grid.visibleRows();
  if (size != slotSize || layers.empty()) {
    layers.clear();
    freeSlots.clear();
    layerStore = QImage();
    slotSize = size;
  }
  const int held = layerStore.height() / size.height();
  if (held < capacity) {
    const std::size_t pixels = std::size_t(size.width()) * size.height() * capacity;
    if (layerMemorySize < pixels) {
      auto grown = std::make_unique_for_overwrite<std::uint32_t[]>(pixels);
      if (held > 0) std::memcpy(grown.get(), layerMemory.get(), layerStore.sizeInBytes());
      layerMemory = std::move(grown);
      layerMemorySize = pixels;
    }
    layerStore = QImage(reinterpret_cast<uchar*>(layerMemory.get()), size.width(), size.height() * capacity,
                        size.width() * 4, QImage::Format_ARGB32_Premultiplied);
    for (int slot = capacity - 1; slot >= held; --slot) freeSlots.push_back(slot);
  }

  const std::vector<int> positions = grid.visiblePositions();
  for (auto& [id, layer] : layers) layer.used = false;
  for (const int p : positions) {
    const auto layer = layers.find(shownIds[p]);
    if (layer != layers.end()) layer->second.used = true;
  }
  std::erase_if(layers, [this](const auto& entry) {
    if (!entry.second.used) freeSlots.push_back(entry.second.slot);
    return !entry.second.used;
  });

  // The stale layers are traced first, then stroked: each step runs through its own code
  // and data at once.
  struct Stale {
    QColor pen;
    std::size_t traces;  // after the class's traces
  };
  std::vector<Stale> stale;
  clearUpperVectorState();
  traces.clear();
  tracePoints.clear();
  for (const int p : positions) {
    TBeatClass* c = classification->getClass(shownIds[p]);
    if (!c) continue;
    const QColor pen = penFor(*c);
    const std::uint64_t signature = layerSignature(*c, pen);
    const auto [entry, added] = layers.try_emplace(c->getId());
    Layer& layer = entry->second;
    layer.used = true;
    if (added) {
      layer.slot = freeSlots.back();
      freeSlots.pop_back();
    } else if (layer.signature == signature) {
      continue;
    }
    layer.signature = signature;
    const int top = layer.slot * size.height();
    std::memset(layerStore.scanLine(top), 0, std::size_t(layerStore.bytesPerLine()) * size.height());
    traceTemplates(*c, 0, top - layerOrigin().y());
    stale.push_back({pen, traces.size()});
  }
  if (stale.empty()) return;
  QPainter painter(&layerStore);
  std::size_t from = 0;
  for (const Stale& s : stale) {
    strokeTraces(painter, s.pen, from, s.traces);
    from = s.traces;
  }
}

void TBeatClassDisplay::render(QPainter& painter, const QRect& area) {
  paint(painter, area, false);
}

void TBeatClassDisplay::paint(QPainter& painter, const QRect& area, bool layered) {
  painter.save();
  painter.translate(area.topLeft());
  painter.setClipRect(QRect(QPoint(0, 0), area.size()));
  painter.fillRect(QRect(QPoint(0, 0), area.size()), Qt::white);
  const int leads = getVisibleChannelCount();
  if (!classification || leads == 0) {
    painter.restore();
    return;
  }
  reselectClasses();
  const int w = grid.cellWidth(), h = grid.cellHeight();

  for (const int p : grid.visiblePositions())
    if (marks[p])
      painter.fillRect(grid.cellX(p) + 1, grid.cellY(p) + 1, w - 1, h - 1, QColor(0xE8, 0xE8, 0xE8));

  if (grid.isVisible(selectedIndex)) {
    const QRect cell(grid.cellX(selectedIndex), grid.cellY(selectedIndex), w + 1, h + 1);
    painter.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 2));
    painter.setBrush(QColor(0xF0, 0xF0, 0xF0));
    painter.drawRect(cell.adjusted(1, 1, -1, -1));
    painter.setBrush(Qt::NoBrush);
    if (hasFocus()) {
      for (int k = 0; k < 3; ++k) {
        const QRect frame = cell.adjusted(k, k, -k - 1, -k - 1);
        painter.setPen(palette().light().color());
        painter.drawLine(frame.topLeft(), frame.topRight());
        painter.drawLine(frame.topLeft(), frame.bottomLeft());
        painter.setPen(palette().dark().color());
        painter.drawLine(frame.bottomLeft(), frame.bottomRight());
        painter.drawLine(frame.topRight(), frame.bottomRight());
      }
    }
  }

  painter.setPen(QColor(0xC0, 0xC0, 0xC0));
  const int columns = grid.columns(), rows = grid.visibleRows();
  for (int k = 1; k <= rows; ++k) painter.drawLine(0, k * h, columns * w, k * h);
  for (int l = 1; l <= columns; ++l) painter.drawLine(l * w, 0, l * w, rows * h);

  const QFontMetrics metrics(painter.font(), painter.device());
  for (const int p : grid.visiblePositions()) {
    TBeatClass* c = classification->getClass(shownIds[p]);
    if (!c) continue;
    const int x = grid.cellX(p), y = grid.cellY(p);
    const auto layer = layered ? layers.find(c->getId()) : layers.end();
    if (layer != layers.end())
      painter.drawImage(QPoint(x, y) + layerOrigin(), layerStore,
                        QRect(QPoint(0, layer->second.slot * slotSize.height()), slotSize));
    else
      drawTemplates(painter, *c, penFor(*c), x, y);
    const QString members = QString::number(c->getMemberCount());
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawText(x + w - 2 - metrics.horizontalAdvance(members), y + 2 + metrics.ascent(), members);
  }
  painter.restore();
}

void TBeatClassDisplay::scrollOnChange(int position) {
  if (position == grid.firstRow()) return;
  grid.setFirstRow(position);
  changed();
}

void TBeatClassDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}

void TBeatClassDisplay::resizeEvent(QResizeEvent*) {
  if (fitToSize()) draw();
}

QSize TBeatClassDisplay::pictureSize() const {
  return {std::max(width(), 40) - scrollBarWidth, std::max(height(), 40)};
}

bool TBeatClassDisplay::fitToSize() {
  const QSize size = pictureSize();
  if (image.size() == size) return false;
  scrollBar->setGeometry(width() - scrollBarWidth, 0, scrollBarWidth, height());
  image = QImage(size, QImage::Format_RGB32);
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  image.fill(Qt::white);
  recalcSize();
  return true;
}

void TBeatClassDisplay::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (!classification) return;
  const QPoint at = event->position().toPoint();
  const std::optional<int> position = grid.positionAt(at.x(), at.y());
  if (!position) return;
  const int p = *position;
  bool refresh = false;
  if (event->button() == Qt::LeftButton && event->modifiers() & Qt::ControlModifier) {
    marks[p] = !marks[p];
    refresh = true;
  } else if (event->button() == Qt::LeftButton && event->modifiers() & Qt::ShiftModifier) {
    std::fill(marks.begin(), marks.end(), 0);
    if (selectedIndex != p)
      for (int k = std::min(selectedIndex, p); k <= std::max(selectedIndex, p); ++k) marks[k] = 1;
    refresh = true;
  }
  if (shownIds[p] != selectedClassId && classification->getClass(shownIds[p])) {
    selectedIndex = p;
    selectionChanged();
    refresh = true;
  }
  if (refresh) changed();
}

void TBeatClassDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
  clearMultipleSelection();
  if (OnDblClick) OnDblClick(this);
  mousePressEvent(event);
}

void TBeatClassDisplay::keyPressEvent(QKeyEvent* event) {
  if (!classification) return;
  if (event->modifiers() & Qt::KeypadModifier && event->key() == Qt::Key_Plus) {
    setCellSize(grid.cellSize() + 10);
    return;
  }
  if (event->modifiers() & Qt::KeypadModifier && event->key() == Qt::Key_Minus) {
    setCellSize(grid.cellSize() - 10);
    return;
  }
  const std::optional<BeatClassGrid::Key> key = navigationKey(event->key());
  if (!key) return;
  const std::optional<BeatClassGrid::Selection> moved = grid.navigate(*key, selectedIndex);
  if (!moved) return;
  selectedIndex = moved->index;
  grid.setFirstRow(moved->firstRow);
  selectionChanged();
  changed();
}

void TBeatClassDisplay::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  const int step = delta.y() != 0 ? delta.y() : delta.x();
  if (step == 0) return;
  if (event->modifiers() & Qt::ShiftModifier)
    setCellSize(grid.cellSize() + (step > 0 ? 10 : -10));
  else
    scrollBar->setValue(scrollBar->value() + (step > 0 ? -1 : 1));
}

void TBeatClassDisplay::focusInEvent(QFocusEvent*) {
  changed();
}

void TBeatClassDisplay::focusOutEvent(QFocusEvent*) {
  changed();
}
