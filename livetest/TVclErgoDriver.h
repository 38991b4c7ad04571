#pragma once
// Acquisition driver on its own thread, handing frames, the end of data and errors to
// the main thread. A driver runs once; stop (or destruction) waits for its thread while
// still serving the thread's hand-overs.
#include <memory>

#include "TErgoDriver.h"
#include "TVclErgoDriverThread.h"

class TVclErgoDriver : public TErgoDriver {
 public:
  TVclErgoDriver(TSource* source, TSignal* signal);
  ~TVclErgoDriver() override;

  void start() override;
  void stop() override;

 private:
  std::unique_ptr<TVclErgoDriverThread> thread;
};
