#pragma once
// A print queue for tests that does with a job what CUPS does: it prints the pages of the
// "page-ranges" option (all without one), counted in the submitted document, and a job left
// with no page fails ("No pages left"). It can refuse jobs, give them up after accepting
// them, or hold them while paused. What it printed is each page's text (pdftotext).
// FakePrintQueues is a machine's set of them. Header-only: its users link the report engine
// (PrintQueues.h) and poppler-utils is installed.
#include <QPageRanges>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PrintQueues.h"

class FakePrintQueue : public PrintQueue {
 public:
  explicit FakePrintQueue(std::string name) : queue(std::move(name)) {}

  bool accepting = true;             // false: jobs are refused at submission
  bool givesUpJobs = false;          // true: accepted jobs fail later
  std::string pausedFor;             // not empty: paused (cupsdisable) with this reason
  int jobs = 0;                      // jobs accepted
  Options options;                   // of the last job
  std::vector<std::string> printed;  // the text of each page printed by the last job

  std::string name() const override { return queue; }

  Submission submit(const std::string& pdfFile, const std::string& title,
                    const Options& jobOptions) override {
    (void)title;
    if (!accepting) return {0, "Destination \"" + queue + "\" is not accepting jobs."};
    options = jobOptions;
    printed.clear();
    const int pages = pageCount(pdfFile);
    QPageRanges ranges;
    for (const auto& [key, value] : options)
      if (key == "page-ranges") ranges = QPageRanges::fromString(QString::fromStdString(value));
    for (int page = 1; page <= pages; ++page)
      if (ranges.isEmpty() || ranges.contains(page)) printed.push_back(pageText(pdfFile, page));
    ++jobs;
    failing = givesUpJobs || printed.empty();
    return {jobs, {}};
  }

  Progress progress(int) override {
    if (!pausedFor.empty()) return {JobState::held, pausedFor};
    if (failing) return {JobState::failed, printed.empty() ? "No pages left" : "Filter failed"};
    return {JobState::printed, {}};
  }

  // The text of a page of a PDF, trimmed.
  static std::string pageText(const std::filesystem::path& pdf, int page) {
    const std::string number = std::to_string(page);
    std::string text =
        output("pdftotext -layout -f " + number + " -l " + number + " '" + pdf.string() + "' -");
    const auto first = text.find_first_not_of(" \n\f");
    const auto last = text.find_last_not_of(" \n\f");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  }

  static int pageCount(const std::filesystem::path& pdf) {
    const std::string info = output("pdfinfo '" + pdf.string() + "'");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
  }

 private:
  static std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[256];
      while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
      pclose(pipe);
    }
    return text;
  }

  std::string queue;
  bool failing = false;
};

class FakePrintQueues : public PrintQueues {
 public:
  // The queues of the given names; `defaultQueue` empty: no system default.
  explicit FakePrintQueues(const std::vector<std::string>& names, std::string defaultQueue = {})
      : defaultQueue(std::move(defaultQueue)) {
    for (const std::string& name : names) queues[name] = std::make_shared<FakePrintQueue>(name);
  }

  FakePrintQueue& operator[](const std::string& name) { return *queues.at(name); }

  std::vector<std::string> names() const override {
    std::vector<std::string> known;
    for (const auto& entry : queues) known.push_back(entry.first);
    return known;
  }
  std::string defaultName() const override { return defaultQueue; }
  std::shared_ptr<PrintQueue> open(const std::string& name) override {
    const auto found = queues.find(name);
    return found == queues.end() ? nullptr : found->second;
  }

 private:
  std::map<std::string, std::shared_ptr<FakePrintQueue>> queues;
  std::string defaultQueue;
};
