#pragma once
// A print of a prepared report on a printer: every page on the printer's paper in the
// page's own orientation, drawn at its scale from the paper's top-left corner and never
// scaled to fit. The paper is the printer's (the one its print dialog shows, or its default
// where that is a paper it cannot feed, as a dialog may leave after a change of printer); the margins
// are none, or the printer's smallest where it refuses none. A page whose ink reaches past
// the printable area of that paper is cut, and the job tells which before printing.
// The pages printed are the printer's page ranges (all pages without ranges).
#include <string>
#include <vector>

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

  // Names the printer's job after the report's title and prints on the whole sheet.
  TfrPrintJob(const TfrReport& report, QPrinter& printer);

  // Offers the printer the first page's paper, which it takes only when it can feed it
  // (else it keeps a paper it feeds, its default when need be), and that page's
  // orientation: what a print dialog then shows, and what a print without one uses.
  void proposePaper();
  // The pages to print that the printer's paper cannot hold whole; empty when all fit.
  std::vector<Cut> cutPages();
  // For the user: the paper, the pages cut and by how many millimetres.
  std::string cutText(const std::vector<Cut>& cuts) const;

  // Prints the pages; false when the print did not go out (the painter could not start or
  // finish on the printer, or the printer is in error).
  bool print();
  // For the user: why the print did not go out.
  std::string failureText() const;

 private:
  std::vector<int> pageNumbers() const;
  const TfrPreparedPage& page(int number) const;
  bool feeds(const QPageSize& paper) const;
  void takeFedPaper();
  // The page's orientation, then no margins or the printer's smallest.
  void orient(const TfrPreparedPage& page);

  const TfrReport& report;
  QPrinter& printer;
};
