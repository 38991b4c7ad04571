#include "CupsPrintQueue.h"

#include <cups/cups.h>

#include <initializer_list>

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

namespace {

ipp_t* requestFor(ipp_op_t operation, const std::string& queue, std::initializer_list<const char*> wanted) {
  ipp_t* request = ippNewRequest(operation);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   queue.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(wanted.size()), nullptr, wanted.begin());
  return request;
}

std::string text(ipp_t* response, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_TEXT);
  const char* value = attribute ? ippGetString(attribute, 0, nullptr) : nullptr;
  return value ? value : "";
}

// Why a stopped (paused) queue holds its jobs: its message, else its reason keywords.
std::string stoppedReason(ipp_t* response) {
  std::string reason = text(response, "printer-state-message");
  if (!reason.empty()) return reason;
  ipp_attribute_t* keywords = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD);
  for (int i = 0; i < ippGetCount(keywords); ++i) {
    const std::string keyword = ippGetString(keywords, i, nullptr);
    if (keyword != "none") reason += (reason.empty() ? "" : ", ") + keyword;
  }
  return reason;
}

}  // namespace

PrintQueue::Progress CupsPrintQueue::progress(int job) {
  ipp_t* request = requestFor(IPP_OP_GET_JOB_ATTRIBUTES, queue,
                              {"job-state", "job-state-reasons", "job-printer-state-message"});
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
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
        progress.reason = text(response, "job-printer-state-message");
        break;
      default:
        // A paused queue (cupsdisable) or one a failure stopped holds the job: the job's own
        // reasons may say nothing of it, the queue's state does.
        ipp_t* printer =
            cupsDoRequest(CUPS_HTTP_DEFAULT,
                          requestFor(IPP_OP_GET_PRINTER_ATTRIBUTES, queue,
                                     {"printer-state", "printer-state-message", "printer-state-reasons"}),
                          "/");
        ipp_attribute_t* printerState = ippFindAttribute(printer, "printer-state", IPP_TAG_ENUM);
        if (printerState && ippGetInteger(printerState, 0) == IPP_PSTATE_STOPPED) {
          progress.state = JobState::held;
          progress.reason = stoppedReason(printer);
        }
        ippDelete(printer);
        break;
    }
  }
  ippDelete(response);
  return progress;
}
