// Preparation of small templates: bands over datasets, headers and details, stretch,
// overflow, bands that fill the page, built-in names, callbacks, cross tables and page
// deletion.
#include <gmock/gmock.h>
#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTextDocument>
#include <stdexcept>

#include "ReportFixture.h"
#include "RtfReader.h"
#include "TfrRichView.h"

using ::testing::ElementsAre;

namespace {

// A rich text of the band whose bottom keeps its distance to the band's.
TfrRichView& addAnchoredRich(TfrPage& page, TfrBand& band, int x, int y, int w, int h) {
  // The page takes ownership through Add, while Parent is a plain pointer, so the band has to
  // outlive the rich text. The reference returned stays good after the move because the object
  // itself is not copied, and callers go on adding lines through it.
  auto rich = std::make_unique<TfrRichView>();
  rich->Parent = &band;
  rich->x = x;
  rich->y = y;
  rich->dx = w;
  rich->dy = h;
  rich->AnchorBottom = true;
  return page.Add(std::move(rich));
}

TEST_F(ReportTest, MasterBandPrintsOnceForEveryRecordBelowTheOneBefore) {
  CountedDataset rows("rows", 3);
  report.AddDataset(rows.dataset);
  auto& page = report.AddPage();
  auto& band = page.AddBand("data", btMasterData, 100, 20);
  band.DataSet = "ROWS";  // names of datasets compare without regard to case
  addMemo(page, &band, 30, 102, 200, 16, {"row [n]"});
  // The callback reads rows.record at the moment a memo is expanded, so the numbers come out right
  // only if preparation expands each band while its own record is current. Records count from
  // zero, hence the + 1.
  report.OnGetValue = [&](const std::string& name, std::string& value) {
    if (name == "n") value = std::to_string(rows.record + 1);
  };
  report.PrepareReport();

  ASSERT_EQ(report.PreparedPages().size(), 1u);
  const auto& prepared = *report.PreparedPages()[0];
  EXPECT_THAT(pageTexts(prepared), ElementsAre("row 1", "row 2", "row 3"));
  // Bands stack from the top margin; objects keep their offset within the band.
  for (int i = 0; i < 3; ++i) {
    // The memo lies at 102 in a band at 100, an offset of 2, and the bands are 20 high. The three
    // memos therefore land at 2, 22 and 42 below the top margin, wherever the band stood in the
    // template.
    EXPECT_EQ(prepared.Objects[i]->y, page.TopMargin + 2 + 20 * i);
    EXPECT_EQ(prepared.Objects[i]->x, 30);
  }
}

TEST_F(ReportTest, HeadersPrintOnceBeforeTheirDataAndDetailsFollowEachMasterRecord) {
  CountedDataset masters("masters", 2), details("details", 2), stages("stages", 3);
  // Two independent master groups share one page: masters with their details, then stages. The
  // order of the bands' y values decides which header and detail belong to which master.
  for (auto* d : {&masters, &details, &stages}) report.AddDataset(d->dataset);
  auto& page = report.AddPage();
  auto& mh = page.AddBand("mh", btMasterHeader, 40, 10);
  auto& md = page.AddBand("md", btMasterData, 50, 10);
  auto& dh = page.AddBand("dh", btDetailHeader, 60, 10);
  auto& dd = page.AddBand("dd", btDetailData, 70, 10);
  auto& th = page.AddBand("th", btMasterHeader, 200, 10);
  auto& td = page.AddBand("td", btMasterData, 210, 10);
  md.DataSet = "masters";
  dd.DataSet = "details";
  td.DataSet = "stages";
  addMemo(page, &mh, 0, 40, 100, 10, {"MH"});
  addMemo(page, &md, 0, 50, 100, 10, {"M[m]"});
  addMemo(page, &dh, 0, 60, 100, 10, {"DH"});
  addMemo(page, &dd, 0, 70, 100, 10, {"D[d]"});
  addMemo(page, &th, 0, 200, 100, 10, {"Stage"});
  addMemo(page, &td, 0, 210, 100, 10, {"S[s]"});
  report.OnGetValue = [&](const std::string& name, std::string& value) {
    // The last branch serves "s" as well as any other name, which is enough here because the
    // header memos hold no brackets.
    const int record = name == "m" ? masters.record : name == "d" ? details.record : stages.record;
    value = std::to_string(record);
  };
  report.PrepareReport();

  ASSERT_EQ(report.PreparedPages().size(), 1u);
  // The detail dataset starts again for the second master, so D0 and D1 come twice, each time
  // under a fresh DH. MH and Stage print once, although their data bands print two and three
  // times.
  EXPECT_THAT(pageTexts(*report.PreparedPages()[0]),
              ElementsAre("MH", "M0", "DH", "D0", "D1", "M1", "DH", "D0", "D1", "Stage", "S0", "S1", "S2"));
}

TEST_F(ReportTest, MasterWithoutDetailRecordsPrintsOnlyWhenAskedTo) {
  for (const bool printIfEmpty : {false, true}) {
    // A report of its own for each pass keeps the bands of the first pass out of the second.
    TfrReport local;
    CountedDataset masters("masters", 2), none("none", 0);
    local.AddDataset(masters.dataset);
    local.AddDataset(none.dataset);
    auto& page = local.AddPage();
    auto& md = page.AddBand("md", btMasterData, 50, 10);
    auto& dd = page.AddBand("dd", btDetailData, 70, 10);
    md.DataSet = "masters";
    md.PrintIfSubsetEmpty = printIfEmpty;
    dd.DataSet = "none";
    addMemo(page, &md, 0, 50, 100, 10, {"M"});
    local.PrepareReport();
    // Two masters with no details give two texts when the flag is set and none otherwise. A
    // prepared page is there in both cases, since it is indexed before its texts are counted.
    EXPECT_EQ(pageTexts(*local.PreparedPages()[0]).size(), printIfEmpty ? 2u : 0u);
  }
}

TEST_F(ReportTest, StretchedBandGrowsWithItsMemoAndPushesTheNextBandDown) {
  for (const bool stretched : {false, true}) {
    SCOPED_TRACE(stretched);
    TfrReport local;
    auto& page = local.AddPage();
    // Neither band names a dataset, and such a band prints once.
    auto& first = page.AddBand("first", btMasterData, 100, 20);
    auto& second = page.AddBand("second", btMasterData, 200, 20);
    first.Stretched = stretched;
    addMemo(page, &first, 10, 100, 200, 20, {"one", "two", "three", "four", "five"});
    addMemo(page, &second, 10, 200, 200, 20, {"after"});
    local.PrepareReport();

    const auto& prepared = *local.PreparedPages()[0];
    const auto& memo = static_cast<const TfrMemoView&>(*prepared.Objects[0]);
    ASSERT_EQ(memo.Lines.size(), 5u);
    // The height is asked of the prepared memo rather than written as a number, because it depends
    // on the fonts of the machine.
    const int textHeight = memo.TextHeight();
    EXPECT_GT(textHeight, 50);  // five lines of 10-point text
    EXPECT_EQ(memo.dy, stretched ? textHeight : 20);
    // The memo fills its band exactly, both being 20 high, so the band's height after stretching
    // equals the text height and the next band starts right there. Without stretching the text is
    // still complete, but memo and band keep their 20.
    EXPECT_EQ(findPrepared(prepared, "after")->y, page.TopMargin + (stretched ? textHeight : 20));
  }
}

TEST_F(ReportTest, OverflowStartsPagesWithTheirHeaderAndFooterAndNumbersThem) {
  struct EnglishDates {
    // A default-constructed QLocale is a copy of the current default. As a member it is
    // initialised before the constructor body changes that default, and the destructor puts it
    // back even when an ASSERT leaves the test early.
    QLocale before;
    EnglishDates() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishDates() { QLocale::setDefault(before); }
  } english;
  CountedDataset rows("rows", 100);
  report.AddDataset(rows.dataset);
  auto& page = report.AddPage();
  auto& header = page.AddBand("header", btPageHeader, 20, 30);
  auto& data = page.AddBand("data", btMasterData, 60, 25);
  auto& footer = page.AddBand("footer", btPageFooter, 1000, 30);
  data.DataSet = "rows";
  addMemo(page, &header, 20, 20, 300, 14, {"Header"});
  addMemo(page, &data, 20, 60, 300, 14, {"[n] on [PAGE#]"});
  addMemo(page, &footer, 20, 1000, 300, 14, {"Impreso: [DATE]"});
  addMemo(page, &footer, 400, 1000, 300, 14, {"Hoja [PAGE#]"});
  // Only "n" is answered here; PAGE# and DATE must be filled in by the report itself.
  report.OnGetValue = [&](const std::string& name, std::string& value) {
    if (name == "n") value = std::to_string(rows.record);
  };
  report.PrepareReport();

  // 1069 units of A4 less 18 + 18 margins, 30 of header and 30 of footer: 39 rows a page.
  const auto& pages = report.PreparedPages();
  ASSERT_EQ(pages.size(), 3u);
  // The short date with its year in four digits.
  const std::string date = QLocale().toString(QDate::currentDate(), "M/d/yyyy").toStdString();
  // The row number runs on across the pages, so a row lost or printed twice at a page break would
  // shift the numbers that follow and fail the comparison.
  int row = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p);
    const auto texts = pageTexts(*pages[p]);
    EXPECT_EQ(texts.front(), "Header");
    // Objects are stored in printing order: the header, the rows, then the two footer memos in the
    // order they were added. The date is therefore the last but one text.
    EXPECT_EQ(texts[texts.size() - 2], "Impreso: " + date);
    EXPECT_EQ(texts.back(), "Hoja " + std::to_string(p + 1));
    const auto* footerMemo = pages[p]->Objects.back().get();
    // The footer sits at the bottom of the sheet whatever space the rows leave, also on the last
    // page. Its memos have an offset of 0 in the band, so their y is the top of the footer.
    EXPECT_EQ(footerMemo->y, pages[p]->Height - page.BottomMargin - 30);
    // Skips the header in front and the two footer texts behind. Writing i + 2 < size instead of i
    // < size - 2 avoids wrapping round when a page has fewer than two texts.
    for (std::size_t i = 1; i + 2 < texts.size(); ++i)
      EXPECT_EQ(texts[i], std::to_string(row++) + " on " + std::to_string(p + 1));
    for (const auto& object : pages[p]->Objects) EXPECT_LE(object->y + object->dy, pages[p]->Height);
  }
  EXPECT_EQ(row, 100);
}

