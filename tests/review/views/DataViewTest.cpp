// The beat data view: the tree of a crafted beat line by line with the user's decimal
// separator, deleted and unclassified beats, absent waves, RR of 0, the CM5 lead, an index
// past the end; and a beat of a recorded study with its class and measures.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include <cmath>
#include <functional>

#include "RecordedStudy.h"
#include "StudyFixture.h"
#include "TBeatClass.h"
#include "TFrameDataView.h"
#include "TRawFileBeatClassification.h"
#include "TestApplication.h"
#include "Translation.h"

namespace {

// Every line of the tree, children indented by two blanks per level.
std::vector<std::string> lines(TFrameDataView& view) {
  std::vector<std::string> out;
  // A std::function rather than a plain lambda, because the walk calls itself by name through the
  // captured reference.
  const std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
    out.push_back(std::string(2 * depth, ' ') + item->text(0).toStdString());
    // Checked on each call, so the tests that read the tree also prove that a node with children
    // is open; a leaf is exempt.
    EXPECT_TRUE(item->childCount() == 0 || item->isExpanded());
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  auto* tree = view.findChild<QTreeWidget*>("treeData");
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  return out;
}

// Holds a three-beat study in a database reached through the global ergoDatabase, which is set
// before a view is built. The tests change beats through craftBeat or the beat list and then
// compare the text that lines() returns.
class DataViewTest : public StudyFixture {
 protected:
  DataViewTest() {
    // Qt needs the application object before the first widget exists.
    testApplication();
    ergoDatabase = &open();
    study = newStudy(*db);
    appendSamples(*study, 2500);
    // Gives indices 0 to 2, so index 3 is the first one past the end.
    addBeats(*study, 3);
    // This locale writes a decimal comma. The default locale is shared by the whole process, so
    // the destructor puts the C locale back.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
  }
  ~DataViewTest() override {
    QLocale::setDefault(QLocale::c());
    // The study is closed while ergoDatabase still points at its database; the pointer is cleared
    // only afterwards.
    db->closeStudy(study);
    ergoDatabase = nullptr;
  }

  // Beat 1 at 00:01:05 with measures on lead II only; class and RR as given.
  void craftBeat(int classId, double rr) {
    // The changes below are made on this local beat and reach the view only through updateBeat at
    // the end.
    TBeat beat;
    study->beatList->getBeat(1, beat);
    // Shown as 00:01:05: the fraction of the second is dropped, not rounded.
    beat.time = 65.4;
    beat.classId = classId;
    beat.setGlobalValue(TBeat::rrInterval, rr);
    // These two need rounding to be shown: 0.834 becomes 0,83 and 71.6 becomes 72.
    beat.setGlobalValue(TBeat::meanRR, 0.834);
    beat.setGlobalValue(TBeat::heartRate, 71.6);
    // At 10 mm per millivolt one raw unit is LSB * 10 mm high, and this is the inverse. An LSB of
    // 0.005 would give 20 units per millimetre, so a level of -1.5 mm would be stored as -30.
    const double units = 1 / (study->signal->getLSB() * 10);  // raw units per millimetre
    // Channel 1 is lead II. R and S get times and Q gets none, so the lead's only absent wave is
    // Q.
    beat.setMeasure(1, TBeat::rWaveTime, 65.4);
    beat.setMeasure(1, TBeat::sWaveTime, 65.43);
    // Stored as whole raw units.
    beat.setMeasure(1, TBeat::stLevel, std::lround(-1.5 * units));
    beat.setMeasure(1, TBeat::stSlope, std::lround(2.3 * units));
    beat.setMeasure(1, TBeat::qrsAmplitude, std::lround(12.2 * units));
    beat.setMeasure(1, TBeat::qrsWidth, 0.094);
    beat.setMeasure(1, TBeat::prInterval, 0.161);
    // With an RR of 0.81 the corrected value is 0.36 / sqrt(0.81) = 0.36 / 0.9 = 0.40. The mean RR
    // of 0.834 would give 0.39, so the expected line also tells which of the two RR values is
    // used.
    beat.setMeasure(1, TBeat::qtInterval, 0.36);
    study->beatList->updateBeat(beat);
  }

