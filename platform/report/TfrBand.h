#pragma once
// A band of a template page. Horizontal bands (titles, headers, data, footers) stack down
// the prepared page; their objects lie within [y, y + dy) in page coordinates and keep
// their offset from the band's top. Cross bands are vertical, [x, x + dx): objects of
// horizontal bands that lie in a cross-data band are repeated once per record of its
// dataset, one band width further right each time.
#include <string>

enum TfrBandType {
  btReportTitle = 0,
  btReportSummary,
  btPageHeader,
  btPageFooter,
  btMasterHeader,
  btMasterData,
  btMasterFooter,
  btDetailHeader,
  btDetailData,
  btDetailFooter,
  btCrossHeader,
  btCrossData,
  btCrossFooter
};

class TfrBand {
 public:
  TfrBand() = default;
  TfrBand(std::string name, int type, int top, int height)
      : Name(std::move(name)), Typ(type), y(top), dy(height) {}

  std::string Name;
  int Typ = btMasterData;
  bool Visible = true;
  int x = 0, y = 0, dx = 0, dy = 0;  // report units; dx matters for cross bands only

  // The user dataset of a data band, by name (without regard to case). Empty, or a name
  // the report does not hold: the band prints once.
  std::string DataSet;
  // The band grows to hold its stretched objects' text.
  bool Stretched = false;
  // A new page starts after every instance of the band.
  bool PageBreak = false;
  // A master band whose detail bands have no record prints all the same.
  bool PrintIfSubsetEmpty = false;
  // A header band printed again at the top of every page its data continues on.
  bool RepeatHeader = false;
  // A page header that prints on its template's first page too; off, only on the pages
  // that follow it.
  bool PrintOnFirstPage = true;
  // The band reaches down to the page footer; its objects anchored at the bottom grow with
  // it. A rich text longer than its box keeps the lines that fit, and the band prints again
  // on the next page with the rest.
  bool FillsPage = false;
};
