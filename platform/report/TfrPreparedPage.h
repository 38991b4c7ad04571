#pragma once
// One page of a prepared report: the sheet and copies of the objects at their final
// place, report units from the sheet's top-left corner, memo text laid out.
#include "TfrView.h"

#include <memory>
#include <vector>

struct TfrPreparedPage {
  int PaperWidth = 0, PaperHeight = 0;  // the sheet as oriented, tenths of a millimetre
  int Width = 0, Height = 0;            // the same in report units
  std::vector<std::unique_ptr<TfrView>> Objects;
};
