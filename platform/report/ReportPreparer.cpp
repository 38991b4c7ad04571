/*
 * Lays report templates out as finished pages. ReportPreparer::Run splits each template page into
 * passes, one for each run of cross columns that fits the width, and a PagePass prints its bands
 * downwards from cursor_. A band is first built as an Instance, with its objects cloned, expanded
 * and measured relative to the band's top, and only then put on the current page, so it can still
 * move to a new one. All passes append to the same page list, whose size serves as the page
 * number.
 */
#include "ReportPreparer.h"

#include "TfrMemoView.h"
#include "TfrReport.h"
#include "TfrRichView.h"
#include "TfrUserDataset.h"
#include "WorkstationLocale.h"

#include <QDate>
#include <QLocale>
#include <algorithm>

namespace {

// Stands for the page number until the page of a band instance is known.
const std::string pageNumberMark = "\x01PAGE#\x01";

// The search resumes after the inserted text, so a replacement that contains `what` is not
// replaced again.
void replaceAll(std::string& text, const std::string& what, const std::string& by) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
    text.replace(at, what.size(), by);
}

// A data band with its header, footer and, for a master, its detail groups.
struct Group {
  TfrBand* header = nullptr;
  TfrBand* data = nullptr;
  TfrBand* footer = nullptr;
  std::vector<Group> details;
};

// The copies of one band's objects, placed relative to the band's top, before they go on
// a page.
struct Instance {
  std::vector<std::unique_ptr<TfrView>> objects;
  // Expanded texts that hold the page-number mark, kept to be numbered again when the
  // instance moves to the next page.
  struct Numbered {
    // Points into `objects`, so it holds only until put hands those over; put clears both lists
    // together.
    TfrView* object;
    std::vector<std::string> lines;
  };
  std::vector<Numbered> numbered;
  int height = 0;
  bool stretched = false;
  // The band's designed height, from which finish starts afresh each time it runs.
  int templateHeight = 0;
};

// Prints one template page for the cross columns from crossFirst on, crossCount of them. The first
// pass alone places the objects that belong to no band, and the last pass alone places the cross
// footer's objects.
class PagePass {
 public:
  PagePass(TfrReport& report, TfrPage& page, std::vector<std::unique_ptr<TfrPreparedPage>>& pages,
           int crossFirst, int crossCount, bool firstPass, bool lastPass)
      : report_(report),
        page_(page),
        pages_(pages),
        crossFirst_(crossFirst),
        crossCount_(crossCount),
        firstPass_(firstPass),
        lastPass_(lastPass) {}

  void Run();

 private:
  std::vector<Group> groups();
  void runGroup(const Group& group);
  bool subsetEmpty(const Group& group);
  void print(TfrBand* band);
  Instance build(TfrBand& band);
  void addObject(Instance& instance, const TfrView& object, const TfrBand* band, int shift);
  void finish(Instance& instance);
  std::vector<std::string> fill(Instance& instance, int height);
  void put(Instance& instance, int top);
  int bodyBottom() const;
  void newPage();
  void endPage();
  std::string expand(const std::string& text);

  TfrReport& report_;
  TfrPage& page_;
  std::vector<std::unique_ptr<TfrPreparedPage>>& pages_;
  int crossFirst_, crossCount_;
  bool firstPass_, lastPass_;

  TfrBand* pageHeader_ = nullptr;
  TfrBand* pageFooter_ = nullptr;
  TfrBand* crossData_ = nullptr;
  TfrBand* crossFooter_ = nullptr;
  TfrPreparedPage* current_ = nullptr;
  bool absolutesDone_ = false;
  // A page break waits here until another band prints, so a break after the last band adds no
  // blank page.
  bool breakPending_ = false;
  int cursor_ = 0;
  int bodyTop_ = 0;  // below the page's headers
  // Headers of the groups now running, outermost first; newPage prints them again in this order.
  std::vector<TfrBand*> repeatedHeaders_;
};

