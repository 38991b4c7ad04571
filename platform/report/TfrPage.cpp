/*
 * Stores a template page's bands and objects, finds them by name and converts the oriented sheet
 * size to report units. The page owns what is added; a returned reference stays valid while the
 * page keeps the element, even as the vectors grow, since only the pointers move.
 */
#include "TfrPage.h"

#include "ReportUnits.h"

#include <TextCompare.h>
#include <cmath>

int TfrPage::Width() const {
  return static_cast<int>(std::lround(report_units::tenthsMmToUnits(SheetWidth())));
}

int TfrPage::Height() const {
  return static_cast<int>(std::lround(report_units::tenthsMmToUnits(SheetHeight())));
}

TfrBand& TfrPage::AddBand(std::unique_ptr<TfrBand> band) {
  Bands.push_back(std::move(band));
  return *Bands.back();
}

TfrBand& TfrPage::AddBand(const std::string& name, int type, int top, int height) {
  return AddBand(std::make_unique<TfrBand>(name, type, top, height));
}

TfrView& TfrPage::Add(std::unique_ptr<TfrView> object) {
  Objects.push_back(std::move(object));
  return *Objects.back();
}

TfrView* TfrPage::FindObject(const std::string& name) const {
  // With duplicate names the first in the list is returned.
  for (const auto& object : Objects)
    if (text::equalsIgnoringCase(object->Name, name)) return object.get();
  return nullptr;
}

TfrBand* TfrPage::FindBand(const std::string& name) const {
  for (const auto& band : Bands)
    if (text::equalsIgnoringCase(band->Name, name)) return band.get();
  return nullptr;
}
