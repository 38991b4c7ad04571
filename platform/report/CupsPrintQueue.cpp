/*
 * Sends PDF files to a CUPS queue and asks the scheduler about them later, through function
 * pointers resolved at run time. Both submit and progress first fetch the shared table from cups()
 * and stop with its error text if loading failed, so they call through it only once every symbol
 * was found. submit returns the job id; progress takes that id, sends IPP requests built by
 * requestFor and turns the answers into a state and a reason.
 */
#include "CupsPrintQueue.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <initializer_list>
#include <type_traits>

namespace {

// libcups, loaded at the first job: a program that prints through no queue (the PDF export, a
// test run) never loads it nor what it brings (TLS, Kerberos), which cost memory and start time.
struct Cups {
  decltype(&cupsAddOption) addOption = nullptr;
  decltype(&cupsPrintFile2) printFile = nullptr;
  decltype(&cupsLastErrorString) lastErrorString = nullptr;
  decltype(&cupsFreeOptions) freeOptions = nullptr;
  decltype(&ippNewRequest) newRequest = nullptr;
  decltype(&ippAddInteger) addInteger = nullptr;
  decltype(&httpAssembleURIf) assembleURIf = nullptr;
  decltype(&ippAddString) addString = nullptr;
  decltype(&cupsUser) user = nullptr;
  decltype(&ippAddStrings) addStrings = nullptr;
  decltype(&cupsDoRequest) doRequest = nullptr;
  decltype(&ippFindAttribute) findAttribute = nullptr;
  decltype(&ippGetInteger) getInteger = nullptr;
  decltype(&ippGetCount) getCount = nullptr;
  decltype(&ippGetString) getString = nullptr;
  decltype(&ippDelete) deleteRequest = nullptr;
  std::string error;  // why it could not be loaded; empty once loaded
};

// The static local is initialised once, even with several threads calling, and a failed load is
// kept as well: later calls return the same error without trying again. The handle stays open
// because the pointers are valid only while the library is loaded.
const Cups& cups() {
  static const Cups library = [] {
    Cups c;
    void* handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    const auto take = [handle, &c](auto& function, const char* name) {
      if (handle && !function)
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
      // Only the first failure is recorded: the loader's message when dlopen fails, otherwise the
      // first missing symbol, such as "libcups: cupsUser". The emptiness test also keeps dlerror
      // from being asked a second time, when it would return null.
      if (!function && c.error.empty()) c.error = handle ? std::string("libcups: ") + name : dlerror();
    };
    take(c.addOption, "cupsAddOption");
    take(c.printFile, "cupsPrintFile2");
    take(c.lastErrorString, "cupsLastErrorString");
    take(c.freeOptions, "cupsFreeOptions");
    take(c.newRequest, "ippNewRequest");
    take(c.addInteger, "ippAddInteger");
    take(c.assembleURIf, "httpAssembleURIf");
    take(c.addString, "ippAddString");
    take(c.user, "cupsUser");
    take(c.addStrings, "ippAddStrings");
    take(c.doRequest, "cupsDoRequest");
    take(c.findAttribute, "ippFindAttribute");
    take(c.getInteger, "ippGetInteger");
    take(c.getCount, "ippGetCount");
    take(c.getString, "ippGetString");
    take(c.deleteRequest, "ippDelete");
    return c;
  }();
  return library;
}

// Builds a request about one queue of the local scheduler; `wanted` limits the attributes that
// come back. A caller may add operation attributes before doRequest, which frees the request, so
// only responses are left to delete.
ipp_t* requestFor(const Cups& c, ipp_op_t operation, const std::string& queue,
                  std::initializer_list<const char*> wanted) {
  ipp_t* request = c.newRequest(operation);
  char uri[HTTP_MAX_URI];
  // The queue name is percent-encoded on its way into the URI: "a b" becomes "a%20b".
  c.assembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                 queue.c_str());
  c.addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  c.addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, c.user());
  c.addStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
               static_cast<int>(wanted.size()), nullptr, wanted.begin());
  return request;
}