void PagePass::Run() {
  for (const auto& band : page_.Bands) {
    if (!band->Visible) continue;
    // The first visible band of each of these types is used, and later ones are ignored.
    if (band->Typ == btPageHeader && !pageHeader_) pageHeader_ = band.get();
    if (band->Typ == btPageFooter && !pageFooter_) pageFooter_ = band.get();
    if (band->Typ == btCrossData && !crossData_) crossData_ = band.get();
    if (band->Typ == btCrossFooter && !crossFooter_) crossFooter_ = band.get();
  }
  // A page must exist before any band prints, since put writes to current_. This call also prints
  // the page header, so report titles come below it.
  newPage();
  TfrBand* summary = nullptr;
  for (const auto& band : page_.Bands)
    if (band->Visible && band->Typ == btReportTitle) print(band.get());
  for (const auto& group : groups()) runGroup(group);
  for (const auto& band : page_.Bands)
    if (band->Visible && band->Typ == btReportSummary && !summary) summary = band.get();
  print(summary);
  endPage();
}

// The data bands in top-to-bottom order, each with the header above it and the footer
// below it; detail bands join the master above them.
std::vector<Group> PagePass::groups() {
  std::vector<TfrBand*> bands;
  for (const auto& band : page_.Bands)
    if (band->Visible) bands.push_back(band.get());
  // A stable sort keeps bands with the same top in template order.
  std::stable_sort(bands.begin(), bands.end(), [](TfrBand* a, TfrBand* b) { return a->y < b->y; });

  std::vector<Group> result;
  TfrBand* masterHeader = nullptr;
  TfrBand* detailHeader = nullptr;
  for (auto* band : bands) {
    switch (band->Typ) {
      case btMasterHeader:
        masterHeader = band;
        break;
      case btDetailHeader:
        detailHeader = band;
        break;
      case btMasterData:
        result.push_back({masterHeader, band, nullptr, {}});
        // The header is used up by this data band, so the next master does not inherit it.
        masterHeader = nullptr;
        break;
      case btDetailData:
        // A detail with no group above it becomes a top-level group, and later details join it as
        // they would a master.
        if (result.empty())
          result.push_back({detailHeader, band, nullptr, {}});
        else
          result.back().details.push_back({detailHeader, band, nullptr, {}});
        detailHeader = nullptr;
        break;
      case btMasterFooter:
        if (!result.empty()) result.back().footer = band;
        break;
      case btDetailFooter:
        if (!result.empty()) {
          // The footer closes the latest detail. With no details, the group itself takes it, which
          // covers a detail band that became a top-level group.
          auto& target = result.back().details.empty() ? result.back() : result.back().details.back();
          target.footer = band;
        }
        break;
      default:
        break;
    }
  }
  return result;
}

// Tells whether the current master record is to be skipped because each of its details has no
// records. One detail without a dataset, or with a record, is enough to print it. The rewinding
// here does no harm to printing, as runGroup rewinds each detail again.
bool PagePass::subsetEmpty(const Group& group) {
  if (group.details.empty() || group.data->PrintIfSubsetEmpty) return false;
  for (const auto& detail : group.details) {
    auto* dataset = report_.FindDataset(detail.data->DataSet);
    if (!dataset) return false;
    dataset->First();
    if (!dataset->Eof()) return false;
  }
  return true;
}

// Prints the group's records and, within each, its details by recursion. The header waits for the
// first record that is not skipped, so a group that prints no record shows neither header nor
// footer. Without a dataset the data band is considered once.
void PagePass::runGroup(const Group& group) {
  auto* dataset = report_.FindDataset(group.data->DataSet);
  bool printed = false;
  if (dataset) dataset->First();
  for (bool once = true; dataset ? !dataset->Eof() : once; once = false) {
    if (!subsetEmpty(group)) {
      if (!printed) {
        print(group.header);
        // Registered only after it has printed: if the header itself moves to a new page, newPage
        // would otherwise print it there a second time.
        if (group.header && group.header->RepeatHeader) repeatedHeaders_.push_back(group.header);
      }
      printed = true;
      print(group.data);
      for (const auto& detail : group.details) runGroup(detail);
    }
    if (dataset) dataset->Next();
  }
  // Pushed only if something printed, so popped under the same condition. Popping before the
  // footer means a footer that moves to a new page does not bring this header along.
  if (group.header && group.header->RepeatHeader && printed) repeatedHeaders_.pop_back();
  if (printed) print(group.footer);
}

