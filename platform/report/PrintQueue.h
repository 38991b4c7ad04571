#pragma once
// A print queue that takes a job as a PDF file: CUPS's (CupsPrintQueue) or a test's stand-in.
// The job carries its options as given and nothing else, so the queue prints the document
// as it is.
#include <string>
#include <utility>
#include <vector>

class PrintQueue {
 public:
  using Options = std::vector<std::pair<std::string, std::string>>;
  struct Submission {
    int job = 0;         // the queue's job id; 0 when the queue refused the job
    std::string reason;  // the queue's words for a refusal
  };
  // held: the job waits on a queue that is paused or stopped.
  enum class JobState { waiting, held, printed, failed };
  struct Progress {
    JobState state = JobState::waiting;
    std::string reason;  // the queue's words for a failure or a hold
  };

  virtual ~PrintQueue() = default;
  virtual std::string name() const = 0;
  virtual Submission submit(const std::string& pdfFile, const std::string& title, const Options& options) = 0;
  virtual Progress progress(int job) = 0;
};