TEST_F(ReportTest, BandsTallerThanAPageEachTakeAPageOfTheirOwn) {
  CountedDataset rows("rows", 3);
  report.AddDataset(rows.dataset);
  auto& page = report.AddPage();
  page.AddBand("header", btPageHeader, 20, 30);
  // At 1500 units the band is higher than a whole page of 1069, so moving on to a new page can't
  // make it fit. It has to be placed all the same, and exactly three pages means no empty page
  // comes before or between them.
  auto& data = page.AddBand("data", btMasterData, 60, 1500);
  data.DataSet = "rows";
  addMemo(page, &data, 20, 60, 300, 14, {"tall"});
  report.PrepareReport();
  ASSERT_EQ(report.PreparedPages().size(), 3u);
  for (const auto& prepared : report.PreparedPages()) EXPECT_THAT(pageTexts(*prepared), ElementsAre("tall"));
}

// A band that fills the page: its anchored frame ends where the footer begins less the
// template's gap, and its rich text runs on over further pages, each part fitting its box,
// every word once and in order, a paragraph cut between lines included.
TEST_F(ReportTest, BandThatFillsThePageCarriesItsRichTextOverFurtherPages) {
  auto& page = report.AddPage();
  auto& title = page.AddBand("title", btMasterData, 20, 300);
  auto& box = page.AddBand("box", btMasterData, 320, 80);
  auto& footer = page.AddBand("footer", btPageFooter, 1020, 30);
  // The box is only 80 high in the template; filling the page makes it reach down to the footer,
  // and the title above it takes space on the first page only.
  box.FillsPage = true;
  addMemo(page, &title, 20, 20, 300, 14, {"Title"});
  addMemo(page, &box, 20, 322, 300, 14, {"Box"});
  // The frame ends at 392 and the box at 400, so its bottom keeps a gap of 8. The rich text ends
  // at 380 and keeps a gap of 20. These are the 8 and 20 subtracted from the footer's top below.
  addMemo(page, &box, 20, 322, 600, 70, {}, "frame").AnchorBottom = true;
  addMemo(page, &footer, 20, 1020, 300, 14, {"Footer"});
  TfrRichView& rich = addAnchoredRich(page, box, 24, 340, 590, 40);
  std::vector<std::string> words;
  for (int i = 0; i < 160; ++i) {
    words.push_back("linea" + std::to_string(i));
    rich.AddLine(words.back());
  }
  std::string paragraph;
  for (int i = 0; i < 800; ++i) {
    words.push_back("palabra" + std::to_string(i));
    paragraph += words.back() + " ";
  }
  // The 160 short lines can be divided between paragraphs, but this single paragraph of 800 words
  // is too long for one page and forces a cut inside a paragraph.
  rich.AddLine(paragraph);
  report.PrepareReport();

  const auto& pages = report.PreparedPages();
  ASSERT_GE(pages.size(), 4u);
  std::vector<std::string> printed;
  bool paragraphCut = false;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p);
    const int footerTop = findPrepared(*pages[p], "Footer")->y;
    // The plain memo of the box prints again on each page. On the first it lies below the 300
    // units of the title, on the others at the top margin, plus its offset of 2 in the band.
    EXPECT_EQ(findPrepared(*pages[p], "Box")->y, page.TopMargin + (p == 0 ? title.dy : 0) + 2);
    for (const auto& object : pages[p]->Objects) {
      if (object->Name == "frame") {
        EXPECT_EQ(object->y + object->dy, footerTop - 8);
      }
      auto* part = dynamic_cast<TfrRichView*>(object.get());
      if (!part) continue;
      EXPECT_EQ(part->y + part->dy, footerTop - 20);
      // Splitting at the part's own height shows whether its text fits the box. A copy is used so
      // that the RichText read below is untouched by the split.
      TfrRichView rest(*part);
      EXPECT_EQ(rest.SplitAt(part->dy), "");
      QTextDocument document;
      RtfReader::read(part->RichText, document);
      const QString text = document.toPlainText();
      // A part that begins with a long-paragraph word other than the first one must have been cut
      // within the paragraph. The space in "palabra0 " keeps the match to that one word.
      paragraphCut = paragraphCut || (text.startsWith("palabra") && !text.startsWith("palabra0 "));
      // Splitting on white space treats line ends and spaces alike, and skipping empty parts drops
      // the trailing space of the paragraph.
      for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        printed.push_back(word.toStdString());
    }
  }
  EXPECT_TRUE(paragraphCut);
  // Comparing the whole lists catches words that are lost, doubled, out of order or broken in two
  // at a page end.
  EXPECT_EQ(printed, words);
}