// Replaces each [name] by the value from OnGetValue; DATE and PAGE# have fallbacks when that value
// is empty, and other names without a value vanish. Inserted values are not expanded again. A
// bracket that is never closed is copied as it is: with no value supplied, "Page [PAGE#] of [X"
// becomes "Page ", the mark and " of [X".
std::string PagePass::expand(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto open = text.find('[', at);
    const auto close = open == std::string::npos ? std::string::npos : text.find(']', open + 1);
    if (close == std::string::npos) {
      out.append(text, at, std::string::npos);
      break;
    }
    out.append(text, at, open - at);
    const std::string name = text.substr(open + 1, close - open - 1);
    std::string value;
    if (report_.OnGetValue) report_.OnGetValue(name, value);
    if (value.empty() && name == "DATE")
      value = QLocale().toString(QDate::currentDate(), workstationShortDateFormat()).toStdString();
    if (value.empty() && name == "PAGE#") value = pageNumberMark;
    out += value;
    at = close + 1;
  }
  return out;
}

void PagePass::addObject(Instance& instance, const TfrView& object, const TfrBand* band, int shift) {
  auto copy = object.clone();
  // The handler runs before expansion and before the visibility test, so it can change the text or
  // hide this one copy; the template stays as it was.
  if (report_.OnEnterRect) report_.OnEnterRect(copy->Memo, *copy);
  if (!copy->Visible) return;
  copy->Parent = nullptr;
  copy->x += shift;
  // Template positions are measured on the page, so the band's top is taken off. Objects without a
  // band keep their page position.
  if (band) copy->y -= band->y;
  const auto numbered = [](const std::string& text) {
    return text.find(pageNumberMark) != std::string::npos;
  };
  if (copy->Typ == gtMemo) {
    for (auto& line : copy->Memo) line = expand(line);
    if (std::any_of(copy->Memo.begin(), copy->Memo.end(), numbered))
      instance.numbered.push_back({copy.get(), copy->Memo});
  } else if (auto* rich = dynamic_cast<TfrRichView*>(copy.get()); rich && rich->ExpandVariables) {
    rich->RichText = expand(rich->RichText);
    if (numbered(rich->RichText)) instance.numbered.push_back({copy.get(), {rich->RichText}});
  }
  instance.objects.push_back(std::move(copy));
}

// Makes a fresh copy of the band for the current records. Objects are sorted by their left edge
// into cross-data columns, cross-footer objects and ordinary ones, and finish then sets the
// height.
Instance PagePass::build(TfrBand& band) {
  Instance instance;
  instance.stretched = band.Stretched;
  instance.templateHeight = band.dy;
  const auto inRange = [](const TfrView& object, const TfrBand* cross) {
    // The right edge is excluded: a cross band at 100 with width 50 takes objects from 100 to 149,
    // and one at 150 falls outside.
    return cross && object.x >= cross->x && object.x < cross->x + cross->dx;
  };
  std::vector<const TfrView*> crossObjects, footerObjects;
  for (const auto& object : page_.Objects) {
    if (object->Parent != &band) continue;
    if (inRange(*object, crossData_))
      crossObjects.push_back(object.get());
    else if (crossData_ && inRange(*object, crossFooter_))
      footerObjects.push_back(object.get());
    else
      addObject(instance, *object, &band, 0);
  }
  if (!crossObjects.empty()) {
    auto* dataset = report_.FindDataset(crossData_->DataSet);
    if (dataset) dataset->First();
    // Earlier passes have printed the first crossFirst_ records, so they are stepped over each
    // time a band is built.
    for (int skipped = 0; dataset && skipped < crossFirst_ && !dataset->Eof(); ++skipped) dataset->Next();
    for (int column = 0; column < crossCount_ && !(dataset && dataset->Eof()); ++column) {
      for (const auto* object : crossObjects) addObject(instance, *object, &band, column * crossData_->dx);
      if (dataset) dataset->Next();
    }
  }
  // The cross footer follows the last column of this pass: with 4 columns of width 50 it moves
  // right by 3 * 50 = 150. With one column or none it stays where the template has it.
  if (lastPass_)
    for (const auto* object : footerObjects)
      addObject(instance, *object, &band, std::max(0, crossCount_ - 1) * crossData_->dx);
  finish(instance);
  return instance;
}

