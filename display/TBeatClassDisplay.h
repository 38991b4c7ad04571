#pragma once
// Beat-class grid: the classes of a classification in equal cells, largest first, each
// with the average template of every visible lead in its basic type's colour and its
// member count. One selection moves with mouse and keys (OnSelectClass on each change);
// Ctrl and Shift clicks mark classes for a multiple selection. With no class shown the
// selection is -1 and clicks and keys do nothing.
#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BeatClassGrid.h"

class QScrollBar;
class TBeatClass;
class TBeatClassification;

class TBeatClassDisplay : public QWidget {
 public:
  static constexpr int scrollBarWidth = 20;
  static constexpr int maxChannels = 16;

  explicit TBeatClassDisplay(QWidget* parent = nullptr);

  // Borrowed; null for none. Shows its classes from the top, marks cleared, the largest
  // class selected.
  void setBeatClassification(TBeatClassification* classification);
  TBeatClassification* beatClassification() const { return classification; }
  // Shows only the classes whose label equals the text (case aside); empty shows all.
  void setSelectedTypeLabel(const std::string& label);
  void setSelectedClassId(int id);
  void setCellSize(int size);
  // Colour of a basic type's label (0x00BBGGRR); -1 removes it.
  void setColorCode(const std::string& name, long color);
  int getCellWidth() const { return grid.cellWidth(); }
  int getCellHeight() const { return grid.cellHeight(); }
  int cellSize() const { return grid.cellSize(); }
  bool getVisibleChannel(int channel) const;
  void setVisibleChannel(int channel, bool visible);
  int getVisibleChannelCount() const;
  int getMultipleSelectionCount() const;
  std::vector<int> getMultipleSelectionClasses() const;
  void clearMultipleSelection();
  // Scrolls so that the selected cell's row is visible.
  void showSelection();

  int selectedClassId = -1;
  int selectedIndex = 0;
  std::string selectedTypeLabel;
  const std::vector<int>& classIds() const { return shownIds; }
  const BeatClassGrid& geometry() const { return grid; }
  const QImage& bitmap() const { return image; }

  // The grid as the widget shows it, drawn into area of any device.
  void render(QPainter& painter, const QRect& area);
  void updateGraphic();

  std::function<void(QWidget* sender)> OnSelectClass;
  std::function<void(QWidget* sender)> OnDblClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void reselectClasses();
  void recalcSize();
  void changed();
  void selectionChanged();
  // Draws the widget's picture with each class's templates kept as a layer between
  // drawings; render() draws them as lines on the device.
  void draw();
  void paint(QPainter& painter, const QRect& area, bool layered);
  void drawTemplates(QPainter& painter, TBeatClass& c, const QColor& pen, int x, int y);
  // Appends the polylines of the class's visible leads in the cell at (x, y) to traces.
  void traceTemplates(TBeatClass& c, int x, int y);
  void strokeTraces(QPainter& painter, const QColor& pen, std::size_t from, std::size_t to);
  QColor penFor(TBeatClass& c) const;
  // Brings the layers of the classes in view up to date and frees the slots of the others.
  void prepareLayers();
  std::uint64_t layerSignature(TBeatClass& c, const QColor& pen) const;
  // Where a layer lies relative to its cell, and its size.
  QPoint layerOrigin() const;
  QSize layerSize() const;
  void scrollOnChange(int position);
  // Fits the picture and the scroll bar to the control's size; true when they changed.
  bool fitToSize();
  // The picture: the control less the scroll bar, each side at least 40 first.
  QSize pictureSize() const;

  TBeatClassification* classification = nullptr;
  BeatClassGrid grid;
  std::vector<int> shownIds;
  std::vector<char> marks;
  std::array<bool, maxChannels> visibleChannels;
  std::map<std::string, long> colorCode;  // keys in lower case
  QImage image;
  QScrollBar* scrollBar;
  // The templates of the classes drawn last, by class id: kept while they stay in view,
  // each in a slot of layerStore (slots of layerSize() one below the other).
  struct Layer {
    std::uint64_t signature = 0;
    int slot = 0;
    bool used = false;
  };
  std::map<int, Layer> layers;
  std::unique_ptr<std::uint32_t[]> layerMemory;
  std::size_t layerMemorySize = 0;  // pixels
  QImage layerStore;                // on layerMemory
  QSize slotSize;
  std::vector<int> freeSlots;
  std::vector<QPointF> trace;
  struct Trace {
    std::size_t first, count;  // in tracePoints
  };
  std::vector<Trace> traces;
  std::vector<QPointF> tracePoints;
};