// The pages a filling band continues on carry the page header that its first page goes
// without; an object of the band's last part prints once, moved down with the band's bottom,
// under the rich text's last lines.
TEST_F(ReportTest, ContinuedBandIsNamedOnItsFurtherPagesAndEndsWithItsLastPartObjects) {
  auto& page = report.AddPage();
  auto& header = page.AddBand("header", btPageHeader, 20, 30);
  auto& box = page.AddBand("box", btMasterData, 20, 100);
  auto& footer = page.AddBand("footer", btPageFooter, 1020, 30);
  header.PrintOnFirstPage = false;
  box.FillsPage = true;
  addMemo(page, &header, 20, 20, 300, 14, {"Header"});
  addMemo(page, &footer, 20, 1020, 300, 14, {"Footer"});
  // The memo ends at 114 in a band that ends at 120. That gap of 6 is kept when the band grows,
  // though the memo is not anchored itself.
  addMemo(page, &box, 20, 100, 300, 14, {"Sign"}).LastPartOnly = true;
  TfrRichView& rich = addAnchoredRich(page, box, 24, 22, 590, 70);
  for (int i = 0; i < 200; ++i) rich.AddLine("linea" + std::to_string(i));
  report.PrepareReport();

  const auto& pages = report.PreparedPages();
  ASSERT_GE(pages.size(), 3u);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(findPrepared(*pages[p], "Header") != nullptr, p > 0);
    const TfrView* sign = findPrepared(*pages[p], "Sign");
    // ASSERT rather than EXPECT, because the lines below use the sign and the page's footer on the
    // strength of it.
    ASSERT_EQ(sign != nullptr, p + 1 == pages.size());
    if (!sign) continue;
    EXPECT_EQ(sign->y + sign->dy, findPrepared(*pages[p], "Footer")->y - 6);
    for (const auto& object : pages[p]->Objects) {
      if (dynamic_cast<const TfrRichView*>(object.get())) {
        // The rich text ends at 92 and the sign starts at 100 in the template, so the last lines
        // must stop above the sign and not run through it.
        EXPECT_LE(object->y + object->dy, sign->y);
      }
    }
  }
}

