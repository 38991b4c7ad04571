/*
 * Passes bytes from a producing thread to a consuming one, without ever waiting for data to
 * arrive.
 */
#include "TSourceBuffer.h"

#include <algorithm>
#include <climits>

void TSourceBuffer::put(const char* data, int count) {
  if (count <= 0) return;
  std::lock_guard guard(lock);
  bytes.insert(bytes.end(), data, data + count);
}

unsigned TSourceBuffer::take(char* buffer, unsigned count) {
  std::lock_guard guard(lock);
  // A short queue gives a short count, and an empty one gives 0.
  auto n = std::min<std::size_t>(count, bytes.size());
  auto end = bytes.begin() + static_cast<std::ptrdiff_t>(n);
  std::copy(bytes.begin(), end, buffer);
  bytes.erase(bytes.begin(), end);
  return static_cast<unsigned>(n);
}

int TSourceBuffer::getCount() const {
  std::lock_guard guard(lock);
  // The queue is unbounded, so its size may exceed an int.
  return static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
}
