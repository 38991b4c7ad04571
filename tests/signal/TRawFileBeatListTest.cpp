/*
 * Tests the beat list kept in a file of fixed-size records, one per beat, with times in whole
 * milliseconds. Most tests write beats made by fixtureBeat, then either look at the raw bytes or
 * read the beats back through the list. The position of a record is the beat's id, which is how
 * updates and deletions find their place. Absent values have no flag in the file and are
 * recognised by special values, so the tests check where those lie. The last tests cover stray
 * bytes, failed writes and a file removed while in use.
 */
#include "TRawFileBeatList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ErgoError.h"
#include "FileSizeLimit.h"
#include "TBufferedSignal.h"
#include "TempDir.h"

namespace {

constexpr int leads = 13;
// A record has 20 bytes for the beat and 52 for each lead: 20 + 52 x 13 = 696.
constexpr int recordSize = 696;

std::vector<unsigned char> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int32_t int32At(const std::vector<unsigned char>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}
int16_t int16At(const std::vector<unsigned char>& b, size_t at) {
  // The cast brings back the sign: the bytes f0 d8 make 55536, which becomes -10000.
  return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}
float floatAt(const std::vector<unsigned char>& b, size_t at) {
  const int32_t bits = int32At(b, at);
  float v;
  // The bits are copied as they are; a cast would convert the integer's value instead.
  std::memcpy(&v, &bits, 4);
  return v;
}

// Beat k of the fixture: known values in every field, some absent.
TBeat fixtureBeat(int k, TSignal* signal) {
  TBeat beat(0, signal);
  // The extra 0.4 ms must be cut off when stored: beat 3 is at 3.4004 s and is kept as 3400.
  beat.time = 1.0 + 0.8 * k + 0.0004;
  beat.duration = 0.6;
  beat.setGlobalValue(TBeat::rrInterval, 0.8);
  beat.setGlobalValue(TBeat::meanRR, 0.81);
  beat.setGlobalValue(TBeat::heartRate, 60 / 0.81);
  // Beats 3 and 7 are rejected, and the others take classes 0, 1 and 2.
  beat.classId = k % 4 == 3 ? -1 : k % 4;
  for (int c = 0; c < leads; ++c) {
    beat.setMeasure(c, TBeat::fiducialTime, beat.time + 0.1);
    // Odd leads get no P wave and no ST slope, so lead 11 shows the absent marks and lead 12 the
    // stored values.
    if (c % 2 == 0) beat.setMeasure(c, TBeat::pWaveTime, beat.time + 0.02);
    beat.setMeasure(c, TBeat::qWaveTime, beat.time + 0.08);
    beat.setMeasure(c, TBeat::rWaveTime, beat.time + 0.1);
    beat.setMeasure(c, TBeat::sWaveTime, beat.time + 0.13);
    beat.setMeasure(c, TBeat::tWaveTime, beat.time + 0.35);
    beat.setMeasure(c, TBeat::qrsPolarity, c % 2 ? -1 : 1);
    beat.setMeasure(c, TBeat::pPolarity, 0);
    beat.setMeasure(c, TBeat::tPolarity, -1);
    beat.setMeasure(c, TBeat::detectionLead, c < 12 ? 1.0 : 0.0);
    beat.setMeasure(c, TBeat::stLevel, -50 + c);
    if (c % 2 == 0) beat.setMeasure(c, TBeat::stSlope, 30);
    beat.setMeasure(c, TBeat::qrsWidth, 0.096);
    beat.setMeasure(c, TBeat::qrsAmplitude, 1200 + c);
    beat.setMeasure(c, TBeat::prInterval, 0.16);
    beat.setMeasure(c, TBeat::qtInterval, 0.38);
  }
  return beat;
}

class BeatFile : public ::testing::Test {
 protected:
  TBufferedSignal<short> signal{4, 8, leads, 250};
  TempDir dir;
  // Built from dir, which must therefore be declared first.
  std::filesystem::path path = dir / "00000001.beats";
};

// The fixture file is tests/signal/data/ten_beats.beats. To regenerate it after a
// deliberate change of the record layout, run this test with ONDRELIX_UPDATE_GOLDEN=1.
TEST_F(BeatFile, TenBeatsMatchTheGoldenFileAndTheDocumentedOffsets) {
  {
    // The list lives in its own block, so it is gone before the file is read.
    TRawFileBeatList list(&signal, path.string(), FileMode::create);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(list.addBeat(fixtureBeat(k, &signal)), k);
  }
  const std::vector<unsigned char> bytes = fileBytes(path);
  ASSERT_EQ(bytes.size(), 10u * recordSize);
  const auto golden = std::filesystem::path(ONDRELIX_SOURCE_DIR) / "tests/signal/data/ten_beats.beats";
  // With the variable set, the golden file is replaced before the comparison, so in that run the
  // output is compared with itself. The offset checks below still apply.
  if (std::getenv("ONDRELIX_UPDATE_GOLDEN"))
    std::filesystem::copy_file(path, golden, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(bytes, fileBytes(golden));

  // Record 3 starts at 2088; its lead 12 block at 2088 + 20 + 52 x 12 = 2732.
  EXPECT_EQ(int32At(bytes, 2088), 3400);     // time 3.4004 s
  EXPECT_EQ(int16At(bytes, 2088 + 4), 600);  // duration
  EXPECT_EQ(int16At(bytes, 2088 + 6), 800);  // RR
  EXPECT_EQ(int16At(bytes, 2088 + 8), 810);  // mean RR
  EXPECT_FLOAT_EQ(floatAt(bytes, 2088 + 12), 60 / 0.81);
  EXPECT_EQ(int32At(bytes, 2088 + 16), -1);
  const size_t lead12 = 2732;
  EXPECT_EQ(int32At(bytes, lead12), 3500);       // fiducial
  EXPECT_EQ(int32At(bytes, lead12 + 4), 3420);   // P
  EXPECT_EQ(int32At(bytes, lead12 + 8), 3480);   // Q
  EXPECT_EQ(int32At(bytes, lead12 + 20), 3750);  // T
  EXPECT_EQ(int16At(bytes, lead12 + 24), 0);     // P polarity, then QRS, then T
  EXPECT_EQ(int16At(bytes, lead12 + 26), 1);
  EXPECT_EQ(int16At(bytes, lead12 + 28), -1);
  EXPECT_FLOAT_EQ(floatAt(bytes, lead12 + 32), 0.0f);
  EXPECT_FLOAT_EQ(floatAt(bytes, lead12 + 36), -1.0f);  // spare, never set
  EXPECT_EQ(int16At(bytes, lead12 + 40), -38);
  EXPECT_EQ(int16At(bytes, lead12 + 42), 30);
  EXPECT_EQ(int16At(bytes, lead12 + 44), 96);
  EXPECT_EQ(int16At(bytes, lead12 + 46), 1212);
  EXPECT_EQ(int16At(bytes, lead12 + 48), 160);
  EXPECT_EQ(int16At(bytes, lead12 + 50), 380);
  // Lead 11 has no P wave and no ST slope.
  EXPECT_EQ(int32At(bytes, lead12 - 52 + 4), 0);
  // Lead 11 starts 52 bytes before lead 12. An absent time is stored as 0 and an absent ST slope
  // as -10000.
  EXPECT_EQ(int16At(bytes, lead12 - 52 + 42), -10000);
}

TEST_F(BeatFile, ReadsBackWhatWasStoredAndEditsInPlace) {
  {
    TRawFileBeatList list(&signal, path.string(), FileMode::create);
    for (int k = 0; k < 10; ++k) list.addBeat(fixtureBeat(k, &signal));
  }
  TRawFileBeatList list(&signal, path.string(), FileMode::open);
  ASSERT_EQ(list.getCount(), 10);
  TBeat beat;
  ASSERT_TRUE(list.getBeat(3, beat));
  EXPECT_EQ(beat.id, 3);
  EXPECT_EQ(beat.signal, &signal);
  EXPECT_DOUBLE_EQ(beat.time, 3.4);
  EXPECT_EQ(beat.classId, -1);
  // Beat 3 was stored with class -1, and that alone makes it invalid when read.
  EXPECT_FALSE(beat.valid);
  EXPECT_DOUBLE_EQ(beat.getGlobalValue(TBeat::meanRR), 0.81);
  EXPECT_FALSE(beat.hasMeasure(11, TBeat::pWaveTime));
  EXPECT_DOUBLE_EQ(beat.getMeasure(12, TBeat::pWaveTime), 3.42);
  EXPECT_TRUE(beat.hasMeasure(11, TBeat::stLevel));
  EXPECT_FALSE(beat.hasMeasure(11, TBeat::stSlope));
  EXPECT_DOUBLE_EQ(beat.getMeasure(5, TBeat::qrsPolarity), -1.0);
  // The spare value was not set, yet it reads as present: its -1 is stored as an ordinary number,
  // with no mark for absence.
  EXPECT_TRUE(beat.hasMeasure(5, TBeat::spareValue));

  list.restoreBeat(3);
  list.deleteBeat(5);
  list.getBeat(5, beat);
  EXPECT_EQ(beat.classId, -1);
  EXPECT_FALSE(beat.valid);
  // Deleting wrote -1 over the class, so the former class 1 of beat 5 is not known any more.
  // Restoring gives class 0, and the measures are as they were.
  list.restoreBeat(5);
  TBeat restored;
  list.getBeat(5, restored);
  EXPECT_EQ(restored.classId, 0);
  EXPECT_TRUE(restored.valid);
  restored.classId = beat.classId;
  restored.valid = beat.valid;
  EXPECT_EQ(restored.measures, beat.measures);
  EXPECT_EQ(restored.globalValues, beat.globalValues);

  // The beat was read from record 5, but its id decides where it is written, so record 7 is
  // replaced.
  beat.id = 7;
  beat.classId = 12;
  beat.time = 9.9;
  list.updateBeat(beat);
  beat.id = 10;  // == count: nothing
  list.updateBeat(beat);
  list.deleteBeat(10);
  EXPECT_EQ(list.getCount(), 10);
  EXPECT_EQ(std::filesystem::file_size(path), 10u * recordSize);
  list.getBeat(7, beat);
  EXPECT_EQ(beat.classId, 12);
  EXPECT_DOUBLE_EQ(beat.time, 9.9);
  list.getBeat(3, beat);
  EXPECT_EQ(beat.classId, 0);

  TBeat untouched(42, nullptr);
  EXPECT_FALSE(list.getBeat(10, untouched));
  EXPECT_FALSE(list.getBeat(-1, untouched));
  EXPECT_EQ(untouched.id, 42);
  TBeat found;
  // Beat 2 covers 2.6 to 3.2 s. The search works here on times read from the file.
  EXPECT_TRUE(list.findBeatAt(2.7, found));
  EXPECT_EQ(found.id, 2);
}

// A beat read back and written again (a class change, a deletion) keeps its milliseconds,
// also those that milliseconds x 0.001 x 1000 would truncate to one less.
TEST_F(BeatFile, ABeatReadBackIsStoredAgainWithTheSameMilliseconds) {
  std::vector<int> fragile;
  for (int ms = 1; fragile.size() < 100; ++ms)
    if (static_cast<int>(ms * 0.001 * 1000.0) != ms) fragile.push_back(ms);
  TRawFileBeatList list(&signal, path.string(), FileMode::create);
  for (const int ms : fragile) {
    TBeat beat = fixtureBeat(0, &signal);
    beat.time = ms / 1000.0 + 0.0002;
    // The remainder keeps the interval below 32767 ms, the most its 16-bit field can hold.
    beat.setGlobalValue(TBeat::rrInterval, (ms % 30000) / 1000.0 + 0.0002);
    for (int c = 0; c < leads; ++c) beat.setMeasure(c, TBeat::rWaveTime, beat.time);
    list.addBeat(beat);
  }
  const std::vector<unsigned char> before = fileBytes(path);
  for (int k = 0; k < static_cast<int>(fragile.size()); ++k) {
    TBeat beat;
    ASSERT_TRUE(list.getBeat(k, beat));
    // Nothing in the beat is changed, so the file must stay identical byte for byte.
    list.updateBeat(beat);
  }
  EXPECT_EQ(fileBytes(path), before);
  EXPECT_EQ(int32At(before, 0), fragile[0]);
}

TEST_F(BeatFile, StoresValuesByTheRecordRules) {
  TRawFileBeatList list(&signal, path.string(), FileMode::create);
  TBeat beat(0, &signal);
  beat.time = 12.3456;
  beat.setMeasure(0, TBeat::qrsWidth, 0.0954);
  // Less than a millisecond is cut to 0, which is also the mark for an absent time, so the P wave
  // is gone when read back.
  beat.setMeasure(0, TBeat::pWaveTime, 0.0004);
  beat.setMeasure(0, TBeat::stSlope, -1200);
  // The ST level and the ST slope have different limits. A level of -1200 reads as absent and -999
  // as present, while a slope of -1200 is still far above its own mark of -10000.
  beat.setMeasure(1, TBeat::stLevel, -1200);
  beat.setMeasure(2, TBeat::stLevel, -999);
  beat.setMeasure(3, TBeat::qrsAmplitude, 70000);  // 16-bit fields keep the low 16 bits
  beat.setMeasure(4, TBeat::qtInterval, 40.0);
  list.addBeat(beat);
  TBeat out;
  list.getBeat(0, out);
  EXPECT_DOUBLE_EQ(out.time, 12.345);
  EXPECT_DOUBLE_EQ(out.getMeasure(0, TBeat::qrsWidth), 0.095);
  EXPECT_FALSE(out.hasMeasure(0, TBeat::pWaveTime));
  EXPECT_TRUE(out.hasMeasure(0, TBeat::stSlope));
  EXPECT_FALSE(out.hasMeasure(1, TBeat::stSlope));
  EXPECT_FALSE(out.hasMeasure(1, TBeat::stLevel));
  EXPECT_TRUE(out.hasMeasure(2, TBeat::stLevel));
  // 70000 does not fit in 16 bits and comes back as 4464.
  EXPECT_DOUBLE_EQ(out.getMeasure(3, TBeat::qrsAmplitude), 70000 - 65536);
  EXPECT_FALSE(out.hasMeasure(4, TBeat::qtInterval));  // 40000 ms wrapped below zero
  EXPECT_DOUBLE_EQ(out.getGlobalValue(TBeat::heartRate), -1.0);
  // The heart rate was not set, but like the spare value it is stored as a plain -1 and counts as
  // present.
  EXPECT_TRUE(out.globalPresent[TBeat::heartRate]);
  EXPECT_DOUBLE_EQ(out.getGlobalValue(TBeat::rrInterval), -1.0);
}

TEST_F(BeatFile, SaturatesTheBeatsOwnTimesInsteadOfWrapping) {
  TRawFileBeatList list(&signal, path.string(), FileMode::create);
  TBeat beat(0, &signal);
  // The limit is 32767 ms, so 40 s is stored as 32.767 s. Wrapping, as the fields of a lead do,
  // would turn it into a negative duration.
  beat.duration = 40.0;
  // This is 32767.9 ms, which just fits once the fraction is cut off.
  beat.setGlobalValue(TBeat::rrInterval, 32.7679);
  beat.setGlobalValue(TBeat::meanRR, -50.0);
  list.addBeat(beat);
  const std::vector<unsigned char> bytes = fileBytes(path);
  EXPECT_EQ(int16At(bytes, 4), 32767);
  EXPECT_EQ(int16At(bytes, 6), 32767);
  EXPECT_EQ(int16At(bytes, 8), -32768);
  TBeat out;
  list.getBeat(0, out);
  EXPECT_DOUBLE_EQ(out.duration, 32.767);
}

TEST_F(BeatFile, CountsWholeRecordsAndAppendsAfterThem) {
  {
    TRawFileBeatList list(&signal, path.string(), FileMode::create);
    for (int k = 0; k < 10; ++k) list.addBeat(fixtureBeat(k, &signal));
  }
  // Leaves 7000 bytes, which is ten whole records and 40 bytes of an eleventh. Only the whole ones
  // count.
  std::ofstream(path, std::ios::binary | std::ios::app).write(std::string(40, '\x7f').data(), 40);
  TRawFileBeatList list(&signal, path.string(), FileMode::open);
  EXPECT_EQ(list.getCount(), 10);
  // The stray bytes are overwritten, so record 10 sits where the count says.
  EXPECT_EQ(list.addBeat(fixtureBeat(4, &signal)), 10);
  TBeat out;
  ASSERT_TRUE(list.getBeat(10, out));
  EXPECT_DOUBLE_EQ(out.time, 4.2);
  // Eleven records exactly: the new one started at 6960, on top of the stray bytes, and not after
  // them.
  EXPECT_EQ(std::filesystem::file_size(path), 11u * recordSize);
}

TEST_F(BeatFile, RefusesWhatItCannotOpenAndReportsFailedWrites) {
  const std::pair<int, std::string> modes[] = {
      {0, "error opening file " + path.string() + ": No such file or directory"}, {2, "invalid open mode"}};
  for (const auto& [mode, message] : modes) {
    try {
      TRawFileBeatList list(&signal, path.string(), static_cast<FileMode>(mode));
      ADD_FAILURE() << mode;
    } catch (const ErgoError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  EXPECT_THROW(TRawFileBeatList(&signal, (dir / "no" / "x.beats").string(), FileMode::create), ErgoError);

  // On Linux this device opens normally but refuses each write for lack of space, so the failure
  // comes from addBeat and not from the constructor.
  TRawFileBeatList full(&signal, "/dev/full", FileMode::create);
  try {
    full.addBeat(fixtureBeat(0, &signal));
    FAIL() << "a failed write was taken as written";
  } catch (const ErgoError& e) {
    EXPECT_STREQ(e.what(),
                 "TRawFileBeatList::addBeat : error writing file /dev/full: No space left on device");
  }
  // A beat that could not be written must not be counted.
  EXPECT_EQ(full.getCount(), 0);
}

// A full disk: the beat that cannot be added whole leaves no part of its record, and
// the message names the file and the system's reason.
TEST_F(BeatFile, ABeatThatCannotBeAddedWholeLeavesNoPartOfIt) {
  // The limit allows three and a half records, or 2436 bytes, so the fourth write can begin but
  // not finish.
  const std::string result = runWithFileSizeLimit(3 * recordSize + recordSize / 2, [&] {
    TRawFileBeatList list(&signal, path.string(), FileMode::create);
    for (int k = 0; k < 3; ++k) list.addBeat(fixtureBeat(k, &signal));
    try {
      list.addBeat(fixtureBeat(3, &signal));
      return std::string("written");
    } catch (const ErgoError& e) {
      // The count goes into the text with the message, so that one comparison checks both.
      return std::string(e.what()) + "|" + std::to_string(list.getCount());
    }
  });
  EXPECT_EQ(result, "TRawFileBeatList::addBeat : error writing file " + path.string() + ": File too large|3");
  // The half record was cut off again, leaving 2088 bytes. Opening the file anew finds the same
  // three beats.
  EXPECT_EQ(std::filesystem::file_size(path), 3u * recordSize);
  TRawFileBeatList reopened(&signal, path.string(), FileMode::open);
  EXPECT_EQ(reopened.getCount(), 3);
  TBeat out;
  ASSERT_TRUE(reopened.getBeat(2, out));
  EXPECT_DOUBLE_EQ(out.time, 2.6);
}

TEST_F(BeatFile, AddingToARemovedFileFails) {
  TRawFileBeatList list(&signal, path.string(), FileMode::create);
  list.addBeat(fixtureBeat(0, &signal));
  // On Linux a removed file can still be written through a handle that is open, and the data is
  // lost when it closes. The list has to notice that the name is gone and report it.
  std::filesystem::remove(path);
  try {
    list.addBeat(fixtureBeat(1, &signal));
    FAIL() << "a beat added to a removed file was taken as kept";
  } catch (const ErgoError& e) {
    EXPECT_EQ(e.what(), "TRawFileBeatList::addBeat : error writing file " + path.string() +
                            ": No such file or directory");
  }
}

}  // namespace
