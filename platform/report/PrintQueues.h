#pragma once
// The print queues of the machine: their names, the system's default, and a queue to send
// jobs to. CUPS's (CupsPrintQueues) or a test's stand-in.
#include <memory>
#include <string>
#include <vector>

#include "PrintQueue.h"

class PrintQueues {
 public:
  virtual ~PrintQueues() = default;
  virtual std::vector<std::string> names() const = 0;
  // Empty when the system has no default queue.
  virtual std::string defaultName() const = 0;
  virtual std::shared_ptr<PrintQueue> open(const std::string& name) = 0;

  // The queue a print goes to: `chosenLast` while the machine has it, else the default;
  // empty with neither.
  std::string destination(const std::string& chosenLast) const;
};
