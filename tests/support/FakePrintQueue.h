#pragma once
// A print queue for tests that does with a job what CUPS does: it prints the pages of the
// "page-ranges" option (all without one), counted in the submitted document, and a job left
// with no page fails ("No pages left"). It can refuse jobs, or give them up after accepting
// them. What it printed is each page's text (pdftotext). Header-only: its users link the
// report engine (PrintQueue.h) and poppler-utils is installed.
#include <QPageRanges>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PrintQueue.h"

class FakePrintQueue : public PrintQueue {
 public:
  explicit FakePrintQueue(std::string name) : queue(std::move(name)) {}

  bool accepting = true;             // false: jobs are refused at submission
  bool givesUpJobs = false;          // true: accepted jobs fail later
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
  int jobs = 0;
  bool failing = false;
};
