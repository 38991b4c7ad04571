/*
 * Checks how a beat class keeps running sums over its member beats and how a classification names
 * classes from a fixed vocabulary. A beat is put in the list first; the class then takes it by
 * index, adds its normalised window, RR and polarity to the sums and writes its own id into the
 * list's record. Means and templates are derived from those sums, so adding, removing and merging
 * must keep sums and members in step. The vocabulary tests reuse the same signal and list under a
 * store made in a temporary directory, and compare full error messages, so a reworded message
 * fails them.
 */
#include "TBeatClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "ClassTestSupport.h"
#include "TRawFileBeatClassification.h"
#include "TempDir.h"

using namespace classtest;

namespace {

// Two leads of 2500 samples, 10 s at the 250 samples per second the tests count with. The list is
// built on the signal, so the signal must stay declared first.
class TBeatClassTest : public ::testing::Test {
 protected:
  TBeatClassTest() : signal(2, 2500), beats(&signal) { useStartupLabels(); }

  // Returns the beat's index in the list, which is what classes take and store as a member.
  int addBeat(const BeatSpec& wanted) { return beats.addBeat(makeBeat(&signal, wanted)); }

  ArraySignal signal;
  MemoryBeatList beats;
};

// With no members there is nothing to divide by, so means must come out as 0 and the template as
// 125 zeros, not NaN. The type is -1 because 0 is a real type.
TEST_F(TBeatClassTest, EmptyClassAnswersZeros) {
  TBeatClass empty(3, &signal, &beats);
  EXPECT_EQ(empty.getTemplateLength(), 125);
  EXPECT_EQ(empty.getMeanRR(), 0.0);
  EXPECT_EQ(empty.getMeanPrematurity(), 0.0);
  EXPECT_EQ(empty.getLeadMean(0), 0.0);
  EXPECT_EQ(empty.getPolarity(1), 0);
  EXPECT_EQ(empty.getType(), -1);
  EXPECT_EQ(empty.getLabel(), "");
  const Vector zeros = empty.getTemplate(0);
  ASSERT_EQ(zeros.getSize(), 125);
  for (int i = 0; i < zeros.getSize(); ++i) EXPECT_EQ(zeros[i], 0.0);
  TBeat out;
  EXPECT_FALSE(empty.getBeat(0, out));
}

// The window starts 0.1 s before the beat, so the beat falls at index 250 - 225 = 25. The window
// loses its mean, 10 / 125 = 0.08, and is divided by its length, sqrt(9.92² + 124 x 0.08²) = 9.96,
// which gives about 0.996 at the spike and -0.008 elsewhere.
TEST_F(TBeatClassTest, AddBeatSumsTheNormalisedWindowAndWritesTheClassId) {
  signal.add(0, 1.0, {10.0});  // sample 250; the window runs from sample 225
  signal.data[1].assign(2500, 5.0);
  const int i = addBeat({.time = 1.0, .rr = 0.7, .meanRR = 0.8, .polarity = -1, .width = 0.09});
  // A width marked absent must add nothing: lead 0 sums 0.09 and lead 1 stays at 0.
  beats.beats[i].measurePresent[1][TBeat::qrsWidth] = false;

  TBeatClass c(4, &signal, &beats);
  c.addBeat(i);
  const double mean = 10.0 / 125;
  const double norm = std::sqrt((10 - mean) * (10 - mean) + 124 * mean * mean);
  EXPECT_NEAR(c.getTemplateSum(0)[25], (10 - mean) / norm, 1e-12);
  EXPECT_NEAR(c.getTemplateSum(0)[0], -mean / norm, 1e-12);
  for (int k = 0; k < 125; ++k) ASSERT_EQ(c.getTemplateSum(1)[k], 0.0) << "a flat window adds zeros";
  EXPECT_DOUBLE_EQ(c.getRRSum(), 0.7);
  EXPECT_DOUBLE_EQ(c.getRRDeviationSum(), 0.7 - 0.8);
  EXPECT_EQ(c.getPolaritySum(0), -1);
  EXPECT_DOUBLE_EQ(c.getQrsWidthSum(0), 0.09);
  EXPECT_EQ(c.getQrsWidthSum(1), 0.0);
  EXPECT_EQ(c.getPolarity(0), -1);
  EXPECT_EQ(beats.beats[i].classId, 4);
  EXPECT_EQ(c.getMembers(), std::vector<int>{i});
}

// Sample 0 lies at index 12 when the window starts at -12. Rounding down would start it at -13 and
// move the peak to 13. The window also begins before the signal does, which addBeat must accept.
TEST_F(TBeatClassTest, WindowStartIsTruncatedTowardZero) {
  signal.add(0, 0.0, {10.0});
  const int i = addBeat({.time = 0.05});  // (0.05 - 0.1) x 250 = -12.5 -> -12
  TBeatClass c(1, &signal, &beats);
  c.addBeat(i);
  const Vector t = c.getTemplateSum(0);
  EXPECT_EQ(std::max_element(t.getData(), t.getData() + t.getSize()) - t.getData(), 12);
}

// A beat added twice counts twice, so removing it once leaves one entry and its share of the sums.
// Index 7 is no member and changes nothing. The sums are compared with a tolerance because adding
// and then subtracting leaves rounding residue.
TEST_F(TBeatClassTest, RemoveBeatTakesBackOnlyTheFirstEntry) {
  signal.add(0, 1.0, {4.0, 2.0});
  const int a = addBeat({.time = 1.0, .rr = 0.6});
  const int b = addBeat({.time = 3.0, .rr = 0.9});
  TBeatClass once(1, &signal, &beats);
  once.addBeat(a);
  TBeatClass c(1, &signal, &beats);
  c.addBeat(a);
  c.addBeat(b);
  c.addBeat(a);

  c.removeBeat(7);
  EXPECT_EQ(c.getMembers(), (std::vector<int>{a, b, a}));
  c.removeBeat(a);
  c.removeBeat(b);
  EXPECT_EQ(c.getMembers(), std::vector<int>{a});
  EXPECT_NEAR(c.getRRSum(), once.getRRSum(), 1e-12);
  EXPECT_NEAR(c.getRRDeviationSum(), once.getRRDeviationSum(), 1e-12);
  EXPECT_EQ(c.getPolaritySum(0), once.getPolaritySum(0));
  for (int k = 0; k < 125; ++k) ASSERT_NEAR(c.getTemplateSum(0)[k], once.getTemplateSum(0)[k], 1e-12);
}

// The list holds only index 0, so 5 must neither become a member nor alter the existing record.
TEST_F(TBeatClassTest, AnIndexOutsideTheListChangesNothing) {
  TBeatClass c(2, &signal, &beats);
  const int a = addBeat({});
  c.addBeat(5);
  EXPECT_EQ(c.getMemberCount(), 0);
  EXPECT_EQ(beats.beats[a].classId, 0);
}

// RR sums to 0.5 + 1.0 + 1.5 = 3.0 over three members, a mean of 1.0.
TEST_F(TBeatClassTest, MergeTakesMembersAndSumsAndRewritesClassIds) {
  signal.add(0, 1.0, {3.0});
  signal.add(0, 2.0, {-3.0});
  const int a = addBeat({.time = 1.0, .rr = 0.5});
  const int b = addBeat({.time = 2.0, .rr = 1.0, .polarity = 1});
  const int d = addBeat({.time = 3.0, .rr = 1.5, .polarity = 1});
  TBeatClass into(1, &signal, &beats);
  TBeatClass from(2, &signal, &beats);
  into.addBeat(a);
  from.addBeat(b);
  from.addBeat(d);
  into.merge(from);

  EXPECT_EQ(into.getMembers(), (std::vector<int>{a, b, d}));
  EXPECT_EQ(beats.beats[b].classId, 1);
  EXPECT_EQ(beats.beats[d].classId, 1);
  EXPECT_DOUBLE_EQ(into.getRRSum(), 3.0);
  EXPECT_EQ(into.getPolaritySum(0), 3);
  EXPECT_DOUBLE_EQ(into.getMeanRR(), 1.0);
  // The source keeps its members, although their records now carry the other class's id.
  EXPECT_EQ(from.getMemberCount(), 2);
}

// Two equal beats sum to twice a unit shape; dividing by the sum's own length gives the unit shape
// back, whatever the number of members.
TEST_F(TBeatClassTest, MeanTemplateIsTheUnitNormMeanShape) {
  signal.add(1, 1.0, {1.0, 2.0, 1.0});
  signal.add(1, 2.0, {1.0, 2.0, 1.0});
  TBeatClass c(1, &signal, &beats);
  c.addBeat(addBeat({.time = 1.0}));
  c.addBeat(addBeat({.time = 2.0}));
  const Vector t = c.getTemplate(1);
  const Vector& sum = c.getTemplateSum(1);
  double squares = 0;
  for (int k = 0; k < sum.getSize(); ++k) squares += sum[k] * sum[k];
  for (int k = 0; k < t.getSize(); ++k) ASSERT_NEAR(t[k], sum[k] / std::sqrt(squares), 1e-12) << k;
  EXPECT_GT(t[26], t[25]);
}

// The record changes after the beat was added, so the sums must be rebuilt from the list: 1.2, and
// 1.2 - 0.8 = 0.4.
TEST_F(TBeatClassTest, RecomputeRRReadsTheCurrentRecords) {
  TBeatClass c(1, &signal, &beats);
  c.addBeat(addBeat({.rr = 0.8, .meanRR = 0.8}));
  beats.beats[0].setGlobalValue(TBeat::rrInterval, 1.2);
  c.recomputeRR();
  EXPECT_DOUBLE_EQ(c.getRRSum(), 1.2);
  EXPECT_NEAR(c.getRRDeviationSum(), 0.4, 1e-12);
}

// The limit of 63 characters covers type text, slash and subtype together: 16 + 1 + 46 fits, one
// more does not. An empty subtype adds no slash.
TEST_F(TBeatClassTest, SetLabelBuildsTheFullLabelAndRefusesWhatDoesNotFit) {
  TBeatClass c(1, &signal, &beats);
  c.setLabel(4, "");
  EXPECT_EQ(c.getLabel(), "Otro");
  c.setLabel(3, "RR prematuro");
  EXPECT_EQ(c.getLabel(), "Supraventricular/RR prematuro");
  EXPECT_EQ(c.getSubtype(), "RR prematuro");

  struct Case {
    int type;
    std::string subtype;
    const char* message;
  };
  const Case refused[] = {
      {5, "", "TBeatClass::setLabel : código de tipo inválido"},
      {-1, "", "TBeatClass::setLabel : código de tipo inválido"},
      {4, std::string(61, 'x'), "TBeatClass::setLabel : la etiqueta es demasiado larga"},
      {3, std::string(47, 'x'), "TBeatClass::setLabel : la etiqueta es demasiado larga"},  // 16 + 1 + 47 = 64
  };
  for (const Case& k : refused) {
    try {
      c.setLabel(k.type, k.subtype);
      ADD_FAILURE() << k.type;
    } catch (const ErgoError& e) {
      EXPECT_STREQ(e.what(), k.message);
    }
    // A refused call must leave the previous label and type whole.
    EXPECT_EQ(c.getLabel(), "Supraventricular/RR prematuro");
    EXPECT_EQ(c.getType(), 3);
  }
  c.setLabel(3, std::string(46, 'x'));
  EXPECT_EQ(c.getLabel().size(), 63u);
}

// The vocabulary, on the one concrete store.
class TBeatClassificationTest : public TBeatClassTest {
 protected:
  TBeatClassificationTest() : store(&signal, &beats, (dir / "v.class").string(), FileMode::create) {}

