#pragma once
// A print of a prepared report on a printer: every page on the printer's paper in the
// page's own orientation, drawn at its scale from the paper's top-left corner and never
// scaled to fit. The paper is the printer's (the one its print dialog shows, or its default
// where that is a paper it cannot feed, as a dialog may leave after a change of printer); the margins
// are none, or the printer's smallest where it refuses none. A page whose ink reaches past
// the printable area of that paper is cut, and the job tells which before printing.
// The pages printed are the printer's page ranges (all pages without ranges).
// A printer with an output file prints into it; else the pages go, as one PDF document, to
// the printer's print queue, with the paper, copies, duplex and the queue's own options but
// never its page ranges: the queue prints the document as it is.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PrintQueue.h"

class QObject;
class QPageSize;
class QPrinter;
class TfrReport;
struct TfrPreparedPage;

class TfrPrintJob {
 public:
  struct Cut {
    int page = 0;     // numbered from 1
    double mm = 0.0;  // how far the page's ink reaches past the printable area
  };

  // Names the printer's job after the report's title and prints on the whole sheet. The job
  // goes to `queue` when given, else to the CUPS queue of the printer's name.
  TfrPrintJob(const TfrReport& report, QPrinter& printer, std::shared_ptr<PrintQueue> queue = nullptr);
  // The queue the job goes to from now on (a print dialog's choice); null: the printer's.
  void sendTo(std::shared_ptr<PrintQueue> target) { queue = std::move(target); }

  // Offers the printer the first page's paper, which it takes only when it can feed it
  // (else it keeps a paper it feeds, its default when need be), and that page's
  // orientation: what a print dialog then shows, and what a print without one uses.
  void proposePaper();
  // The pages to print that the printer's paper cannot hold whole; empty when all fit.
  std::vector<Cut> cutPages();
  // For the user: the paper, the pages cut and by how many millimetres.
  std::string cutText(const std::vector<Cut>& cuts) const;

  // Prints the pages; false when the print did not go out (the painter could not start or
  // finish, the printer is in error, there is no queue, or the queue refused the job).
  bool print();
  // After a job went to a queue: asks the queue about it now and then without blocking, and
  // calls `tell` with a text for the user once the queue holds the job (paused or stopped)
  // and once it gives the job up. Stops with `owner`.
  void follow(QObject* owner, std::function<void(const std::string& text)> tell) const;
  // After a job went to a queue: waits up to `seconds` for the queue to print it or give it
  // up (a print to a file is printed at once).
  PrintQueue::JobState waitForEnd(double seconds);
  // For the user: why the print did not go out, with the queue's words when it gave any.
  std::string failureText() const;

 private:
  bool drawOn(QPrinter& target);
  PrintQueue::Options jobOptions() const;
  std::vector<int> pageNumbers() const;
  const TfrPreparedPage& page(int number) const;
  bool feeds(const QPageSize& paper) const;
  void takeFedPaper();
  // The page's orientation, then no margins or the printer's smallest.
  void orient(const TfrPreparedPage& page);

  const TfrReport& report;
  QPrinter& printer;
  std::shared_ptr<PrintQueue> queue;
  int job = 0;
  std::string reason;
};
