#pragma once
// A CUPS print queue reached through libcups: the job's id at submission, or the queue's
// refusal, and the job's state asked of the scheduler later.
#include "PrintQueue.h"

class CupsPrintQueue : public PrintQueue {
 public:
  explicit CupsPrintQueue(std::string queue) : queue(std::move(queue)) {}

  std::string name() const override { return queue; }
  Submission submit(const std::string& pdfFile, const std::string& title, const Options& options) override;
  Progress progress(int job) override;

 private:
  std::string queue;
};
