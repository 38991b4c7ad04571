/*
 * Checks how beat classes are stored in and read from a binary file, byte by byte. The tests work
 * in two directions: they save a store and inspect the bytes with intAt and doubleAt, or they
 * build records with Record and join, write them and open a store on them. The ClassFileTest
 * fixture supplies a two-lead signal, six beats and a path in a temporary folder. A saved file
 * starts with the two fixed classes, -1 and 0, so the first ordinary class is the third record.
 * Other tests cover class operations, damaged input and failed saves.
 */
#include "TRawFileBeatClassification.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ClassTestSupport.h"
#include "TempDir.h"

using namespace classtest;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a test opens it again.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

int32_t intAt(const Bytes& b, size_t at) {
  // The lowest byte comes first. The top byte is made unsigned before the shift so that a value of
  // 0x80 or more does not run into the sign bit of an int; four 0xff bytes give -1.
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}

double doubleAt(const Bytes& b, size_t at) {
  uint64_t bits = 0;
  // Goes from the highest byte down, so that byte 0 ends up in the lowest bits.
  for (int k = 7; k >= 0; --k) bits = bits << 8 | b[at + k];
  return std::bit_cast<double>(bits);
}

// A class record as the file holds it, built field by field.
struct Record {
  // The defaults describe a valid record, so a test names only the fields it cares about.
  int32_t id = 1;
  std::string field = "%N";
  std::vector<int32_t> members = {};
  int32_t templateLength = 125;
  // Must match the two leads of the fixture's signal, because the record itself does not hold the
  // number of leads.
  int leads = 2;
  // When false, the rest of the 64-byte label is filled with x, leaving no zero byte to end the
  // text.
  bool terminated = true;

  // The length is 92 bytes, plus 4 per member, 20 per lead and 8 per template value. With two
  // leads, 125 values each and no members that makes 92 + 40 + 2000 = 2132 bytes.
  Bytes bytes() const {
    Bytes b;
    auto putInt = [&](int32_t v) {
      for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    };
    auto putDouble = [&](double v) {
      const uint64_t bits = std::bit_cast<uint64_t>(v);
      for (int k = 0; k < 8; ++k) b.push_back(static_cast<uint8_t>(bits >> (8 * k)));
    };
    putInt(id);
    Bytes label(64, terminated ? 0 : 'x');
    std::copy(field.begin(), field.end(), label.begin());
    b.insert(b.end(), label.begin(), label.end());
    putInt(static_cast<int32_t>(members.size()));
    for (int32_t m : members) putInt(m);
    putInt(templateLength);
    // The values run on across the leads: with a template length of 3, lead 0 holds 0.5 to 2.5 and
    // lead 1 starts at 3.5.
    for (int i = 0; i < leads * templateLength; ++i) putDouble(0.5 + i);
    putDouble(1.6);                                     // RR sum
    for (int i = 0; i < leads; ++i) putDouble(0.2);     // QRS width sums
    putDouble(-0.1);                                    // RR deviation sum
    for (int i = 0; i < leads; ++i) putDouble(0.0);     // reserved
    for (int i = 0; i < leads; ++i) putInt(2 - 3 * i);  // polarity sums
    return b;
  }
};

Bytes join(const std::vector<Record>& records) {
  Bytes all;
  for (const Record& r : records) {
    const Bytes b = r.bytes();
    all.insert(all.end(), b.begin(), b.end());
  }
  return all;
}

class ClassFileTest : public ::testing::Test {
 protected:
  ClassFileTest() : signal(2, 1000), beats(&signal) {
    useStartupLabels();
    for (int i = 0; i < 6; ++i) beats.addBeat(makeBeat(&signal, {.time = 0.5 + 0.6 * i}));
  }

  std::string path() const { return (dir / "1.class").string(); }
  std::unique_ptr<TRawFileBeatClassification> open(FileMode mode = FileMode::open) {
    return std::make_unique<TRawFileBeatClassification>(&signal, &beats, path(), mode);
  }
  // Returns the error text of a refused file, or an empty string when the file opens, so one
  // comparison covers both outcomes.
  std::string openFailure() {
    try {
      open();
    } catch (const ErgoError& e) {
      return e.what();
    }
    return "";
  }

