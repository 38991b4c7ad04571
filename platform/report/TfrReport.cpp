/*
 * Holds the template pages and dataset pointers of a report, and the pages prepared from them.
 * Look-ups go through the pages in order and the first match wins. PrepareReport hands the whole
 * report to a ReportPreparer and stores its result, which ExportTo then walks, so exporting before
 * preparing gives a document without pages.
 */
#include "TfrReport.h"

#include "ErgoError.h"
#include "ReportPreparer.h"
#include "TfrExportFilter.h"
#include "TfrMemoView.h"
#include "TfrObjectRegistry.h"
#include "TfrUserDataset.h"

#include <TextCompare.h>

TfrReport::TfrReport() = default;
TfrReport::~TfrReport() = default;

// Pages are held by pointer, so the reference stays valid when more pages are added, until the
// page is deleted.
TfrPage& TfrReport::AddPage(int paperWidth, int paperHeight, int orientation) {
  Pages.push_back(std::make_unique<TfrPage>(paperWidth, paperHeight, orientation));
  return *Pages.back();
}

void TfrReport::DeletePage(int index) {
  if (index < 0 || index >= static_cast<int>(Pages.size())) return;
  Pages.erase(Pages.begin() + index);
}

void TfrReport::AddDataset(TfrUserDataset& dataset) {
  datasets_.push_back(&dataset);
}

TfrUserDataset* TfrReport::FindDataset(const std::string& name) const {
  // An empty name must not match a dataset that was left unnamed.
  if (name.empty()) return nullptr;
  for (auto* dataset : datasets_)
    if (text::equalsIgnoringCase(dataset->Name, name)) return dataset;
  return nullptr;
}

TfrView* TfrReport::FindObject(const std::string& name) const {
  for (const auto& page : Pages)
    if (auto* object = page->FindObject(name)) return object;
  return nullptr;
}

// Both look-ups come before the first change, so an unknown placeholder or class leaves the report
// as it was. The placeholder is sought on all pages, while the new object joins the page at
// pageIndex.
TfrView& TfrReport::ReplaceByObject(int pageIndex, const std::string& placeholder,
                                    const std::string& className, const std::string& name) {
  TfrView* memo = FindObject(placeholder);
  if (!memo) throw ErgoError("TfrReport::ReplaceByObject : " + placeholder);
  std::unique_ptr<TfrView> view = frCreateObject(gtAddIn, className);
  if (!view) throw ErgoError("TfrReport::ReplaceByObject : " + className);
  memo->Visible = false;
  view->Name = name;
  view->Parent = memo->Parent;
  view->x = memo->x;
  view->y = memo->y;
  view->dx = memo->dx;
  view->dy = memo->dy;
  view->FrameTyp = memo->FrameTyp;
  view->FrameWidth = memo->FrameWidth;
  view->FrameColor = memo->FrameColor;
  // Taken before the move below empties the pointer; the object itself stays where it is.
  TfrView& added = *view;
  Pages.at(pageIndex)->Add(std::move(view));
  return added;
}

TfrBand* TfrReport::FindBand(const std::string& name) const {
  for (const auto& page : Pages)
    if (auto* band = page->FindBand(name)) return band;
  return nullptr;
}

void TfrReport::PrepareReport() {
  // Cleared first, since an exception in Run would skip the assignment and leave the old pages.
  prepared_.clear();
  prepared_ = ReportPreparer(*this).Run();
}

void TfrReport::ExportTo(TfrExportFilter& filter) {
  filter.OnBeginDoc();
  for (const auto& page : prepared_) {
    filter.OnBeginPage(page->PaperWidth, page->PaperHeight);
    for (const auto& object : page->Objects) {
      filter.OnData(object->x, object->y, *object);
      // Line positions are relative to their memo: a line at x 20 in a memo at x 100 is reported
      // at 120.
      if (auto* memo = dynamic_cast<TfrMemoView*>(object.get()))
        for (const auto& line : memo->Lines)
          filter.OnText(memo->x + line.x, memo->y + line.y, line.Text, *memo);
    }
    filter.OnEndPage();
  }
  filter.OnEndDoc();
}
