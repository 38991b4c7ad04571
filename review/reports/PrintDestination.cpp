/*
 * Keeps the last used queue in the settings database; without a database the lookup starts from an
 * empty name and remembering does nothing.
 */
#include "PrintDestination.h"

#include "PrintQueues.h"
#include "TErgoDatabase.h"

namespace {

constexpr const char* lastQueueKey = "printer/lastQueue";

}  // namespace

namespace print_destination {

std::string queueName(const PrintQueues& queues) {
  return queues.destination(ergoDatabase ? ergoDatabase->getConfigString(lastQueueKey) : std::string());
}

void remember(const std::string& queue) {
  if (ergoDatabase && !queue.empty()) ergoDatabase->setConfigString(lastQueueKey, queue);
}

}  // namespace print_destination
