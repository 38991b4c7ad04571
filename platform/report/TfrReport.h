#pragma once
// A report: a title, template pages and the user datasets their bands run on. Preparing
// it runs the bands over the datasets, asks the program for the values of bracketed names
// and lets it fill objects just before they print, and produces prepared pages that the
// renderer draws, a print job prints (TfrPrintJob) and an export filter receives.
#include "TfrPage.h"
#include "TfrPreparedPage.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TfrExportFilter;
class TfrUserDataset;

class TfrReport {
 public:
  TfrReport();
  ~TfrReport();
  TfrReport(const TfrReport&) = delete;
  TfrReport& operator=(const TfrReport&) = delete;

  std::string Title;
  std::vector<std::unique_ptr<TfrPage>> Pages;

  // Value callback, once for every bracketed name of an object each time the object is
  // prepared: name is the text between the brackets, value starts empty. A value left
  // empty gives the built-ins: "DATE" the printing date in the short date format
  // with a four-digit year,
  // "PAGE#" the number of the prepared page; any other name then expands to empty text.
  std::function<void(const std::string& name, std::string& value)> OnGetValue;
  // Rectangle callback, once for every object of a band instance (visible or not) just
  // before it prints, with the datasets at the current record and before the object's
  // names are expanded. It may change the object; one it leaves invisible is not printed.
  std::function<void(std::vector<std::string>& memo, TfrView& view)> OnEnterRect;

  TfrPage& AddPage(int paperWidth = 2100, int paperHeight = 2970, int orientation = poPortrait);
  void DeletePage(int index);

  // Datasets the bands name; the report does not own them.
  void AddDataset(TfrUserDataset& dataset);
  TfrUserDataset* FindDataset(const std::string& name) const;

  // Look-ups over all pages in order, by name without regard to case; null when absent.
  TfrView* FindObject(const std::string& name) const;
  // An add-in object of the registered class in place of the placeholder object: the
  // placeholder is hidden, the new object takes its band, position, size and frame and its
  // name, and joins the objects of the page. Raises ErgoError naming the placeholder or the
  // class when either is unknown.
  TfrView& ReplaceByObject(int pageIndex, const std::string& placeholder, const std::string& className,
                           const std::string& name);
  TfrBand* FindBand(const std::string& name) const;

  // Runs the templates and replaces the prepared pages. Exceptions of the callbacks and
  // datasets pass through; the prepared pages are then empty.
  void PrepareReport();
  const std::vector<std::unique_ptr<TfrPreparedPage>>& PreparedPages() const { return prepared_; }

  // Walks the prepared pages, handing every page, object and memo line to the filter.
  void ExportTo(TfrExportFilter& filter);

 private:
  std::vector<TfrUserDataset*> datasets_;
  std::vector<std::unique_ptr<TfrPreparedPage>> prepared_;
};
