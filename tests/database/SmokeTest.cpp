/*
 * Creating and closing a database in an empty folder must not throw.
 */
#include <gtest/gtest.h>

#include "TVclErgoDatabase.h"
#include "TempDir.h"

TEST(Smoke, Starts) {
  TempDir dir;
  TVclErgoDatabase db(dir / "data", dir / "settings.ini");
}
