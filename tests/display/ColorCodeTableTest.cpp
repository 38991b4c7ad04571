// The display controls' colour table: names without regard to case, -1 removes, and
// texts that are not whole numbers give no colour.
#include <gtest/gtest.h>

#include "ColorCodeTable.h"

namespace {

TEST(ColorCodeTableTest, SetsReplacesAndRemovesByNameWithoutRegardToCase) {
  ColorCodeTable table({{"Signal", 0}, {"Grid", 12632256}});
  table.set("grid", 255);
  table.set("Ventricular", 65280);
  EXPECT_EQ(table.lines(), (std::vector<std::string>{"Signal=0", "Grid=255", "Ventricular=65280"}));
  EXPECT_EQ(table.color("GRID"), QColor(255, 0, 0));
  EXPECT_EQ(table.color("ventricular"), QColor(0, 255, 0));
  table.set("SIGNAL", -1);
  EXPECT_EQ(table.text("Signal"), std::nullopt);
  EXPECT_EQ(table.color("Signal"), std::nullopt);
  table.set("Absent", -1);
  EXPECT_EQ(table.lines().size(), 2u);
}

}  // namespace
