#include "CupsPrintQueue.h"

#include <cups/cups.h>

PrintQueue::Submission CupsPrintQueue::submit(const std::string& pdfFile, const std::string& title,
                                              const Options& options) {
  cups_option_t* cupsOptions = nullptr;
  int count = 0;
  for (const auto& [key, value] : options)
    count = cupsAddOption(key.c_str(), value.c_str(), count, &cupsOptions);
  Submission submission;
  submission.job =
      cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), pdfFile.c_str(), title.c_str(), count, cupsOptions);
  if (submission.job == 0) submission.reason = cupsLastErrorString();
  cupsFreeOptions(count, cupsOptions);
  return submission;
}

PrintQueue::Progress CupsPrintQueue::progress(int job) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   queue.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  // A scheduler that does not answer tells nothing: the job is taken as still waiting.
  Progress progress;
  ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
  if (state) {
    switch (ippGetInteger(state, 0)) {
      case IPP_JSTATE_COMPLETED:
        progress.state = JobState::printed;
        break;
      case IPP_JSTATE_STOPPED:
      case IPP_JSTATE_CANCELED:
      case IPP_JSTATE_ABORTED:
        progress.state = JobState::failed;
        break;
      default:
        // A job waits for good on a queue that a failure stopped.
        if (ippContainsString(ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD),
                              "printer-stopped"))
          progress.state = JobState::failed;
        break;
    }
  }
  if (progress.state == JobState::failed)
    if (ipp_attribute_t* message = ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT))
      progress.reason = ippGetString(message, 0, nullptr);
  ippDelete(response);
  return progress;
}
