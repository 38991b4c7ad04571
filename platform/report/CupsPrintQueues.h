#pragma once
// The machine's CUPS queues, as Qt's print support lists them.
#include "PrintQueues.h"

class CupsPrintQueues : public PrintQueues {
 public:
  std::vector<std::string> names() const override;
  std::string defaultName() const override;
  std::shared_ptr<PrintQueue> open(const std::string& name) override;
};