std::string text(const Cups& c, ipp_t* response, const char* name) {
  ipp_attribute_t* attribute = c.findAttribute(response, name, IPP_TAG_TEXT);
  const char* value = attribute ? c.getString(attribute, 0, nullptr) : nullptr;
  return value ? value : "";
}

// Why a stopped (paused) queue holds its jobs: its message, else its reason keywords.
std::string stoppedReason(const Cups& c, ipp_t* response) {
  std::string reason = text(c, response, "printer-state-message");
  if (!reason.empty()) return reason;
  ipp_attribute_t* keywords = c.findAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD);
  for (int i = 0; i < c.getCount(keywords); ++i) {
    const std::string keyword = c.getString(keywords, i, nullptr);
    // The keyword "none" stands for no reason and is dropped: "paused" and "media-empty" give
    // "paused, media-empty", while "none" alone gives an empty string.
    if (keyword != "none") reason += (reason.empty() ? "" : ", ") + keyword;
  }
  return reason;
}

}  // namespace

PrintQueue::Submission CupsPrintQueue::submit(const std::string& pdfFile, const std::string& title,
                                              const Options& options) {
  const Cups& c = cups();
  Submission submission;
  if (!c.error.empty()) {
    submission.reason = c.error;
    return submission;
  }
  cups_option_t* cupsOptions = nullptr;
  int count = 0;
  // addOption may move the array and returns its new length, so both are carried from call to
  // call. A repeated key replaces the earlier value without raising the count.
  for (const auto& [key, value] : options)
    count = c.addOption(key.c_str(), value.c_str(), count, &cupsOptions);
  submission.job =
      c.printFile(CUPS_HTTP_DEFAULT, queue.c_str(), pdfFile.c_str(), title.c_str(), count, cupsOptions);
  // The text describes the latest CUPS request of this thread, so it is copied before another one
  // can replace it.
  if (submission.job == 0) submission.reason = c.lastErrorString();
  c.freeOptions(count, cupsOptions);
  return submission;
}

PrintQueue::Progress CupsPrintQueue::progress(int job) {
  const Cups& c = cups();
  if (!c.error.empty()) return {JobState::failed, c.error};
  ipp_t* request = requestFor(c, IPP_OP_GET_JOB_ATTRIBUTES, queue,
                              {"job-state", "job-state-reasons", "job-printer-state-message"});
  c.addInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  ipp_t* response = c.doRequest(CUPS_HTTP_DEFAULT, request, "/");
  // A scheduler that does not answer tells nothing: the job is taken as still waiting.
  Progress progress;
  // An answer that lacks job-state also leaves the job waiting, with no reason.
  ipp_attribute_t* state = c.findAttribute(response, "job-state", IPP_TAG_ENUM);
  if (state) {
    switch (c.getInteger(state, 0)) {
      case IPP_JSTATE_COMPLETED:
        progress.state = JobState::printed;
        break;
      case IPP_JSTATE_STOPPED:
      case IPP_JSTATE_CANCELED:
      case IPP_JSTATE_ABORTED:
        progress.state = JobState::failed;
        progress.reason = text(c, response, "job-printer-state-message");
        break;
      default:
        // A paused queue (cupsdisable) or one a failure stopped holds the job: the job's own
        // reasons may say nothing of it, the queue's state does.
        ipp_t* printer =
            c.doRequest(CUPS_HTTP_DEFAULT,
                        requestFor(c, IPP_OP_GET_PRINTER_ATTRIBUTES, queue,
                                   {"printer-state", "printer-state-message", "printer-state-reasons"}),
                        "/");
        // The job counts as held only if this second answer arrives and says stopped; a pending or
        // processing job on a running queue stays waiting.
        ipp_attribute_t* printerState = c.findAttribute(printer, "printer-state", IPP_TAG_ENUM);
        if (printerState && c.getInteger(printerState, 0) == IPP_PSTATE_STOPPED) {
          progress.state = JobState::held;
          progress.reason = stoppedReason(c, printer);
        }
        c.deleteRequest(printer);
        break;
    }
  }
  c.deleteRequest(response);
  return progress;
}
