#pragma once
// An observer of the test engine that measures the longest wall-clock gap between two
// refreshes of the live window's monitors (the engine's data hand-overs), in ms.
#include <QElapsedTimer>

#include <algorithm>

#include "IErgoManagerObserver.h"

class RefreshProbe : public IErgoManagerObserver {
 public:
  RefreshProbe() { clock.start(); }
  void onDataUpdated() override {
    const qint64 now = clock.elapsed();
    if (last >= 0) longest = std::max(longest, now - last);
    last = now;
  }
  void onBeat(TBeat*) override {}
  void onProtocolStarted() override {}
  void onStageChanged() override {}
  void onProtocolEnded() override {}
  void onMessage(const char*) override {}

  qint64 longest = 0;  // ms

 private:
  QElapsedTimer clock;
  qint64 last = -1;
};
