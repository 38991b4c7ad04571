/*
 * Runs execute and turns an exception or unrequested return into unhealthy.
 */
#include "TSourceReader.h"

void TSourceReader::run(std::stop_token stop) {
  try {
    execute(stop);
  } catch (...) {
    healthy = false;
    return;
  }
  if (!stop.stop_requested()) healthy = false;
}