  TempDir dir;
  // Declared before beats, which is given a pointer to it, so that it is also destroyed after
  // beats.
  ArraySignal signal;
  MemoryBeatList beats;
};

// Destruction writes nothing: a store saves only when asked.
TEST_F(ClassFileTest, NewStudyFileHoldsTheTwoFixedClasses) {
  ArraySignal leads13(13, 100);
  {
    TRawFileBeatClassification store(&leads13, &beats, path(), FileMode::create);
    EXPECT_EQ(std::filesystem::file_size(path()), 0u) << "empty until the first save";
  }
  EXPECT_EQ(std::filesystem::file_size(path()), 0u) << "not saved when destroyed";
  TRawFileBeatClassification(&leads13, &beats, path(), FileMode::create).save();
  const Bytes b = readFile(path());
  // For 13 leads an empty record takes 92 + 8 x 13 x 125 + 20 x 13 = 13352 bytes.
  ASSERT_EQ(b.size(), 2u * 13352);
  for (size_t at : {size_t{0}, size_t{13352}}) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[at + 4])), "%U");
    EXPECT_EQ(intAt(b, at + 68), 0);
    EXPECT_EQ(intAt(b, at + 72), 125);
  }
  EXPECT_EQ(intAt(b, 0), -1);
  EXPECT_EQ(intAt(b, 13352), 0);
}

TEST_F(ClassFileTest, RecordLayout) {
  {
    auto store = open(FileMode::create);
    TBeatClass* c = store->createClass(3);
    // The beats are added as 4 and then 1, and the file must hold them in that order, not sorted.
    c->addBeat(4);
    c->addBeat(1);
    store->addSubtypeLabel(3, "RR prematuro");
    store->labelClass(3, "Supraventricular/RR prematuro");
    store->save();
  }
  const Bytes b = readFile(path());
  const size_t empty = 92 + 8 * 2 * 125 + 20 * 2;
  ASSERT_EQ(b.size(), 2 * empty + empty + 8);
  const size_t at = 2 * empty;
  EXPECT_EQ(intAt(b, at), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[at + 4])), "%S/RR prematuro");
  // The label text is 15 characters long, and the rest of its 64 bytes must be zero.
  for (size_t k = 4 + 15; k < 68; ++k) ASSERT_EQ(b[at + k], 0) << k;
  EXPECT_EQ(intAt(b, at + 68), 2);
  EXPECT_EQ(intAt(b, at + 72), 4);
  EXPECT_EQ(intAt(b, at + 76), 1);
  EXPECT_EQ(intAt(b, at + 80), 125);
  // The sums follow the id, label, member count, two members and template length (84 bytes) and
  // the 2000 bytes of template. From here come the RR sum at 0, the QRS sums at 8 and 16, the RR
  // deviation at 24, the reserved values at 32 and 40, and the polarities at 48 and 52.
  const size_t tail = at + 84 + 8 * 2 * 125;
  EXPECT_DOUBLE_EQ(doubleAt(b, tail), 1.6);       // RR sum
  EXPECT_DOUBLE_EQ(doubleAt(b, tail + 8), 0.16);  // QRS width sum of lead 0
  EXPECT_DOUBLE_EQ(doubleAt(b, tail + 24), 0.0);  // RR deviation sum
  EXPECT_EQ(doubleAt(b, tail + 32), 0.0);
  EXPECT_EQ(intAt(b, tail + 48), 2);  // polarity sum of lead 0
  EXPECT_EQ(intAt(b, tail + 52), 2);
}

