/*
 * Checks the settings the database reads and writes in its ini file: built-in defaults, flags,
 * exact keys, working units, and the use of the database as the program's settings reader. A value
 * is set through the database and read back, either at once or after db.reset() and a new open(),
 * which shows that it reached the file. Text that is missing or empty falls back to the default of
 * its key, and to empty text where the key has none.
 */
#include <gtest/gtest.h>

#include "ConfigReader.h"
#include "DatabaseFixture.h"
#include "ErgoError.h"
#include "IniSettings.h"

namespace {

using Settings = DatabaseFixture;

struct DefaultCase {
  const char* key;
  const char* value;
};

// The last two rows differ from "filter/noise" only in case and in a trailing space; they have no
// default because keys are matched exactly.
const DefaultCase defaults[] = {
    {"adquisition/ECGGain", "2.00"},
    {"filter/baseline", "yes"},
    {"filter/noise", "notch50hz"},
    {"process/STCalc", "manual"},
    {"process/STPoint", "80"},
    {"workingUnits/treadmillSpeed", "km/h"},
    {"workingUnits/treadmillIncline", "%"},
    {"workingUnits/ergometerWorkload", "kgm/min"},
    {"analysis/ST/depressionLimit", "1.0"},
    {"analysis/ST/elevationLimit", "1.0"},
    {"analysis/arrhythmia/pauseInterval", "2.0"},
    {"analysis/arrhythmia/tachycardiaBPMLimit", "120"},
    {"analysis/arrhythmia/bradycardiaBPMLimit", "60"},
    {"analysis/HRV/awakeStartTime", "12:00"},
    {"analysis/HRV/awakeEndTime", "18:00"},
    {"analysis/HRV/asleepStartTime", "00:00"},
    {"analysis/HRV/asleepEndTime", "06:00"},
    {"colorCode/Normal", "0"},
    {"colorCode/Ventricular", "255"},
    {"colorCode/Supra ventricular", "16711680"},
    {"colorCode/Indeterminado", "0"},
    {"colorGroup/name", "default"},
    // Keys without a default.
    {"adquisition/source", ""},
    {"controller/type", ""},
    {"language/application", ""},
    {"colorCode/Fusion", ""},
    {"Filter/Noise", ""},
    {"filter/noise ", ""},
};

TEST_F(Settings, BuiltInDefaultsOnAFreshStore) {
  TVclErgoDatabase& database = open();
  for (const DefaultCase& c : defaults) {
    // On a fresh store nothing is set, so the stored value and the default must agree.
    EXPECT_EQ(database.getDefaultConfigValue(c.key), c.value) << c.key;
    EXPECT_EQ(database.getConfigString(c.key), c.value) << c.key;
  }
  EXPECT_FALSE(database.getConfigBool("show/CM5"));
}

TEST_F(Settings, EmptyTextReadsAsTheDefault) {
  TVclErgoDatabase& database = open();
  database.setConfigString("filter/noise", "");
  EXPECT_EQ(database.getConfigString("filter/noise"), "notch50hz");
  database.setConfigString("workingUnits/treadmillSpeed", "mph");
  EXPECT_EQ(database.getConfigString("workingUnits/treadmillSpeed"), "mph");
  // This key has no default, so empty text stays empty.
  database.setConfigString("adquisition/source", "");
  EXPECT_EQ(database.getConfigString("adquisition/source"), "");
}

TEST_F(Settings, Flags) {
  TVclErgoDatabase& database = open();
  // A flag is true when the whole text is a number other than zero. Blanks around it are allowed,
  // so " 1 " is true, but "1x" and "yes" are false.
  const std::pair<const char*, bool> cases[] = {{"1", true}, {"0", false}, {"yes", false}, {"-1", true},
                                                {"2", true}, {"", false},  {"1x", false},  {" 1 ", true}};
  for (const auto& [text, expected] : cases) {
    database.setConfigString("show/CM5", text);
    EXPECT_EQ(database.getConfigBool("show/CM5"), expected) << '"' << text << '"';
  }
  database.setConfigBool("show/CM5", true);
  EXPECT_EQ(database.getConfigString("show/CM5"), "1");
  EXPECT_TRUE(database.getConfigBool("show/CM5"));
  database.setConfigBool("show/CM5", false);
  EXPECT_EQ(database.getConfigString("show/CM5"), "0");
}

TEST_F(Settings, ExactKeysSurviveARestart) {
  // The first two keys differ only in the case of one letter and must stay apart. The others carry
  // brackets, quotes, ";", "=" and a backslash, characters that can have a meaning in an ini file,
  // and accented letters.
  const std::pair<const char*, const char*> stored[] = {
      {"colorCode/Supra ventricular", "255"},
      {"colorCode/supra ventricular", "1"},
      {"institution/data[0]", "Servicio de Cardiología, planta 2"},
      {"institution/name", "Hospital \"Central\"; sección = 3 \\ norte"},
      {"language/application", "es"},
  };
  {
    TVclErgoDatabase& database = open();
    for (const auto& [key, value] : stored) database.setConfigString(key, value);
    database.setConfigBool("show/CM5", true);
  }
  // Ends the first database, so the values below come from the file and not from its memory.
  db.reset();
  TVclErgoDatabase& database = open();
  for (const auto& [key, value] : stored) EXPECT_EQ(database.getConfigString(key), value) << key;
  EXPECT_TRUE(database.getConfigBool("show/CM5"));
  // This key was not stored: 255 is its built-in default, not the value given to the
  // supraventricular colour.
  EXPECT_EQ(database.getConfigString("colorCode/Ventricular"), "255");
  EXPECT_TRUE(std::filesystem::exists(settingsFile()));
}

// Working units are read as stored when their parameter knows them (without regard to
// case); any other unit is noted once, naming the setting and the settings file, and the
// default unit is used.
TEST_F(Settings, UnitSettingsKnownToTheirParameterOrNotedByNameAndTheDefaultUsed) {
  TVclErgoDatabase& database = open();
  // "km/h" is a known unit, but not for the ergometer's workload, so it is refused there. "KM/H"
  // comes back as it was written. Empty text reads as the default before the unit is looked at, so
  // it leaves no note.
  const struct {
    const char* key;
    const char* value;
    const char* used;  // null: as stored
  } cases[] = {
      {"workingUnits/treadmillSpeed", "mph", nullptr},
      {"workingUnits/treadmillSpeed", "KM/H", nullptr},
      {"workingUnits/treadmillSpeed", "furlongs", "km/h"},
      {"workingUnits/treadmillIncline", "%", nullptr},
      {"workingUnits/treadmillIncline", "grados", "%"},
      {"workingUnits/ergometerWorkload", "watts", nullptr},
      {"workingUnits/ergometerWorkload", "km/h", "kgm/min"},
      {"workingUnits/ergometerWorkload", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    database.setConfigString(c.key, c.value);
    // Counted after the value is set and before it is read, because the reading is what adds the
    // note.
    const size_t notes = database.getNotes().size();
    // The second read must give the same unit without a second note.
    for (int read = 0; read < 2; ++read)
      EXPECT_EQ(database.getConfigUnits(c.key), c.used ? c.used : database.getConfigString(c.key));
    if (!c.used) {
      EXPECT_EQ(database.getNotes().size(), notes);
      continue;
    }
    ASSERT_EQ(database.getNotes().size(), notes + 1);
    EXPECT_EQ(database.getNotes().back(),
              "El ajuste \"" + std::string(c.key) + "\" de " + settingsFile().string() +
                  " tiene una unidad no reconocida: \"" + c.value + "\"; se usa \"" + c.used + "\".");
  }
}

TEST_F(Settings, TheDatabaseIsTheSettingsReaderWhileItLives) {
  EXPECT_EQ(readConfigString("filter/noise", "fallback"), "fallback");
  open().setConfigString("filter/noise", "notch60hz");
  EXPECT_EQ(readConfigString("filter/noise", "fallback"), "notch60hz");
  // Not stored, yet the caller's fallback is not used: the database answers with its own default.
  EXPECT_EQ(readConfigString("filter/baseline", "fallback"), "yes");
  // Once the database is gone, readers get their fallback again, although the value is still in
  // the file.
  db.reset();
  EXPECT_EQ(readConfigString("filter/noise", "fallback"), "fallback");
}

// The database's settings file lies under the settings root.
TEST(IniSettingsFiles, TheDatabaseSettingsFileIsUnderTheRoot) {
  TempDir root;
  IniSettings::setRoot(root.path());
  EXPECT_EQ(TVclErgoDatabase::defaultSettingsFile(), root / "Dorlenta/Ondrelix ECG/DB.ini");
  // The root is shared by the whole process, so it is put back for later tests; the check above
  // does not stop the test when it fails, so this line is reached.
  IniSettings::setRoot({});
}

}  // namespace