TEST_F(ReportTest, CallbacksRunOncePerObjectAndInstanceInOrder) {
  // A counter expression must see one evaluation per band instance, overflow or not.
  CountedDataset rows("rows", 60);
  report.AddDataset(rows.dataset);
  auto& page = report.AddPage();
  auto& data = page.AddBand("data", btMasterData, 60, 25);
  data.DataSet = "rows";
  // Stretching needs the expanded text to measure the band, before it is known whether the band
  // still fits the page. Expanding again for printing, or after moving to a new page, would
  // advance the counter twice.
  data.Stretched = true;
  addMemo(page, &data, 20, 60, 300, 14, {"[counter]"}, "Counter");
  std::vector<std::string> events;
  int counter = 0;
  report.OnEnterRect = [&](std::vector<std::string>& memo, TfrView& view) {
    // The memo seen here still holds its brackets: OnEnterRect runs before the values are asked
    // for, as the order of events 0 and 1 confirms.
    events.push_back("rect " + view.Name + " " + memo.front() + " " + std::to_string(rows.record));
  };
  report.OnGetValue = [&](const std::string& name, std::string& value) {
    events.push_back("value " + name);
    value = std::to_string(++counter);
  };
  report.PrepareReport();

  // Sixty records give one rectangle and one value event each. Record r therefore has its events
  // at 2r and 2r + 1, which puts the rectangle of record 59 at 118.
  ASSERT_EQ(events.size(), 120u);
  EXPECT_EQ(events[0], "rect Counter [counter] 0");
  EXPECT_EQ(events[1], "value counter");
  EXPECT_EQ(events[118], "rect Counter [counter] 59");
  int expected = 0;
  for (const auto& prepared : report.PreparedPages())
    for (const auto& text : pageTexts(*prepared)) EXPECT_EQ(text, std::to_string(++expected));
  EXPECT_EQ(expected, 60);
  // Sixty bands of 25 take 1500 units, more than one page of 1069, so the count above really
  // covers an overflow.
  EXPECT_EQ(report.PreparedPages().size(), 2u);
}