TEST_F(ClassFileTest, ReadingBackGivesTheSameClasses) {
  signal.add(0, 1.1, {8.0, 3.0});
  {
    auto store = open(FileMode::create);
    TBeatClass* normal = store->createClass(2);
    TBeatClass* other = store->createClass(7);
    normal->addBeat(0);
    normal->addBeat(1);
    other->addBeat(2);
    store->getDeletedClass()->addBeat(3);
    normal->setLabel(0, "");
    store->addSubtypeLabel(4, "RR normal");
    other->setLabel(4, "RR normal");
    store->save();
  }
  const auto store = open();
  ASSERT_EQ(store->getClassCount(), 2);
  const TBeatClass* normal = store->getClass(2);
  const TBeatClass* other = store->getClass(7);
  ASSERT_TRUE(normal && other);
  EXPECT_EQ(normal->getMembers(), (std::vector<int>{0, 1}));
  EXPECT_EQ(normal->getLabel(), "Normal");
  EXPECT_EQ(other->getType(), 4);
  EXPECT_EQ(other->getLabel(), "Otro/RR normal");
  // Types 0 to 4 come first, so the subtype that was read from the file gets index 5.
  EXPECT_EQ(*store->getLabel(5), "Otro/RR normal");
  EXPECT_EQ(store->getDeletedClass()->getMembers(), std::vector<int>{3});
  EXPECT_EQ(store->getDeletedClass()->getType(), 4) << "never labelled reads back as type 4";
  EXPECT_EQ(store->getUnclassifiedClass()->getLabel(), "Otro");

  // The same class is computed again from its beats. The sums are compared exactly, since the file
  // stores the full bits of a double and nothing may be lost on the way.
  TBeatClass fresh(2, &signal, &beats);
  fresh.addBeat(0);
  fresh.addBeat(1);
  for (int lead = 0; lead < 2; ++lead) {
    for (int k = 0; k < 125; ++k) ASSERT_EQ(normal->getTemplateSum(lead)[k], fresh.getTemplateSum(lead)[k]);
    EXPECT_EQ(normal->getPolaritySum(lead), 2);
    EXPECT_EQ(normal->getQrsWidthSum(lead), fresh.getQrsWidthSum(lead));
  }
  EXPECT_EQ(normal->getRRSum(), fresh.getRRSum());
  EXPECT_EQ(normal->getRRDeviationSum(), fresh.getRRDeviationSum());
}

TEST_F(ClassFileTest, LabelFieldsAsRead) {
  struct Case {
    const char* field;
    int type;
    const char* subtype;
    const char* written;
  };
  // Codes are case sensitive, so %n falls back to type 4, while written-out names match without
  // regard to case or spaces. A written-out name with a subtype is not recognised and loses the
  // subtype. Type 4 is written as %P whatever was read, and only %U reports lost labels.
  const Case cases[] = {
      {"%N", 0, "", "%N"},
      {"%V/RR prematuro", 1, "RR prematuro", "%V/RR prematuro"},
      {"%F", 2, "", "%F"},
      {"%S/RR prematuro", 3, "RR prematuro", "%S/RR prematuro"},
      {"%P", 4, "", "%P"},
      {"%U", 4, "", "%P"},
      {"%n", 4, "", "%P"},
      {"%", 4, "", "%P"},
      {"Supra ventricular", 3, "", "%S"},
      {"NORMAL", 0, "", "%N"},
      {"ventricular", 1, "", "%V"},
      {"Normal/RR normal", 4, "", "%P"},
  };
  for (const Case& c : cases) {
    writeFile(path(), join({{.id = 5, .field = c.field}}));
    auto store = open();
    ASSERT_TRUE(store->getClass(5)) << c.field;
    EXPECT_EQ(store->getClass(5)->getType(), c.type) << c.field;
    EXPECT_EQ(store->getClass(5)->getSubtype(), c.subtype) << c.field;
    EXPECT_EQ(store->labelsLost(), std::string(c.field) == "%U") << c.field;
    store->save();
    store.reset();
    const Bytes b = readFile(path());
    // The input held a single record, but saving puts the two fixed classes before it, so class 5
    // now starts at 2 x 2132 = 4264.
    const size_t at = 2 * (92 + 8 * 2 * 125 + 40);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[at + 4])), c.written) << c.field;
  }
}

