/*
 * Turns keys, wheel, clicks and scroll bar moves into changes of the view and the selected beat.
 * Handlers alter the geometry or the selection, then call changed, which brings the bar into line
 * with the start time and runs onChanged to redraw. The bar and the start time correct each other
 * through changed and scrollBarMoved, which call one another until both agree on the same tenth of
 * a second. The geometry is held by reference and must outlive the navigator.
 */
#include "TLinearEcgNavigator.h"

#include <algorithm>

#include "TBeatList.h"
#include "TSignal.h"

void TLinearEcgNavigator::attachSignal(TSignal* signal) {
  geometry.setSignal(signal);
  const double span = geometry.getViewDuration();
  // This first limit lacks the extra second that scrollRange adds: 60 s in a 10 s span gives 500
  // here and 510 after changed(). A bar beyond 500 is therefore pulled back to the last full view.
  // A null signal gives 0.
  bar.range.maximum =
      signal && signal->getDuration() > span ? static_cast<int>((signal->getDuration() - span) * 10) : 0;
  if (bar.position > bar.range.maximum) scrollBarMoved(bar.range.maximum);
  changed();
}

void TLinearEcgNavigator::changed() {
  const TLinearEcgGeometry::ScrollRange range = geometry.scrollRange();
  bar.range.smallChange = range.smallChange;
  bar.range.largeChange = range.largeChange;
  if (bar.range.maximum != range.maximum) {
    bar.range.maximum = range.maximum;
    // A shorter range drags the bar's position along, and the bar reports it.
    if (bar.position > bar.range.maximum) scrollBarMoved(bar.range.maximum);
  }
  const int position =
      std::clamp(TLinearEcgGeometry::scrollPosition(geometry.startTime), 0, bar.range.maximum);
  // If the start time lay outside the bar's range, scrollBarMoved rewrites it and calls changed
  // again; that nested call finds both in agreement and the recursion ends.
  if (position != bar.position) scrollBarMoved(position);
  if (onChanged) onChanged();
}

void TLinearEcgNavigator::scrollBarMoved(int position) {
  bar.position = std::clamp(position, 0, bar.range.maximum);
  // Compared in whole tenths, so a start time of 12.34 s matching position 123 keeps its fraction.
  if (TLinearEcgGeometry::scrollPosition(geometry.startTime) != bar.position) {
    geometry.startTime = bar.position * 0.1;
    changed();
  }
}

void TLinearEcgNavigator::setStartTime(double time) {
  geometry.startTime = time;
  changed();
}

void TLinearEcgNavigator::setSelectedBeatId(int id) {
  // Also ends the exchange when a host passes the id back from within onSelectBeat.
  if (id == selectedBeatId) return;
  selectedBeatId = id;
  changed();
  if (onSelectBeat) onSelectBeat();
}

// Does not redraw by itself: callers follow it with page() or changed().
void TLinearEcgNavigator::select(int id) {
  selectedBeatId = id;
  if (onSelectBeat) onSelectBeat();
}

double TLinearEcgNavigator::step() const {
  const double span = geometry.getViewDuration();
  return span > 1.0 ? 0.1 * span : 1.0;
}

void TLinearEcgNavigator::forward() {
  const double d = geometry.getSignal()->getDuration();
  const double span = geometry.getViewDuration();
  // Lands exactly on the last full view instead of stepping over it: with 60 s, a 10 s span and a
  // 1 s step, a start of 49.5 s goes to 50 s.
  if (geometry.startTime + span >= d - step())
    setStartTime(d - span);
  else
    setStartTime(geometry.startTime + step());
}

void TLinearEcgNavigator::backward() {
  if (geometry.startTime > step())
    setStartTime(geometry.startTime - step());
  else
    setStartTime(0.0);
}

// A span in five redrawn steps of a fifth, while the view can move that way; at the
// recording's ends it cannot, and the picture is redrawn once for the new selection.
void TLinearEcgNavigator::page(int direction) {
  const double d = geometry.getSignal()->getDuration();
  const auto canMove = [&] {
    return direction > 0 ? geometry.startTime + geometry.getViewDuration() <= d : geometry.startTime > 0;
  };
  if (!canMove()) {
    changed();
    return;
  }
  // canMove is asked again before each step because changed() may have corrected the start time.
  // With 60 s and a 10 s span, a start of 50 s steps to 52, is pulled back to 51 by the bar, and
  // the loop stops.
  for (int i = 0; i < 5 && canMove(); ++i)
    setStartTime(geometry.startTime + direction * 0.2 * geometry.getViewDuration());
}