// Puts the page number in and lays the text out; the height follows the stretched memos.
void PagePass::finish(Instance& instance) {
  // newPage has already added the current page, so the size is its number counted from 1. After a
  // move to another page this must run again, working from the kept lines because the object's own
  // text no longer holds the mark.
  const std::string number = std::to_string(pages_.size());
  instance.height = instance.templateHeight;
  for (auto& [object, lines] : instance.numbered) {
    auto numberedLines = lines;
    for (auto& line : numberedLines) replaceAll(line, pageNumberMark, number);
    if (object->Typ == gtMemo)
      object->Memo = std::move(numberedLines);
    else
      static_cast<TfrRichView*>(object)->RichText = numberedLines.front();
  }
  for (auto& object : instance.objects)
    if (object->Typ == gtMemo) static_cast<TfrMemoView*>(object.get())->LayoutText();
  for (auto& object : instance.objects) {
    // Growth needs both the band and the memo to be stretched. A memo at y 4 whose text needs 36
    // gets dy 36, and a band designed 20 high becomes max(20, 4 + 36) = 40. The memo is laid out
    // again because its height has changed.
    if (object->Typ != gtMemo || !instance.stretched || !object->Stretched) continue;
    auto* memo = static_cast<TfrMemoView*>(object.get());
    memo->dy = std::max(memo->dy, memo->TextHeight());
    memo->LayoutText();
    instance.height = std::max(instance.height, memo->y + memo->dy);
  }
}

// Turns band-relative positions into page positions and gives the objects to the current page,
// leaving the instance empty.
void PagePass::put(Instance& instance, int top) {
  for (auto& object : instance.objects) {
    object->y += top;
    current_->Objects.push_back(std::move(object));
  }
  instance.objects.clear();
  instance.numbered.clear();
}

// Stretches the instance down to the height: objects anchored at the bottom grow with it,
// those of the last part move with it, and rich texts keep the lines that fit. The rest of
// each rich text, in object order.
std::vector<std::string> PagePass::fill(Instance& instance, int height) {
  std::vector<std::string> rest;
  for (auto& object : instance.objects) {
    // The new height must be set before SplitAt uses it to decide which lines fit. instance.height
    // changes only after the loop, because every object needs the same difference.
    if (object->AnchorBottom) object->dy += height - instance.height;
    if (object->LastPartOnly) object->y += height - instance.height;
    if (auto* rich = dynamic_cast<TfrRichView*>(object.get())) rest.push_back(rich->SplitAt(object->dy));
  }
  instance.height = height;
  return rest;
}

// Lowest position for body bands: a page 1000 high with a bottom margin of 30 and a footer of 50
// leaves room down to 920.
int PagePass::bodyBottom() const {
  return page_.Height() - page_.BottomMargin - (pageFooter_ ? pageFooter_->dy : 0);
}

void PagePass::print(TfrBand* band) {
  if (!band) return;
  if (breakPending_) {
    breakPending_ = false;
    endPage();
    newPage();
  }
  Instance instance = build(*band);
  // A band that does not fit moves to a new page only if something is already printed below the
  // headers. One taller than the whole body therefore prints where it is instead of leaving an
  // empty page.
  if (cursor_ + instance.height > bodyBottom() && cursor_ > bodyTop_) {
    endPage();
    newPage();
    // Renumbers and measures the same copies; building them anew would call the report's handlers
    // a second time.
    finish(instance);
  }
  if (band->FillsPage) {
    // Each page takes what fits of the rich texts; the band prints again with the rest.
    const auto room = [&] { return std::max(instance.height, bodyBottom() - cursor_); };
    for (auto rest = fill(instance, room());
         std::any_of(rest.begin(), rest.end(), [](const std::string& text) { return !text.empty(); });
         rest = fill(instance, room())) {
      // More text follows, so objects meant for the last part are left off this page; the next
      // build creates them again.
      std::erase_if(instance.objects, [](const auto& object) { return object->LastPartOnly; });
      put(instance, cursor_);
      endPage();
      newPage();
      instance = build(*band);
      // The new copies hold the full text again, so it is overwritten by what is left. Remainders
      // and rich texts are matched by their order, which fill and build both take from the
      // template.
      auto text = rest.begin();
      for (auto& object : instance.objects)
        if (auto* rich = dynamic_cast<TfrRichView*>(object.get()); rich && text != rest.end())
          rich->RichText = *text++;
    }
  }
  put(instance, cursor_);
  cursor_ += instance.height;
  if (band->PageBreak) breakPending_ = true;
}

