#pragma once
// A source whose reader thread fills a byte queue: start makes a new queue and reader,
// stop ends the reader and drops both. Sources derive from it and make their reader.
#include <memory>
#include <thread>

#include "TSource.h"
#include "TSourceBuffer.h"
#include "TSourceReader.h"

class TQueuedSource : public TSource {
 public:
  ~TQueuedSource() override;

  // A reader that cannot be made leaves the source idle and its failure propagates.
  void start() override;
  bool isHealthy() const override;
  int getStatus() const override;
  int available() const override;
  int read(char* buffer, int count) override;
  // Returns once the reader thread has ended.
  void stop() override;

 protected:
  TQueuedSource() = default;
  // The reader of one run, filling `queue`; may throw.
  virtual std::unique_ptr<TSourceReader> createReader(TSourceBuffer& queue) = 0;

 private:
  std::unique_ptr<TSourceBuffer> queue;
  std::unique_ptr<TSourceReader> reader;
  std::jthread thread;  // runs the reader; declared last so that it ends first
};