  // Returns the error's message, or an empty string if nothing was thrown. Other exception types
  // pass through and fail the test.
  std::string failure(const std::function<void()>& action) {
    try {
      action();
    } catch (const ErgoError& e) {
      return e.what();
    }
    return "";
  }

  // Must stay above the store: the store's path comes from it, and members are destroyed in
  // reverse order, so the store goes before its directory.
  TempDir dir;
  TRawFileBeatClassification store;
};

// The first case has both an empty text and a bad type, and the empty text is reported. A text
// already in use is refused whatever its case, even for the type that holds it.
TEST_F(TBeatClassificationTest, BasicTypeTextsAreCheckedInOrder) {
  struct Case {
    int type;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {9, "", "TBeatClassification::setBasicTypeLabel : la etiqueta especificada es vacía"},
      {5, "Nuevo", "TBeatClassification::setBasicTypeLabel : el código de tipo no es válido"},
      {0, "Normal", "TBeatClassification::setBasicTypeLabel : la etiqueta especificada ya fue utilizada"},
      {2, "nORMAL", "TBeatClassification::setBasicTypeLabel : la etiqueta especificada ya fue utilizada"},
      {2, std::string(64, 'F'),
       "TBeatClassification::setBasicTypeLabel : la etiqueta especificada es demasiado larga"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(failure([&] { TBeatClassification::setBasicTypeLabel(c.type, c.text); }), c.message) << c.text;
  EXPECT_EQ(*TBeatClassification::getBasicTypeLabel(2), "Fusión");
  EXPECT_EQ(TBeatClassification::getBasicTypeLabel(-1), nullptr);
  EXPECT_EQ(TBeatClassification::getBasicTypeLabel(5), nullptr);
}

// Basic texts fill indexes 0 to 4, so the first subtype lands at 5. Repeating it in another case
// is silently ignored, and refused additions leave index 6 empty.
TEST_F(TBeatClassificationTest, VocabularyStartsWithTheBasicTextsAndTakesSubtypesOnce) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(*store.getLabel(i), basicTexts[i]);
  EXPECT_EQ(store.getLabel(5), nullptr);
  EXPECT_EQ(store.getLabel(-1), nullptr);
  store.addSubtypeLabel(4, "RR normal");
  store.addSubtypeLabel(4, "rr NORMAL");
  EXPECT_EQ(*store.getLabel(5), "Otro/RR normal");
  EXPECT_EQ(store.getLabel(6), nullptr);

  EXPECT_EQ(failure([&] { store.addSubtypeLabel(0, ""); }),
            "TBeatClassification::addSubtypeLabel : la etiqueta no puede ser vacía");
  EXPECT_EQ(failure([&] { store.addSubtypeLabel(7, "x"); }),
            "TBeatClassification::addSubtypeLabel : código de tipo inválido");
  EXPECT_EQ(failure([&] { store.addSubtypeLabel(4, std::string(61, 'x')); }),
            "TBeatClassification::addSubtypeLabel : la etiqueta es demasiado larga");
  EXPECT_EQ(failure([&] { store.addSubtypeLabel(3, std::string(47, 'x')); }),
            "TBeatClassification::addSubtypeLabel : la etiqueta es demasiado larga");
  EXPECT_EQ(store.getLabel(6), nullptr);
}

// The part before the slash must match a whole basic text, ignoring case: a prefix, a trailing
// space or an empty part gives -1.
TEST_F(TBeatClassificationTest, FindBasicTypeComparesThePartBeforeTheSlash) {
  const std::pair<const char*, int> cases[] = {
      {"normal", 0}, {"VENTRICULAR/x", 1}, {"Otro/RR normal", 4}, {"Fusión", 2}, {"Nor", -1},
      {"", -1},      {"/Normal", -1},      {"Normal ", -1},
  };
  for (const auto& [label, type] : cases) EXPECT_EQ(store.findBasicType(label), type) << label;
}

TEST_F(TBeatClassificationTest, LabelClassAcceptsOnlyVocabularyEntries) {
  store.createClass(1);
  store.labelClass(1, "normal");
  EXPECT_EQ(store.getClass(1)->getType(), 0);
  EXPECT_EQ(store.getClass(1)->getSubtype(), "");
  EXPECT_EQ(store.getClass(1)->getLabel(), "Normal");

  // The same kind of label is refused until its subtype is in the vocabulary. Matching ignores
  // case, and the class keeps the caller's spelling, "aberrante".
  EXPECT_EQ(failure([&] { store.labelClass(1, "Normal/Aberrante"); }),
            "TBeatClassification::labelClass : etiqueta inválida (subtipo inexistente)");
  store.addSubtypeLabel(0, "Aberrante");
  store.labelClass(1, "NORMAL/aberrante");
  EXPECT_EQ(store.getClass(1)->getType(), 0);
  EXPECT_EQ(store.getClass(1)->getSubtype(), "aberrante");

  EXPECT_EQ(failure([&] { store.labelClass(1, "Raro/Aberrante"); }),
            "TBeatClassification::labelClass : etiqueta inválida (tipo inválido)");
  // The class is looked up before the label is checked: an empty label throws for class 1 but not
  // for the unknown id 99.
  EXPECT_EQ(failure([&] { store.labelClass(1, ""); }),
            "TBeatClassification::labelClass : la etiqueta no puede ser vacía");
  EXPECT_EQ(failure([&] { store.labelClass(99, ""); }), "") << "an id without a class is ignored";
}

// A label counts only on a full match, so "Otro" does not include "Otro/RR normal". The empty
// label gives 3 + 1 = 4, the beats of the two labelled classes, without beat 4 in the unclassified
// class or beat 5, which is added to none.
TEST_F(TBeatClassificationTest, CountBeatsByLabel) {
  for (int i = 0; i < 6; ++i) addBeat({.time = 1.0 + i});
  TBeatClass* normal = store.createClass(1);
  TBeatClass* other = store.createClass(2);
  normal->addBeat(0);
  normal->addBeat(1);
  normal->addBeat(2);
  other->addBeat(3);
  store.getUnclassifiedClass()->addBeat(4);
  normal->setLabel(0, "");
  other->setLabel(4, "RR normal");
  EXPECT_EQ(store.countBeats("NORMAL"), 3);
  EXPECT_EQ(store.countBeats("otro/rr normal"), 1);
  EXPECT_EQ(store.countBeats("Otro"), 0);
  EXPECT_EQ(store.countBeats(""), 4);
}

}  // namespace