TEST_F(ClassFileTest, FixedClassesStayOutOfTheIdOperations) {
  writeFile(path(), join({{.id = -1, .field = "%U"}, {.id = 0, .field = "%U"}, {.id = 3}, {.id = 7}}));
  auto store = open();
  EXPECT_EQ(store->getClass(0), nullptr);
  EXPECT_EQ(store->getClass(-1), nullptr);
  // Deleting a fixed class, or naming one on either side of a merge, changes nothing. Classes 3
  // and 7 are both still there afterwards.
  store->deleteClass(0);
  store->mergeClasses(3, 0);
  store->mergeClasses(-1, 7);
  EXPECT_EQ(store->getClassCount(), 2);
  store->deleteClass(7);
  EXPECT_EQ(store->createNewClass()->getId(), 8) << "ids are not reused while the store lives";

  std::vector<int> ids;
  for (TBeatClass* c = store->firstClass(); c; c = store->nextClass()) ids.push_back(c->getId());
  EXPECT_EQ(ids, (std::vector<int>{3, 8}));
}

TEST_F(ClassFileTest, MergeClassesMovesTheBeats) {
  auto store = open(FileMode::create);
  store->createClass(1)->addBeat(0);
  store->createClass(2)->addBeat(1);
  store->getClass(2)->addBeat(2);
  // The first class takes over the beats and the second one disappears. The beats themselves must
  // follow, as the class id checked in the beat list shows.
  store->mergeClasses(1, 2);
  EXPECT_EQ(store->getClass(2), nullptr);
  EXPECT_EQ(store->getClass(1)->getMembers(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(beats.beats[2].classId, 1);
  store->mergeClasses(1, 1);
  EXPECT_EQ(store->getClass(1)->getMemberCount(), 3) << "a class is not merged into itself";
}

TEST_F(ClassFileTest, IterationGoesOnPastADeletedClass) {
  auto store = open(FileMode::create);
  for (int id : {2, 4, 6}) store->createClass(id);
  std::vector<int> ids{store->firstClass()->getId()};
  // The iteration stands at class 2 when the class after it is deleted, and it must then continue
  // with 6.
  store->deleteClass(4);
  for (TBeatClass* c = store->nextClass(); c; c = store->nextClass()) ids.push_back(c->getId());
  EXPECT_EQ(ids, (std::vector<int>{2, 6}));
}

TEST_F(ClassFileTest, DamagedFilesAreRefusedWithAClearMessage) {
  const std::string prefix = "TRawFileBeatClassification : archivo de clases dañado " + path() + " (";
  const Bytes good = join({{.id = -1}, {.id = 0}, {.id = 4, .members = {1, 2}}});
  Bytes hugeCount = good;
  const size_t third = 2 * (92 + 8 * 2 * 125 + 40);
  // Writes 0x7fffffff, lowest byte first, over the member count of the third record.
  for (int k = 0; k < 4; ++k) hugeCount[third + 68 + k] = k == 3 ? 0x7f : 0xff;
  struct Case {
    const char* name;
    Bytes bytes;
    std::string message;
  };
  // Record numbers in the messages start at 1. A cut at 75 bytes into the third record leaves 3 of
  // the 8 member bytes its count promises, so the count is blamed. A missing last byte is blamed
  // on the template length instead, as that check covers the sums too.
  const Case cases[] = {
      {"cut in the fixed part", Bytes(good.begin(), good.begin() + 40), "registro incompleto, registro 1)"},
      {"cut in the members", Bytes(good.begin(), good.begin() + static_cast<long>(third) + 75),
       "cantidad de latidos inválida, registro 3)"},
      {"cut in the sums", Bytes(good.begin(), good.end() - 1), "longitud de plantilla inválida, registro 3)"},
      {"huge member count", hugeCount, "cantidad de latidos inválida, registro 3)"},
      {"negative member count", join({{.id = 1}, {.id = 2, .members = {}}}), ""},
      {"huge template length", join({{.id = 1, .templateLength = 0x7fffffff, .leads = 0}}),
       "longitud de plantilla inválida, registro 1)"},
      {"label without terminator", join({{.id = 1, .terminated = false}}),
       "etiqueta sin terminar, registro 1)"},
      {"repeated class", join({{.id = 3}, {.id = 5}, {.id = 3}}), "clase 3 repetida, registro 3)"},
      {"repeated fixed class", join({{.id = 0}, {.id = 0}}), "clase 0 repetida, registro 2)"},
  };
  for (const Case& c : cases) {
    Bytes bytes = c.bytes;
    // Record takes the count from its member list and so cannot produce a negative one. The count
    // of the first record is overwritten with -1 here instead.
    if (std::string(c.name) == "negative member count") {
      bytes[68] = bytes[69] = bytes[70] = bytes[71] = 0xff;
      writeFile(path(), bytes);
      EXPECT_EQ(openFailure(), prefix + "cantidad de latidos inválida, registro 1)") << c.name;
      continue;
    }
    writeFile(path(), bytes);
    EXPECT_EQ(openFailure(), prefix + c.message) << c.name;
    EXPECT_EQ(readFile(path()), bytes) << "a refused file is left as it was: " << c.name;
  }
  // A subtype separator with nothing after it is refused with the label error, not with the
  // message for a damaged file.
  writeFile(path(), join({{.id = 2, .field = "%S/"}}));
  EXPECT_EQ(openFailure(), "TBeatClassification::addSubtypeLabel : la etiqueta no puede ser vacía");
}

TEST_F(ClassFileTest, AnotherTemplateLengthIsReadWithoutOverrun) {
  writeFile(path(), join({{.id = 1, .templateLength = 3}, {.id = 2, .templateLength = 200}}));
  auto store = open();
  const TBeatClass* shorter = store->getClass(1);
  const TBeatClass* longer = store->getClass(2);
  ASSERT_TRUE(shorter && longer);
  // Missing template values read as 0: lead 1 holds 3.5, 4.5 and 5.5, and then zeros. Of 200
  // values the first 125 are kept, and the other 75 must still be skipped for the next lead and
  // the sums to be read from the right place.
  EXPECT_EQ(shorter->getTemplateSum(1)[0], 3.5);
  EXPECT_EQ(shorter->getTemplateSum(1)[3], 0.0);
  EXPECT_EQ(longer->getTemplateSum(1)[124], 200.5 + 124);
  EXPECT_EQ(longer->getPolaritySum(1), -1);
  EXPECT_DOUBLE_EQ(longer->getRRSum(), 1.6);
}

TEST_F(ClassFileTest, AFailedSaveKeepsTheOldFile) {
  auto store = open(FileMode::create);
  store->createClass(1)->addBeat(0);
  store->save();
  const Bytes before = readFile(path());
  store->createClass(2)->addBeat(1);
  // Saving goes through a second file with this suffix. A folder of that name makes it impossible
  // to open, so the save fails before the real file is touched.
  std::filesystem::create_directory(path() + ".new");
  try {
    store->save();
    ADD_FAILURE() << "saved over a folder";
  } catch (const ErgoError& e) {
    EXPECT_EQ(e.what(),
              "TRawFileBeatClassification::save : error writing file " + path() + ".new: Is a directory");
  }
  EXPECT_EQ(readFile(path()), before);
  store.reset();  // the destructor's save fails quietly
  EXPECT_EQ(readFile(path()), before);
  std::filesystem::remove(path() + ".new");
}

TEST_F(ClassFileTest, OpenModes) {
  // Mode 0 fails because the file does not exist yet, and mode 2 is not a mode at all.
  const std::pair<int, std::string> cases[] = {
      {0, "error opening file " + path() + ": No such file or directory"}, {2, "invalid open mode"}};
  for (const auto& [mode, message] : cases) {
    try {
      TRawFileBeatClassification store(&signal, &beats, path(), static_cast<FileMode>(mode));
      ADD_FAILURE() << mode;
    } catch (const ErgoError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  EXPECT_THROW(
      TRawFileBeatClassification(&signal, &beats, (dir / "no" / "1.class").string(), FileMode::create),
      ErgoError);
}

}  // namespace