void PagePass::newPage() {
  pages_.push_back(std::make_unique<TfrPreparedPage>());
  current_ = pages_.back().get();
  current_->PaperWidth = page_.SheetWidth();
  current_->PaperHeight = page_.SheetHeight();
  current_->Width = page_.Width();
  current_->Height = page_.Height();
  cursor_ = page_.TopMargin;
  // True once for each template page, as later passes start with firstPass_ false. A page header
  // barred from the first page therefore does print on the pages of continued columns.
  const bool firstPage = firstPass_ && !absolutesDone_;
  if (firstPage) {
    absolutesDone_ = true;
    Instance absolute;
    for (const auto& object : page_.Objects)
      if (!object->Parent) addObject(absolute, *object, nullptr, 0);
    // This instance is not stretched, so its memos keep their designed height.
    finish(absolute);
    put(absolute, 0);
  }
  if (pageHeader_ && (pageHeader_->PrintOnFirstPage || !firstPage)) {
    Instance header = build(*pageHeader_);
    put(header, cursor_);
    cursor_ += header.height;
  }
  for (auto* repeated : repeatedHeaders_) {
    Instance header = build(*repeated);
    put(header, cursor_);
    cursor_ += header.height;
  }
  // print compares cursor_ with this to tell whether the page has any body content yet.
  bodyTop_ = cursor_;
}

void PagePass::endPage() {
  if (!pageFooter_) return;
  // Built when the page closes, so its values are those of that moment. It is placed upwards from
  // the bottom margin by its actual height.
  Instance footer = build(*pageFooter_);
  put(footer, page_.Height() - page_.BottomMargin - footer.height);
}

// The number of records of the cross-data band's dataset (one when it has none).
int crossColumns(TfrReport& report, const TfrPage& page) {
  for (const auto& band : page.Bands) {
    if (!band->Visible || band->Typ != btCrossData) continue;
    auto* dataset = report.FindDataset(band->DataSet);
    if (!dataset) return 1;
    int count = 0;
    // Counting leaves the dataset at its end; build rewinds it before use.
    for (dataset->First(); !dataset->Eof(); dataset->Next()) ++count;
    return count;
  }
  return 0;
}

}  // namespace

std::vector<std::unique_ptr<TfrPreparedPage>> ReportPreparer::Run() {
  std::vector<std::unique_ptr<TfrPreparedPage>> pages;
  for (const auto& page : report_.Pages) {
    const TfrBand* cross = nullptr;
    for (const auto& band : page->Bands)
      if (band->Visible && band->Typ == btCrossData && !cross) cross = band.get();
    const int columns = cross ? crossColumns(report_, *page) : 0;
    // Columns that do not fit beside each other continue on further pages.
    int perPass = columns;
    // With width 1000, right margin 40, cross band at 200 and columns 150 wide, (1000 - 40 - 200)
    // / 150 gives 5 a pass, so 12 columns take passes of 5, 5 and 2. At least one column is taken
    // even if it is too wide, or the loop below would not advance.
    if (cross && cross->dx > 0)
      perPass = std::max(1, (page->Width() - page->RightMargin - cross->x) / cross->dx);
    int first = 0;
    // The body runs at least once, so a page without cross columns is still printed.
    do {
      const int count = std::min(perPass, columns - first);
      PagePass(report_, *page, pages, first, count, first == 0, first + count >= columns).Run();
      first += count;
    } while (first < columns);
  }
  return pages;
}
