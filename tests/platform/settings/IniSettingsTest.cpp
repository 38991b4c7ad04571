#include "IniSettings.h"

#include <gtest/gtest.h>

#include "TempDir.h"

namespace {

TEST(IniSettingsFiles, RegistryKeysMapToFilesUnderTheRoot) {
  TempDir root;
  IniSettings::setRoot(root.path());
  EXPECT_EQ(IniSettings::fileForKey("Software\\Dorlenta\\Ondrelix ECG\\DB"),
            root / "Dorlenta/Ondrelix ECG/DB.ini");
  EXPECT_EQ(IniSettings::fileForKey("Software\\Dorlenta\\Ondrelix ECG"), root / "Dorlenta/Ondrelix ECG.ini");

  IniSettings windows(IniSettings::fileForKey("Software\\Dorlenta\\Ondrelix ECG"));
  windows.write("FormImport", "LastLocation", "/home/ana/estudios");
  EXPECT_EQ(IniSettings(windows.file()).read("FormImport", "LastLocation"), "/home/ana/estudios");
  EXPECT_EQ(IniSettings(windows.file()).read("Config", "LastLocation"), std::nullopt);
  IniSettings::setRoot({});
}

}  // namespace