  TErgoStudy* study = nullptr;
};

TEST_F(DataViewTest, ShowsTheBeatsLinesWithTheUsersDecimalSeparator) {
  craftBeat(0, 0.81);
  // Adds the thirteenth lead node; a test that leaves this setting alone counts twelve.
  db->setConfigBool("show/CM5", true);
  TFrameDataView view(nullptr, study);
  view.setBeatIndex(1);
  std::vector<std::string> expected = {"Latido  [id=1]",  "  Tipo= No clasificado", "  Hora= 00:01:05",
                                       "  RR= 0,81 seg.", "  RR prom.= 0,83 seg.",  "  FC= 72 lpm"};
  const char* leads[] = {"I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6", "CM5"};
  for (int c = 0; c < 13; ++c) {
    expected.push_back(std::string("  [ ") + leads[c] + " ]");
    if (c == 0) {  // the fixture's R wave
      for (const char* wave : {"    Onda Q ausente", "    Onda S ausente"}) expected.push_back(wave);
      continue;
    }
    // No waves were stored on leads III and beyond, so they list the three absences and no
    // measures.
    if (c > 1) {
      for (const char* wave : {"    Onda Q ausente", "    Onda R ausente", "    Onda S ausente"})
        expected.push_back(wave);
      continue;
    }
    for (const char* line :
         {"    Onda Q ausente", "    Desnivel ST= -1,5 mm", "    Pendiente ST= 2,3 mm/seg",
          "    Amplitud QRS= 12,2 mm", "    Ancho QRS= 0,09 seg.", "    Intervalo PR= 0,16 seg.",
          "    Intervalo QT= 0,36 seg.", "    Intervalo QTc= 0,40 seg."})
      expected.push_back(line);
  }
  EXPECT_EQ(lines(view), expected);

  // The existing view must take up a changed locale when it is refreshed, without being built
  // again.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  view.refreshView();
  EXPECT_EQ(lines(view)[3], "  RR= 0.81 seg.");
}

// Labels and units in the program's language.
TEST_F(DataViewTest, LinesInEnglish) {
  craftBeat(0, 0.81);
  // Only the language changes here. The locale stays Argentine, so the English lines still carry a
  // decimal comma.
  i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
  i18n::setLanguage("en");
  TFrameDataView view(nullptr, study);
  view.setBeatIndex(1);
  const std::vector<std::string> shown = lines(view);
  // The language is global, so it is put back before the assertions; a failing ASSERT returns at
  // once and would otherwise leave it set for later tests.
  i18n::setLanguage({});
  i18n::setLocaleFolder({});
  // Keeps the iterator range below inside the vector.
  ASSERT_GT(shown.size(), 16u);
  EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.begin() + 6),
            (std::vector<std::string>{"  Type= Unclassified", "  Time= 00:01:05", "  RR= 0,81 s",
                                      "  Mean RR= 0,83 s", "  HR= 72 bpm"}));
  EXPECT_NE(std::find(shown.begin(), shown.end(), "    ST slope= 2,3 mm/s"), shown.end());
}

