#pragma once
// What the ECG strip does under the user's hands, without a widget: the scroll bar's
// exchange with the start time, the keys (with and without beat selection), the wheel,
// selection clicks and the beat selection by binary search in the beat list.
//
// Every model change goes through changed(): the scroll bar is derived from the view
// (a position the bar clamps moves the start time back to it) and then onChanged runs,
// which redraws. onSelectBeat runs on every selection change the user or the host makes.
#include <functional>

#include "TLinearEcgGeometry.h"

class TBeatList;

class TLinearEcgNavigator {
 public:
  enum class Key { zoomIn, zoomOut, pageDown, pageUp, home, end, up, down, right, left };

  struct ScrollBar {
    TLinearEcgGeometry::ScrollRange range;
    int position = 0;  // tenths of a second
  };

  explicit TLinearEcgNavigator(TLinearEcgGeometry& geometry) : geometry(geometry) {}

  TBeatList* getBeatList() const { return beatList; }
  void setBeatList(TBeatList* list) { beatList = list; }
  // A signal attached: the bar's maximum is first set to whole spans, then changed().
  void attachSignal(TSignal* signal);

  // Derives the scroll bar from the view, then onChanged.
  void changed();
  void setStartTime(double time);
  // Nothing when unchanged; else changed() and onSelectBeat.
  void setSelectedBeatId(int id);
  int getSelectedBeatId() const { return selectedBeatId; }
  // The bar moved to `position` (by the user or by its own clamping).
  void scrollBarMoved(int position);
  const ScrollBar& scrollBar() const { return bar; }

  // False when ignored entirely (no signal attached).
  bool key(Key key);
  // Wheel delta (positive forward) with or without Shift; false without a signal.
  bool wheel(int delta, bool shift);
  // A selection-mode click at column x of a control `controlWidth` wide.
  void click(int x, int controlWidth);

  bool selectMode = false;  // true: clicks and keys select beats
  std::function<void()> onChanged;
  std::function<void()> onSelectBeat;

 private:
  double step() const;
  void forward();
  void backward();
  void page(int direction);
  void zoom(double factor, bool pictureCentre);
  void select(int id);
  bool selecting() const { return selectMode && beatList; }
  // The next (+1) or previous (-1) valid beat after the selection becomes the selection.
  void stepSelection(int direction);

  TLinearEcgGeometry& geometry;
  TBeatList* beatList = nullptr;
  int selectedBeatId = -1;
  ScrollBar bar;
};
