#pragma once
// Byte queue between a source's reader thread and the acquisition driver: unbounded,
// oldest bytes first, every operation under the queue's lock.
#include <deque>
#include <mutex>

class TSourceBuffer {
 public:
  void put(const char* data, int count);
  // Moves up to `count` bytes from the front into `buffer`; returns how many.
  unsigned take(char* buffer, unsigned count);
  int getCount() const;

 private:
  mutable std::mutex lock;
  std::deque<char> bytes;
};