TEST_F(DataViewTest, DeletedBeatsZeroRrCm5AndMissingBeats) {
  // Class -1 marks a deleted beat, whose type line is replaced by "Falso latido". The RR of 0 is
  // still shown as a number.
  craftBeat(-1, 0);
  TFrameDataView view(nullptr, study);
  // A new view shows beat 0 before any index is set.
  EXPECT_EQ(lines(view).front(), "Latido  [id=0]");
  view.setBeatIndex(1);
  const std::vector<std::string> shown = lines(view);
  EXPECT_EQ(shown[1], "  Falso latido");
  EXPECT_EQ(shown[3], "  RR= 0,00 seg.");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "    Intervalo QT= 0,36 seg."), shown.end());
  // The correction divides by the root of RR, so with an RR of 0 the QTc line is left out while
  // the plain QT line stays.
  EXPECT_EQ(
      std::count_if(shown.begin(), shown.end(), [](const std::string& l) { return l.find("QTc") != l.npos; }),
      0);
  // A lead line has its bracket right after the two blanks of indentation. The title's bracket
  // comes later in the line and is not counted.
  const auto leadNodes =
      std::count_if(shown.begin(), shown.end(), [](const std::string& l) { return l[2] == '['; });
  EXPECT_EQ(leadNodes, 12);

  view.setBeatIndex(3);
  EXPECT_TRUE(lines(view).empty());
  view.setBeatIndex(-1);
  EXPECT_TRUE(lines(view).empty());
}

// The view already shows beat 0 when that beat is marked as deleted in the list. Setting index 0
// again keeps the old text, and only refreshView reads the beat anew, so code that edits the
// current beat has to refresh.
TEST_F(DataViewTest, AnUnchangedIndexDoesNotRebuildTheTree) {
  TFrameDataView view(nullptr, study);
  TBeat beat;
  study->beatList->getBeat(0, beat);
  beat.classId = -1;
  study->beatList->updateBeat(beat);
  view.setBeatIndex(0);
  EXPECT_EQ(lines(view)[1], "  Tipo= No clasificado");
  view.refreshView();
  EXPECT_EQ(lines(view)[1], "  Falso latido");
}

class RecordedDataViewTest : public RecordedStudyFixture {};

TEST_F(RecordedDataViewTest, ADemonstrationBeatShowsItsClassLabelAndMeasuredLeads) {
  TBeat beat;
  // Looks for the first valid beat with a class above 0, which passes over deleted (-1) and
  // unclassified (0) beats. The loop also ends when getBeat finds no beat at the index.
  int index = 0;
  while (study->beatList->getBeat(index, beat) && !(beat.valid && beat.classId > 0)) ++index;
  ASSERT_TRUE(beat.valid);
  TFrameDataView view(nullptr, study);
  view.setBeatIndex(index);
  const std::vector<std::string> shown = lines(view);
  ASSERT_GT(shown.size(), 20u);
  EXPECT_EQ(shown[0], "Latido  [id=" + std::to_string(index) + "]");
  EXPECT_EQ(shown[1], "  Tipo= " + study->classification->getClass(beat.classId)->getLabel());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "  [ V5 ]"), shown.end());
  EXPECT_GT(std::count(shown.begin(), shown.end(), "    QRS presente"), 6);
}

}  // namespace

class RecordedBigeminyDataViewTest : public RecordedStudyFixture {
 protected:
  RecordedBigeminyDataViewTest() : RecordedStudyFixture(Recording::mitdb119) {}
};

TEST_F(RecordedBigeminyDataViewTest, AVentricularBeatOfRecord119IsShownAsSuch) {
  TBeat beat;
  int index = 0;
  // Captures the beat by reference, so each call judges the beat loaded last. The class pointer is
  // tested before use because a beat's class may have no entry.
  const auto ventricular = [&] {
    const TBeatClass* beatClass = study->classification->getClass(beat.classId);
    return beat.valid && beatClass && beatClass->getType() == 1;
  };
  while (study->beatList->getBeat(index, beat) && !ventricular()) ++index;
  // Asked again after the loop, which may also have ended by running out of beats.
  ASSERT_TRUE(ventricular());
  TFrameDataView view(nullptr, study);
  view.setBeatIndex(index);
  const std::vector<std::string> shown = lines(view);
  // rfind from position 0 matches only at the start of the line, so a label that continues after
  // "Ventricular" passes too.
  EXPECT_EQ(shown[1].rfind("  Tipo= Ventricular", 0), 0u) << shown[1];
  EXPECT_NE(std::find(shown.begin(), shown.end(), "  [ II ]"), shown.end());
}
