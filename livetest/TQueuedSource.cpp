/*
 * Runs a reader on its own thread to fill a byte queue that read empties; while idle, it reports
 * no bytes and is not healthy.
 */
#include "TQueuedSource.h"

TQueuedSource::~TQueuedSource() {
  stop();
}

void TQueuedSource::start() {
  if (reader || queue) return;
  // Locals hold both until createReader succeeds, so a throw leaves the members empty.
  auto newQueue = std::make_unique<TSourceBuffer>();
  auto newReader = createReader(*newQueue);
  queue = std::move(newQueue);
  reader = std::move(newReader);
  thread = std::jthread([worker = reader.get()](std::stop_token stop) { worker->run(stop); });
}

bool TQueuedSource::isHealthy() const {
  return reader && reader->isHealthy();
}

int TQueuedSource::getStatus() const {
  return reader ? reader->getStatus() : 0;
}

int TQueuedSource::available() const {
  return queue ? queue->getCount() : 0;
}

int TQueuedSource::read(char* buffer, int count) {
  if (!queue || count <= 0) return 0;
  return static_cast<int>(queue->take(buffer, static_cast<unsigned>(count)));
}

void TQueuedSource::stop() {
  if (!reader) return;
  thread.request_stop();
  // The thread uses the reader and queue, so it must end before they are freed.
  thread.join();
  reader.reset();
  queue.reset();
}