TEST_F(ReportTest, RectangleCallbackMayHideResizeOrShowObjects) {
  auto& page = report.AddPage();
  auto& band = page.AddBand("band", btMasterData, 100, 50);
  addMemo(page, &band, 10, 100, 300, 20, {"hidden by callback"}, "Sign");
  addMemo(page, &band, 10, 120, 300, 20, {"shown by callback"}, "Logo").Visible = false;
  addMemo(page, &band, 10, 140, 300, 20, {"resized"}, "Frame");
  report.OnEnterRect = [](std::vector<std::string>&, TfrView& view) {
    if (view.Name == "Sign") view.Visible = false;
    if (view.Name == "Logo") view.Visible = true;
    // The callback sees the position in the template, not the one on the prepared page: y is 140
    // here, which gives the height of 160 expected below.
    if (view.Name == "Frame") view.dy = 300 - view.y;
  };
  report.PrepareReport();

  const auto& prepared = *report.PreparedPages()[0];
  EXPECT_THAT(pageTexts(prepared), ElementsAre("shown by callback", "resized"));
  // The hidden object leaves nothing behind on the prepared page, so "Logo" has index 0 and
  // "Frame" index 1.
  EXPECT_EQ(prepared.Objects[1]->dy, 160);
  // The template keeps its own state.
  EXPECT_TRUE(page.FindObject("sign")->Visible);
  // The callback switched this one on, yet the template still has it off, so a second preparation
  // would start from the same state. The lookup ignores case, "LOGO" finding "Logo".
  EXPECT_FALSE(page.FindObject("LOGO")->Visible);
}

