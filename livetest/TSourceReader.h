#pragma once
// Internal to the sources: the work of a source's reader thread. It runs until told to
// stop; a run that ends otherwise (a failure, or nothing to deliver) leaves the reader
// dead, and its source unhealthy, so that acquisition ends instead of waiting forever.
#include <atomic>
#include <stop_token>

class TSourceReader {
 public:
  virtual ~TSourceReader() = default;

  // The thread's body; never throws.
  void run(std::stop_token stop);
  bool isHealthy() const { return healthy; }
  int getStatus() const { return 0; }

 protected:
  virtual void execute(std::stop_token stop) = 0;

 private:
  std::atomic<bool> healthy = true;
};
