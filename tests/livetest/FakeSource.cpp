/*
 * Queues samples as bytes, low byte first, for the reader to take, and counts starts, reads and
 * stops. Nothing is available before start has completed or after stop.
 */
#include "FakeSource.h"

#include <algorithm>
#include <climits>

void FakeSource::putFrames(int count, short value) {
  std::vector<char> bytes;
  for (int i = 0; i < count * channels; ++i) {
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8 & 0xFF));
  }
  putBytes(bytes);
}

void FakeSource::start() {
  // Counted before onStart, so a start that throws still counts but leaves running false.
  ++starts;
  if (onStart) onStart();
  running = true;
}

int FakeSource::available() const {
  if (!running) return 0;
  return endless ? INT_MAX / 2 : queue.getCount() + overstated;
}

int FakeSource::read(char* buffer, int count) {
  ++reads;
  if (!endless) return static_cast<int>(queue.take(buffer, static_cast<unsigned>(count)));
  // Low byte 1 and high byte 0 make each sample 1.
  for (int i = 0; i < count; ++i) buffer[i] = i % 2 == 0 ? 1 : 0;
  return count;
}

void FakeSource::stop() {
  ++stops;
  running = false;
}