TEST_F(ReportTest, UnknownNamesExpandToNothingAndUnclosedBracketsStay) {
  auto& page = report.AddPage();
  // With no band as parent the memo belongs to the page itself and prints at its own place.
  addMemo(page, nullptr, 10, 10, 300, 20, {"a[unknown]b [known] [open"});
  report.OnGetValue = [](const std::string& name, std::string& value) {
    if (name == "known") value = "[known]";  // values are not expanded again
  };
  report.PrepareReport();
  // The unknown name vanishes and joins "a" to "b", while the bracket without an end is copied as
  // it stands. Were values expanded again, "[known]" would keep yielding itself.
  EXPECT_THAT(pageTexts(*report.PreparedPages()[0]), ElementsAre("ab [known] [open"));
}

TEST_F(ReportTest, PageBreakBandStartsANewPageAfterEachInstanceButTheLast) {
  CountedDataset rows("rows", 3);
  report.AddDataset(rows.dataset);
  auto& page = report.AddPage();
  auto& data = page.AddBand("data", btMasterData, 60, 25);
  data.DataSet = "rows";
  // Three bands of 25 would easily share a page, so the three pages come from the breaks alone. A
  // break after the last record as well would add an empty fourth page.
  data.PageBreak = true;
  addMemo(page, &data, 20, 60, 300, 14, {"row"});
  report.PrepareReport();
  ASSERT_EQ(report.PreparedPages().size(), 3u);
  for (const auto& prepared : report.PreparedPages()) EXPECT_THAT(pageTexts(*prepared), ElementsAre("row"));
}

