/*
 * Checks where IniSettings puts the file for a registry-style key and that values come back as
 * they stand in it. The root folder is static state shared by the whole process, so the test that
 * sets it also resets it.
 */
#include "IniSettings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"

namespace {

// "Software" is dropped, the middle parts become folders and the last part gets ".ini", so
// "Ondrelix ECG" can be a folder and a file side by side.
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
  // Keeps later tests from mapping keys into this test's temporary folder.
  IniSettings::setRoot({});
}

TEST(IniSettingsFiles, HandEditedCommasReadAsWritten) {
  TempDir root;
  const std::pair<const char*, const char*> cases[] = {
      {"1,5", "1,5"},
      {"-0,25", "-0,25"},
      {"Lima, Peru", "Lima, Peru"},
      {"Prueba de 2,7 km/h, sin dolor", "Prueba de 2,7 km/h, sin dolor"},
  };
  std::ofstream file(root / "DB.ini");
  file << "[Config]\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) file << "key" << i << '=' << cases[i].first << '\n';
  // Flushes the lines to disk before IniSettings opens the file.
  file.close();
  const IniSettings settings(root / "DB.ini");
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(settings.read("Config", "key" + std::to_string(i)), cases[i].second) << cases[i].first;
}

}  // namespace
