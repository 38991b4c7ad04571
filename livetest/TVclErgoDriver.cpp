/*
 * Wraps the acquisition thread as a driver and routes its handlers to the notify methods.
 */
#include "TVclErgoDriver.h"

TVclErgoDriver::TVclErgoDriver(TSource* source, TSignal* signal)
    : TErgoDriver(source, signal),
      thread(std::make_unique<TVclErgoDriverThread>(source, signal, clearFlags)) {
  thread->OnData = [this] { notifyData(); };
  thread->OnStop = [this] { notifyStop(); };
  thread->OnError = [this] { notifyError(thread->getErrorText()); };
}

TVclErgoDriver::~TVclErgoDriver() = default;

void TVclErgoDriver::start() {
  thread->start();
}

void TVclErgoDriver::stop() {
  // Requested first, because waitFor returns only once the thread's execute has ended.
  thread->terminate();
  thread->waitFor();
}