// Rows over one dataset, columns over another; the master header names each column and is
// repeated on every page. Columns that do not fit the page width continue on further pages.
TEST_F(ReportTest, CrossTableFillsEveryCellAcrossPages) {
  const struct {
    int columnWidth;
    std::vector<int> firstColumnPerPage;
  } cases[] = {{50, {0, 0}}, {80, {0, 0, 8, 8}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columnWidth);
    TfrReport local;
    CountedDataset leads("leads", 13), stages("stages", 12);
    local.AddDataset(leads.dataset);
    local.AddDataset(stages.dataset);
    auto& page = local.AddPage();
    auto& header = page.AddBand("header", btMasterHeader, 40, 20);
    header.RepeatHeader = true;
    auto& rows = page.AddBand("rows", btMasterData, 60, 100);
    rows.DataSet = "leads";
    auto& columns = page.AddBand("columns", btCrossData, 0, 0);
    // The cross band counts only sideways: it covers x from 60 for one column width, and objects
    // inside that strip are repeated for each stage. The row memo from 10 to 60 lies to its left.
    columns.x = 60;
    columns.dx = c.columnWidth;
    columns.DataSet = "stages";
    addMemo(page, &header, 60, 40, c.columnWidth, 20, {"[stage]"});
    addMemo(page, &rows, 10, 60, 50, 20, {"[lead]"});
    addMemo(page, &rows, 62, 60, c.columnWidth - 4, 100, {"[lead],[stage]"});
    local.OnGetValue = [&](const std::string& name, std::string& value) {
      value = name == "lead" ? "L" + std::to_string(leads.record) : "S" + std::to_string(stages.record);
    };
    local.PrepareReport();

    const auto& pages = local.PreparedPages();
    // At width 50 twelve columns end at 660, inside the page width of 756. At 80 only eight fit,
    // ending at 700, since a ninth would reach 780. Thirteen rows of 100 need two pages, and both
    // are printed for columns 0 to 7 before column 8 begins.
    ASSERT_EQ(pages.size(), c.firstColumnPerPage.size());
    int cells = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      const int first = c.firstColumnPerPage[p];
      const auto* stageHeading = findPrepared(*pages[p], "S" + std::to_string(first));
      ASSERT_NE(stageHeading, nullptr);
      EXPECT_EQ(stageHeading->x, 60);
      for (const auto& object : pages[p]->Objects) {
        const std::string& text = object->Memo.front();
        const auto comma = text.find(',');
        // Only cells hold both values and thus a comma; headings and row names are passed over.
        if (comma == std::string::npos) continue;
        ++cells;
        // In "L3,S9" the comma and the "S" are skipped, leaving 9. On a page that begins with
        // column 8 and width 80, that cell is expected at 62 + 80 = 142.
        const int stage = std::stoi(text.substr(comma + 2));
        EXPECT_EQ(object->x, 62 + (stage - first) * c.columnWidth);
        EXPECT_LE(object->x + object->dx, pages[p]->Width);
      }
    }
    // The sum over the pages shows that no cell is missing or printed twice.
    EXPECT_EQ(cells, 13 * 12);
  }
}

TEST_F(ReportTest, DeletedPagesAreNotPreparedAndEachPageKeepsItsSheet) {
  for (const char* text : {"A", "B", "C"}) {
    auto& page = report.AddPage(2100, 2970, text[0] == 'A' ? poLandscape : poPortrait);
    addMemo(page, nullptr, 20, 20, 100, 20, {text}, std::string("memo") + text);
  }
  report.DeletePage(1);
  // Page numbers count from zero, so the call before removed "B". No page 7 exists, and such a
  // number is ignored.
  report.DeletePage(7);
  ASSERT_EQ(report.Pages.size(), 2u);
  EXPECT_EQ(report.FindObject("MEMOb"), nullptr);
  EXPECT_NE(report.FindObject("MEMOc"), nullptr);
  report.PrepareReport();

  const auto& pages = report.PreparedPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_THAT(pageTexts(*pages[0]), ElementsAre("A"));
  EXPECT_THAT(pageTexts(*pages[1]), ElementsAre("C"));
  // The sheet is given upright as 2100 by 2970; landscape swaps the two. Width is the same sheet
  // in report units, 0.36 to a tenth of a millimetre: 2970 gives 1069 and 2100 gives 756.
  EXPECT_EQ(pages[0]->PaperWidth, 2970);
  EXPECT_EQ(pages[0]->PaperHeight, 2100);
  EXPECT_EQ(pages[0]->Width, 1069);
  EXPECT_EQ(pages[1]->PaperWidth, 2100);
  EXPECT_EQ(pages[1]->Width, 756);
}

TEST_F(ReportTest, FailedPreparationLeavesNoPreparedPages) {
  auto& page = report.AddPage();
  addMemo(page, nullptr, 20, 20, 100, 20, {"[value]"});
  // A first run that succeeds leaves a page behind, so the failing run has to clear old results
  // too, not just drop its own. The callback's exception reaches the caller unchanged.
  report.PrepareReport();
  ASSERT_EQ(report.PreparedPages().size(), 1u);
  report.OnGetValue = [](const std::string&, std::string&) { throw std::runtime_error("no study"); };
  EXPECT_THROW(report.PrepareReport(), std::runtime_error);
  EXPECT_TRUE(report.PreparedPages().empty());
}

}  // namespace
