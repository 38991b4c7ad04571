/*
 * Checks the event list against its XML file, with the paths it writes kept in a fresh temporary
 * folder per test. A list opened with create writes an empty document at once, while open reads
 * what is there or starts empty. Later changes stay in memory until save(), so the tests save and
 * then compare bytes or open a second list on the same path. Files written by hand show which
 * damaged values the reader tolerates and which make the constructor throw.
 */
#include "TXmlFileErgoEventList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ErgoError.h"
#include "StudyFiles.h"
#include "TempDir.h"

// Golden files in data/ are kept by hand: a change to the bytes written is a change of
// the file format, and the golden file is then edited deliberately along with it.

namespace {

// The tests only compare this pointer and never read through it, so an arbitrary non-null address
// is enough. A test that needs signal data must supply a real object.
TSignal* const someSignal = reinterpret_cast<TSignal*>(0x10);

TEST(TXmlFileErgoEventList, NewListWritesAnEmptyDocumentAtOnce) {
  TempDir dir;
  std::string path = (dir / "1.events").string();
  TXmlFileErgoEventList list(someSignal, path, FileMode::create);
  EXPECT_EQ(list.getCount(), 0);
  EXPECT_EQ(fileBytes(path),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<ergoEventList count=\"0\" />\n");
}

// Destruction writes nothing: a failure there could not be told.
TEST(TXmlFileErgoEventList, MissingFileReadsEmptyAndIsWrittenOnlyOnSave) {
  TempDir dir;
  std::string path = (dir / "1.events").string();
  {
    TXmlFileErgoEventList list(someSignal, path, FileMode::open);
    EXPECT_EQ(list.getCount(), 0);
    list.addEvent()->position = 4.0;
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  {
    TXmlFileErgoEventList list(someSignal, path, FileMode::open);
    list.addEvent()->position = 4.0;
    list.save();
  }
  TXmlFileErgoEventList reread(someSignal, path, FileMode::open);
  ASSERT_EQ(reread.getCount(), 1);
  EXPECT_EQ(reread.getEvent(0)->position, 4.0);

  // A mode that is neither create nor open, forced in by the cast, must not bring a file into
  // being.
  TXmlFileErgoEventList other(someSignal, (dir / "2.events").string(), static_cast<FileMode>(7));
  EXPECT_FALSE(std::filesystem::exists(dir / "2.events"));
}

TEST(TXmlFileErgoEventList, IndexesStayWhenAnEarlierEventIsDeletedAndRenumberOnSave) {
  TempDir dir;
  std::string path = (dir / "1.events").string();
  TXmlFileErgoEventList list(someSignal, path, FileMode::create);
  for (int i = 0; i < 3; ++i) list.addEvent()->position = i * 10.0;
  EXPECT_EQ(list.getEvent(2)->signal, someSignal);
  EXPECT_TRUE(list.getEvent(0)->showReport);
  list.deleteEvent(1);
  // The argument is a position, not the event's index field. Two events are left, so getCount() is
  // 2, one past the end, and nothing goes, although the last event still carries index 2.
  list.deleteEvent(list.getCount());
  list.deleteEvent(-1);
  ASSERT_EQ(list.getCount(), 2);
  EXPECT_EQ(list.getEvent(0)->index, 0);
  EXPECT_EQ(list.getEvent(1)->index, 2);
  EXPECT_EQ(list.getEvent(-1), nullptr);
  EXPECT_EQ(list.getEvent(2), nullptr);
  list.save();

  // Saving numbers the events by position: the one at position 1 had index 2 in memory and comes
  // back with index 1, its position of 20 unchanged.
  TXmlFileErgoEventList reread(someSignal, path, FileMode::open);
  ASSERT_EQ(reread.getCount(), 2);
  EXPECT_EQ(reread.getEvent(1)->index, 1);
  EXPECT_EQ(reread.getEvent(1)->position, 20.0);
}

TEST(TXmlFileErgoEventList, WritesTheGoldenDocumentAndReadsItBack) {
  TempDir dir;
  std::string path = (dir / "1.events").string();
  {
    TXmlFileErgoEventList list(someSignal, path, FileMode::create);
    TErgoEvent* event = list.addEvent();
    event->position = 0.5;
    event->duration = 7.0;
    event->setDescription("Fin de etapa 1");
    event = list.addEvent();
    event->position = 312.71828;
    event->duration = 7.25;
    // Markup characters, quotes and an accented letter together make both the escaping and the
    // ISO-8859-1 encoding reverse exactly when the text is read back.
    event->setDescription("Depresión ST <2 mm> & \"dolor\"");
    event->showReport = false;
    event = list.addEvent();
    event->position = 1200.0;
    list.getEvent(2)->setDescription("");
    list.save();
    EXPECT_EQ(fileBytes(path), fileBytes(fixture("saved.events")));
  }
  TXmlFileErgoEventList reread(someSignal, fixture("saved.events"), FileMode::open);
  ASSERT_EQ(reread.getCount(), 3);
  const TErgoEvent& second = *reread.getEvent(1);
  EXPECT_EQ(second.index, 1);
  EXPECT_EQ(second.signal, someSignal);
  // 312.71828 was set but the document holds 312.718, so the exact comparison uses the shortened
  // number. 7.25 is short enough to survive whole.
  EXPECT_EQ(second.position, 312.718);
  EXPECT_EQ(second.duration, 7.25);
  EXPECT_EQ(second.description, "Depresión ST <2 mm> & \"dolor\"");
  EXPECT_FALSE(second.showReport);
  EXPECT_TRUE(reread.getEvent(2)->showReport);

  // Works on a copy, since the fixture must stay untouched. Opening and destroying a list without
  // save() has to leave the bytes as they were.
  std::string copy = (dir / "2.events").string();
  std::filesystem::copy_file(fixture("saved.events"), copy);
  { TXmlFileErgoEventList roundTrip(someSignal, copy, FileMode::open); }
  EXPECT_EQ(fileBytes(copy), fileBytes(fixture("saved.events")));
}

TEST(TXmlFileErgoEventList, ReaderIgnoresCountsAndIndexesTheDocumentCannotHold) {
  TempDir dir;
  std::string path = (dir / "1.events").string();
  std::filesystem::copy_file(fixture("hostile.events"), path);
  TXmlFileErgoEventList list(someSignal, path, FileMode::open);
  // count="2000000000" with five event elements: no more events than elements.
  ASSERT_EQ(list.getCount(), 5);
  // Index 1 written twice: the later element wins; "abc" reads as 0 and showReport 2 as not shown.
  EXPECT_EQ(list.getEvent(1)->position, 13.0);
  EXPECT_EQ(list.getEvent(1)->duration, 0.0);
  EXPECT_EQ(list.getEvent(1)->description, "segundo");
  EXPECT_FALSE(list.getEvent(1)->showReport);
  // Index 3 is held; -1 is not, and the element without a description is skipped.
  EXPECT_EQ(list.getEvent(3)->description, "fuera");
  // No element supplies index 0, yet the slot exists because the count is 5, so it holds an event
  // with default values.
  EXPECT_EQ(list.getEvent(0)->position, 0.0);
  EXPECT_EQ(list.getEvent(0)->description, "");

  // A count of 1 leaves room for index 0 only, so the element with index 7 is dropped and the
  // single event stays blank.
  std::ofstream(path, std::ios::trunc)
      << "<ergoEventList count=\"1\"><event index=\"7\" position=\"1\" "
         "duration=\"1\" description=\"x\" showReport=\"1\"/></ergoEventList>";
  TXmlFileErgoEventList outside(someSignal, path, FileMode::open);
  ASSERT_EQ(outside.getCount(), 1);
  EXPECT_EQ(outside.getEvent(0)->description, "");

  // A negative count is still a number and gives an empty list, unlike the non-numeric count in
  // the next test, which throws.
  std::ofstream(path, std::ios::trunc) << "<ergoEventList count=\"-4\"/>";
  EXPECT_EQ(TXmlFileErgoEventList(someSignal, path, FileMode::open).getCount(), 0);
}

TEST(TXmlFileErgoEventList, RejectsUnreadableDocuments) {
  TempDir dir;
  std::string path = (dir / "1.events").string();
  // An unclosed root, a non-numeric count and a non-numeric index each reject the document. Times
  // are treated more leniently: a position or duration of "abc" reads as 0.
  for (const char* content : {"<ergoEventList count=\"1\">", "<ergoEventList count=\"uno\"/>",
                              "<ergoEventList count=\"1\"><event index=\"x\" position=\"1\" duration=\"1\" "
                              "description=\"\" showReport=\"1\"/></ergoEventList>"}) {
    SCOPED_TRACE(content);
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the constructor reads it.
    std::ofstream(path, std::ios::trunc) << content;
    EXPECT_THROW(TXmlFileErgoEventList(someSignal, path, FileMode::open), ErgoError);
  }
}

TEST(TXmlFileErgoEventList, SaveToAnUncreatablePathFailsAndKeepsTheEvents) {
  TempDir dir;
  // Opening under a folder that does not exist succeeds, because an absent file reads as empty.
  // The error appears only when save() tries to create the file, and the event must outlive it.
  TXmlFileErgoEventList list(someSignal, (dir / "missing" / "1.events").string(), FileMode::open);
  list.addEvent();
  EXPECT_THROW(list.save(), ErgoError);
  EXPECT_EQ(list.getCount(), 1);
}

TEST(TXmlFileErgoEventList, ReadsTimesWrittenWithADecimalComma) {
  TempDir dir;
  const std::string path = (dir / "1.events").string();
  // The comma has to count as a decimal separator whatever the writer used: "312,75" must give
  // 312.75, not stop at 312.
  std::ofstream(path)
      << "<ergoEventList count=\"1\"><event index=\"0\" position=\"312,75\" duration=\"7,25\" "
         "description=\"Fin de etapa 1\" showReport=\"1\"/></ergoEventList>";
  TXmlFileErgoEventList list(someSignal, path, FileMode::open);
  ASSERT_EQ(list.getCount(), 1);
  EXPECT_DOUBLE_EQ(list.getEvent(0)->position, 312.75);
  EXPECT_DOUBLE_EQ(list.getEvent(0)->duration, 7.25);
}

}  // namespace