// The keys keep fixed the time half the nominal view time from the left edge, the wheel
// the centre of the picture.
void TLinearEcgNavigator::zoom(double factor, bool pictureCentre) {
  const auto half = [&] {
    return 0.5 * (pictureCentre ? geometry.getViewDuration() : geometry.getViewTime());
  };
  // half() reads the geometry afresh, so the call after setViewTime uses the clamped new value. By
  // wheel, start 20 s and span 10 s at factor 0.75 give centre 25 s and start 21.25 s.
  const double centre = geometry.startTime + half();
  geometry.setViewTime(geometry.getViewTime() * factor);
  geometry.startTime = centre - half();
  changed();
}

void TLinearEcgNavigator::stepSelection(int direction) {
  if (selectedBeatId < 0) return;
  TBeat beat;
  int id = selectedBeatId;
  bool found = false;
  while (!found) {
    // Invalid beats are skipped; running off the list leaves the selection and the view untouched.
    if (!(direction > 0 ? beatList->getNext(id, beat) : beatList->getPrevious(id, beat))) return;
    id = beat.id;
    found = beat.valid;
  }
  selectedBeatId = beat.id;
  const double span = geometry.getViewDuration();
  // Scrolls no further than needed: in a view of 10 to 20 s, a beat from 19.5 to 20.5 s moves the
  // start to 10.5 s.
  if (direction > 0 && geometry.startTime + span < beat.time + beat.duration)
    geometry.startTime = beat.time + beat.duration - span;
  if (direction < 0 && beat.time < geometry.startTime) geometry.startTime = beat.time;
  changed();
  if (onSelectBeat) onSelectBeat();
}

bool TLinearEcgNavigator::key(Key key) {
  TSignal* signal = geometry.getSignal();
  if (!signal) return false;
  const double d = signal->getDuration();
  const double span = geometry.getViewDuration();
  TBeat beat;
  switch (key) {
    case Key::zoomIn:
      if (span > 1.0) zoom(3 * 0.25, false);
      break;
    case Key::zoomOut:
      if (span < 60.0) zoom(4 * (1.0 / 3), false);
      break;
    case Key::pageDown:
      // Looks for the last beat before the end of the next page, and selects it first so that the
      // paging redraws already show it.
      if (selecting() && beatList->findLastBeatBefore(geometry.startTime + 2 * span, beat)) select(beat.id);
      page(+1);
      break;
    case Key::pageUp:
      if (selecting() && beatList->findFirstBeatAfter(geometry.startTime - span, beat)) select(beat.id);
      page(-1);
      break;
    case Key::home:
      setStartTime(0.0);
      if (selecting()) select(0);
      // setStartTime drew the old selection, so a second redraw is needed.
      changed();
      break;
    case Key::end:
      setStartTime(d - span);
      if (selecting()) select(beatList->getCount() - 1);
      changed();
      break;
    case Key::up:
      geometry.verticalOffset -= 1;
      changed();
      break;
    case Key::down:
      geometry.verticalOffset += 1;
      changed();
      break;
    case Key::right:
      if (selecting())
        stepSelection(+1);
      else
        forward();
      break;
    case Key::left:
      if (selecting())
        stepSelection(-1);
      else
        backward();
      break;
  }
  return true;
}

bool TLinearEcgNavigator::wheel(int delta, bool shift) {
  if (!geometry.getSignal()) return false;
  const double span = geometry.getViewDuration();
  if (shift) {
    if (delta > 0 && span > 1.0) zoom(3 * 0.25, true);
    if (delta < 0 && span < 60.0) zoom(4 * (1.0 / 3), true);
  } else if (delta > 0) {
    forward();
  } else if (delta < 0) {
    backward();
  }
  return true;
}

void TLinearEcgNavigator::click(int x, int controlWidth) {
  if (!selecting() || controlWidth <= 0) return;
  TBeat beat;
  // Clicking the selected beat again, or a place without a beat, changes nothing.
  if (beatList->findBeatAt(geometry.timeAt(x, controlWidth), beat) && beat.id != selectedBeatId) {
    selectedBeatId = beat.id;
    changed();
    if (onSelectBeat) onSelectBeat();
  }
}
