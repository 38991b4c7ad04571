/*
 * Runs a study against real stored files and checks that each edit keeps four things in step: the
 * beat file, the RR intervals around the edited beat, the class member lists, and the observers
 * with the analysed flag. An edit goes through the study, and the result is then read back from
 * the classes and through a second reader of the file. Refused or pointless edits must leave all
 * of these untouched. The remaining cases cover the registry of analyses, which analyze() runs in
 * name order, and the six analyses working on edited beats.
 */
#include "TErgoStudy.h"

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <string>
#include <vector>

#include "AnalysisTestSupport.h"
#include "ErgoError.h"
#include "IErgoAnalyzerObserver.h"
#include "SixAnalyses.h"
#include "StudyFiles.h"
#include "TAbnormalBeatAnalysis.h"
#include "TArrhythmiaAnalysis.h"
#include "TBigeminyAnalysis.h"
#include "TPauseAnalysis.h"
#include "TTrigeminyAnalysis.h"

using namespace analysistest;

namespace {

using Log = std::vector<std::string>;

// The beat file keeps times and intervals in whole milliseconds.
constexpr double msTolerance = 0.0015;

class Listener : public IErgoStudyObserver {
 public:
  Listener(std::string name, Log& log) : name(std::move(name)), log(log) {}
  void studyChanged(TErgoStudy*) override { log.push_back(name + " changed"); }
  void studyAnalysed(TErgoStudy*) override { log.push_back(name + " analysed"); }

 private:
  std::string name;
  Log& log;
};

// A study over stored files holding beats of the symbols.
struct FileStudy : SymbolClasses {
  // The study is given pointers to objects of the base, which are built before it and destroyed
  // after it.
  explicit FileStudy(std::string_view symbols) {
    addBeats(symbols);
    study.signal = &signal;
    study.beatList = &beats;
    study.classification = &classes;
  }

  TErgoStudy study;
};

// A study over stored files. Beats (fiducial points 1.0, 1.8, ... s; R waves 50 ms later
// in lead 0, but 30 ms for beat 3): 0 N, 1 N, 2 V, 3 N, 4 N, 5 unclassified. Class 1 is
// "Normal", class 5 "Ventricular" with beat 2 alone.
struct EditedStudy : FileStudy {
  Log log;
  Listener a{"A", log};
  Listener b{"B", log};

  // Beat 3 normally has its R wave at 3.45 s; moving it to 3.43 s makes R-wave distances differ
  // from fiducial ones, so a test can tell which of them an RR came from. The observers are added
  // last, so the log holds nothing from the setup.
  EditedStudy() : FileStudy("NNUNNX") {
    classes.deleteClass(2);
    classes.labelClass(5, "Ventricular");
    TBeat beat;
    beats.getBeat(3, beat);
    beat.setMeasure(0, TBeat::rWaveTime, 3.43);
    beats.updateBeat(beat);
    study.addObserver(&a);
    study.addObserver(&b);
  }

  // Beat i as a second reader of the beat file sees it.
  TBeat stored(int i) {
    // Opening the file anew shows what was really written, not what the study's own beat list may
    // hold in memory.
    TRawFileBeatList reader(&signal, (dir / "00000001.beats").string(), FileMode::open);
    TBeat beat;
    EXPECT_TRUE(reader.getBeat(i, beat));
    return beat;
  }
  double storedRR(int i) { return stored(i).getGlobalValue(TBeat::rrInterval); }
  // Zero selects the unclassified class, a negative id the deleted one. A class that does not
  // exist gives an empty list just like an empty class, so tests that care ask getClass as well.
  std::vector<int> members(int classId) {
    TBeatClass* c = classId == 0  ? classes.getUnclassifiedClass()
                    : classId < 0 ? classes.getDeletedClass()
                                  : classes.getClass(classId);
    return c ? c->getMembers() : std::vector<int>{};
  }
  std::string beatFile() { return fileBytes(dir / "00000001.beats"); }
};

// Beat 3 now follows beat 1: 3.43 - 1.85 = 1.58 s. The RR sum of its class has to take the new
// value too, giving 3 * 0.8 + 1.58 = 3.98. Class 5 disappears with its only beat, and each
// observer is told once.
TEST(TErgoStudy, DeletingABeatMendsTheNextRRTheClassesAndTheFile) {
  EditedStudy s;
  s.study.deleteBeat(2);

  const TBeat deleted = s.stored(2);
  EXPECT_EQ(deleted.classId, -1);
  EXPECT_FALSE(deleted.valid);
  // Beat 3 against beat 1: R waves in lead 0 (1.58 s), fiducial points in lead 1 (1.6 s).
  EXPECT_NEAR(s.storedRR(3), 1.58, msTolerance);
  EXPECT_NEAR(s.storedRR(4), 0.8, msTolerance);
  EXPECT_EQ(s.classes.getClass(5), nullptr);
  EXPECT_EQ(s.members(-1), (std::vector<int>{2}));
  EXPECT_EQ(s.members(1), (std::vector<int>{0, 1, 3, 4}));
  EXPECT_NEAR(s.classes.getClass(1)->getRRSum(), 3 * 0.8 + 1.58, msTolerance);
  EXPECT_FALSE(s.study.analysed);
  EXPECT_EQ(s.log, (Log{"A changed", "B changed"}));
}

// Without a valid beat before it, beat 1 gets an RR of 0 rather than a distance to a deleted beat.
// The last beat has no successor to mend. The unclassified class stays when it becomes empty,
// unlike a numbered class.
TEST(TErgoStudy, DeletingAtTheEdgesOfTheRecording) {
  EditedStudy s;
  s.study.deleteBeat(0);
  EXPECT_EQ(s.storedRR(1), 0.0);  // no valid beat before it

  s.study.deleteBeat(5);
  for (int i = 2; i < 5; ++i) EXPECT_NEAR(s.storedRR(i), 0.8, msTolerance) << i;
  EXPECT_EQ(s.members(0), std::vector<int>{});
  EXPECT_EQ(s.members(-1), (std::vector<int>{0, 5}));
  EXPECT_NE(s.classes.getUnclassifiedClass(), nullptr);
}

TEST(TErgoStudy, EditsOfBeatsInTheWrongStateChangeNothing) {
  EditedStudy s;
  s.study.deleteBeat(2);
  s.log.clear();
  // The deletion above cleared the flag; setting it again lets the test see whether a later call
  // clears it.
  s.study.analysed = true;
  const std::string file = s.beatFile();

  // Covered in turn: deleting a deleted beat, deleting outside the range, restoring a valid beat
  // or one outside the range, and reclassifying a deleted beat or one outside the range.
  s.study.deleteBeat(2);
  s.study.deleteBeat(-1);
  s.study.deleteBeat(6);
  s.study.restoreBeat(3);
  s.study.restoreBeat(6);
  s.study.reclassifyBeat(2, "Normal");
  s.study.reclassifyBeat(6, "Normal");

  EXPECT_EQ(s.beatFile(), file);
  EXPECT_EQ(s.members(-1), (std::vector<int>{2}));
  EXPECT_EQ(s.classes.getClassCount(), 3);
  EXPECT_TRUE(s.log.empty());
  EXPECT_TRUE(s.study.analysed);
}

// Restoring does not bring back the former class: the beat joins the unclassified ones, after beat
// 5, and class 5 is not made again. Beat 3 is measured against beat 2 once more, 3.43 - 2.65 =
// 0.78 s.
TEST(TErgoStudy, ARestoredBeatIsUnclassifiedWithItsRRAndItsSuccessorsMended) {
  EditedStudy s;
  s.study.deleteBeat(2);
  s.study.restoreBeat(2);

  const TBeat restored = s.stored(2);
  EXPECT_EQ(restored.classId, 0);
  EXPECT_TRUE(restored.valid);
  EXPECT_NEAR(restored.getGlobalValue(TBeat::rrInterval), 0.8, msTolerance);
  EXPECT_NEAR(s.storedRR(3), 0.78, msTolerance);
  EXPECT_EQ(s.members(0), (std::vector<int>{5, 2}));
  EXPECT_EQ(s.members(-1), std::vector<int>{});
  EXPECT_EQ(s.classes.getClass(5), nullptr);
  EXPECT_NEAR(s.classes.getClass(1)->getRRSum(), 3 * 0.8 + 0.78, msTolerance);
  EXPECT_EQ(s.log, (Log{"A changed", "B changed", "A changed", "B changed"}));

  s.study.deleteBeat(0);
  s.study.restoreBeat(0);
  EXPECT_EQ(s.storedRR(0), 0.0);  // no valid beat before it
  EXPECT_NEAR(s.storedRR(1), 0.8, msTolerance);
}

// Beat 3 is the first after noise and has no RR. Deleting and restoring the beats at the
// noise's edges never makes an RR across it: no pause appears there.
TEST(TErgoStudy, EditsMakeNoRRAcrossNoise) {
  FileStudy s("NNNNNNN");
  TBeat beat;
  s.beats.getBeat(3, beat);
  // An RR of 0 on a beat that has a predecessor is how the gap is recorded.
  beat.setGlobalValue(TBeat::rrInterval, 0.0);
  s.beats.updateBeat(beat);

  s.study.deleteBeat(2);  // the last beat before the noise
  s.study.restoreBeat(2);
  s.study.deleteBeat(3);  // the first after it
  std::vector<double> rrs;
  std::vector<TBeat> valid;
  for (int i = 0; s.beats.getBeat(i, beat); ++i) {
    // Rounding to hundredths absorbs the whole-millisecond storage so that the list can be
    // compared exactly; -1 stands for a deleted beat.
    rrs.push_back(beat.valid ? std::round(beat.getGlobalValue(TBeat::rrInterval) * 100) / 100 : -1);
    if (beat.valid) valid.push_back(beat);
  }
  // Beat 2 comes back without an RR because its successor has none, and beat 4 gets none when beat
  // 3, which had none, is deleted. Measuring beat 4 against beat 2 would give 4.2 - 2.6 = 1.6 s,
  // above the 1.5 given to the pause analysis below.
  EXPECT_EQ(rrs, (std::vector<double>{0.8, 0.8, 0, -1, 0, 0.8, 0.8}));
  TPauseAnalysis pauses(1.5);
  s.feed(pauses, valid);
  EXPECT_EQ(value(pauses, "PAUSE_COUNT"), 0);
}

// Beat 2 is moved onto the times of beat 0, so once beat 1 is gone each distance between the two
// is zero, such as 1.05 - 1.05 in lead 0. The RR must then be 0.
TEST(TErgoStudy, NoPositiveDifferenceGivesRRZero) {
  FileStudy files("NNN");
  TBeat beat;
  files.beats.getBeat(2, beat);
  for (int lead = 0; lead < StoredFiles::leads; ++lead) beat.setMeasure(lead, TBeat::fiducialTime, 1.0);
  beat.setMeasure(0, TBeat::rWaveTime, 1.05);
  files.beats.updateBeat(beat);
  TErgoStudy& study = files.study;

  study.deleteBeat(1);
  files.beats.getBeat(2, beat);
  EXPECT_EQ(beat.getGlobalValue(TBeat::rrInterval), 0.0);
}

// A beat never joins an existing class, even one with the same label: the four edits make classes
// 6 to 9, following the highest id in use. Labels match in any letter case and are kept in their
// standard spelling. Four edits told to two observers give eight log entries.
TEST(TErgoStudy, ReclassifyingMakesANewClassForEveryBeat) {
  EditedStudy s;
  s.study.reclassifyBeat(0, "ventricular");
  s.study.reclassifyBeat(1, "Ventricular");
  s.study.reclassifyBeat(2, "Normal");
  s.study.reclassifyBeat(5, "Normal");

  for (const auto& [beat, id] : {std::pair{0, 6}, {1, 7}, {2, 8}, {5, 9}}) {
    EXPECT_EQ(s.stored(beat).classId, id);
    EXPECT_EQ(s.members(id), std::vector<int>{beat});
  }
  EXPECT_EQ(s.classes.getClass(6)->getLabel(), "Ventricular");
  EXPECT_EQ(s.classes.getClass(7)->getType(), 1);
  EXPECT_EQ(s.classes.getClass(8)->getType(), 0);
  EXPECT_EQ(s.members(1), (std::vector<int>{3, 4}));
  EXPECT_EQ(s.classes.getClass(5), nullptr);  // its only beat left
  EXPECT_EQ(s.members(0), std::vector<int>{});
  EXPECT_EQ(s.log.size(), 8u);
  EXPECT_FALSE(s.study.analysed);
}

// The label has to be refused before anything is changed or written, both for a single beat and
// for a whole class. Each label gets a fresh study so that one case cannot hide damage done by
// another.
TEST(TErgoStudy, ARefusedLabelLeavesBeatClassesAndFileAsTheyWere) {
  for (const auto& [label, message] : std::vector<std::pair<std::string, std::string>>{
           {"", "TBeatClassification::labelClass : la etiqueta no puede ser vacía"},
           {"Nada", "TBeatClassification::labelClass : etiqueta inválida (tipo inválido)"},
           {"Normal/Inexistente",
            "TBeatClassification::labelClass : etiqueta inválida (subtipo inexistente)"}}) {
    EditedStudy s;
    const std::string file = s.beatFile();
    try {
      s.study.reclassifyBeat(2, label);
      ADD_FAILURE() << "accepted \"" << label << "\"";
    } catch (const ErgoError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_THROW(s.study.setClassLabel(1, label), ErgoError);

    EXPECT_EQ(s.beatFile(), file);
    EXPECT_EQ(s.members(5), std::vector<int>{2});
    EXPECT_EQ(s.classes.getClass(1)->getLabel(), "Normal");
    EXPECT_EQ(s.classes.getClassCount(), 4);
    EXPECT_TRUE(s.log.empty());
    EXPECT_TRUE(s.study.analysed);
    // The next class still gets id 6, so the refused attempts used up no id.
    EXPECT_EQ(s.classes.createNewClass()->getId(), 6) << "label \"" << label << "\"";
  }
}

TEST(TErgoStudy, RelabellingAClassTellsTheObservers) {
  EditedStudy s;
  s.study.setClassLabel(1, "Supraventricular");
  EXPECT_EQ(s.classes.getClass(1)->getType(), 3);
  EXPECT_FALSE(s.study.analysed);
  EXPECT_EQ(s.log, (Log{"A changed", "B changed"}));
}

// Beats 2 and 4 carry class 9, which the store lacks. Deleting, mending and reclassifying them
// must work without removing them from, or adjusting, a class that is not there. With beat 3 gone,
// beat 4 is two steps of 0.8 s after beat 2, hence 1.6.
TEST(TErgoStudy, BeatsOfAClassTheStoreDoesNotHoldAreEditedWithoutIt) {
  FileStudy files("NN?N?N");
  TErgoStudy& study = files.study;

  TBeat beat;
  study.deleteBeat(3);  // the next valid beat, 4, is of class 9
  files.beats.getBeat(4, beat);
  EXPECT_NEAR(beat.getGlobalValue(TBeat::rrInterval), 1.6, msTolerance);
  study.restoreBeat(3);
  study.deleteBeat(2);
  study.reclassifyBeat(4, "Ventricular");

  files.beats.getBeat(2, beat);
  EXPECT_EQ(beat.classId, -1);
  EXPECT_EQ(files.classes.getDeletedClass()->getMembers(), std::vector<int>{2});
  files.beats.getBeat(4, beat);
  EXPECT_EQ(beat.classId, 6);
  EXPECT_EQ(files.classes.getClass(6)->getMembers(), std::vector<int>{4});
}

// An observer added twice is told twice, and one removal takes out both entries.
TEST(TErgoStudy, ObserversAreToldInRegistrationOrder) {
  EditedStudy s;
  s.study.addObserver(&s.a);
  s.study.notifyStudyChanged();
  EXPECT_EQ(s.log, (Log{"A changed", "B changed", "A changed"}));

  s.log.clear();
  s.study.removeObserver(&s.a);
  s.study.notifyStudyAnalysed();
  EXPECT_EQ(s.log, (Log{"B analysed"}));
}

// A second registration under a taken name throws and leaves the first analysis in place; lookup
// is by exact spelling and gives null for an unknown name.
TEST(TErgoStudy, AnalysisNamesAreUniqueAndRunInByteOrder) {
  FileStudy files("NVNVNN");
  TErgoStudy& study = files.study;
  TBigeminyAnalysis bigeminy;
  TAbnormalBeatAnalysis pvc(1), other(1);
  study.registerAnalysis("PVC", &pvc);
  study.registerAnalysis("BIGEMINY", &bigeminy);
  try {
    study.registerAnalysis("PVC", &other);
    ADD_FAILURE() << "registered twice";
  } catch (const ErgoError& e) {
    EXPECT_EQ(std::string(e.what()), "ya existe un análisis registrado con el mismo nombre");
  }
  EXPECT_EQ(study.getAnalysis("PVC"), &pvc);
  EXPECT_EQ(study.getAnalysis("pvc"), nullptr);

  Log log;
  Listener listener("L", log);
  study.addObserver(&listener);
  // A new study counts as analysed, so the flag is cleared first to let the check after the run
  // mean something. The null argument runs the analyses without a progress observer.
  study.analysed = false;
  study.analyze(nullptr);
  EXPECT_TRUE(study.analysed);
  EXPECT_EQ(log, Log{"L analysed"});
  EXPECT_EQ(value(pvc, "TOTAL_COUNT"), 2);
  EXPECT_EQ(value(bigeminy, "BIGEMINY_COUNT"), 1);
}

// Names compare as unsigned bytes: capitals come before small letters, and the byte e1 comes last,
// where a signed comparison would put it first. The stored recording has one beat, so each
// analysis logs its name exactly once.
TEST(TErgoStudy, AnalyzeAddsTheAnalysesByNameAndTheObserverLast) {
  FileStudy files("N");
  TErgoStudy& study = files.study;
  Log log;
  struct Named : TErgoAnalysis {
    Named(std::string name, Log& log) : name(std::move(name)), log(log) {}
    void reset() override {}
    void processBeat(const TBeat&) override { log.push_back(name); }
    void finish() override {}
    std::string name;
    Log& log;
  } lower("a", log), upper("B", log), accented("\xe1", log), first("A", log);
  struct Progress : IErgoAnalyzerObserver {
    explicit Progress(Log& log) : log(log) {}
    void analysisStarted(int) override {}
    void analysisProgress(int) override {}
    void analysisFinished() override { log.push_back("finished"); }
    Log& log;
  } progress(log);
  for (Named* analysis : {&lower, &upper, &accented, &first})
    study.registerAnalysis(analysis->name, analysis);
  study.analyze(&progress);
  EXPECT_EQ(log, (Log{"A", "B", "a", "\xe1", "finished"}));

  // With no analyses registered a run still completes and marks the study as analysed; here only
  // the classification is set.
  TErgoStudy empty;
  empty.classification = &files.classes;
  empty.analysed = false;
  empty.analyze(nullptr);
  EXPECT_TRUE(empty.analysed);
}

// The study makes its own protocol and result set, while the signal has to be supplied from
// outside. Having no edits, it starts out as analysed.
TEST(TErgoStudy, StartsEmptyWithItsOwnProtocolAndResults) {
  TErgoStudy study;
  EXPECT_EQ(study.studyDateTime, "00000000000000");
  EXPECT_EQ(study.recordingDateTime, "00000000000000");
  EXPECT_TRUE(study.analysed);
  EXPECT_EQ(study.protocol->getStageCount(), 0);
  EXPECT_NE(study.resultSet->getResult("MAX_BPM"), nullptr);
  EXPECT_EQ(study.signal, nullptr);
  EXPECT_EQ(study.status, TErgoStudy::newStudy);
}

// The six analyses as the database registers them, over a stored recording; an edit
// changes what the next run finds.
TEST(TErgoStudy, TheSixAnalysesFollowTheEdits) {
  FileStudy files("NVNVNVNNNVVNNSSSNNVNNVNNVNX");
  TErgoStudy& study = files.study;
  // Constructing this over the study is all the registration needed: the runs below fill its six
  // analyses.
  SixAnalyses six(study);

  study.analyze(nullptr);
  EXPECT_EQ(value(six.pvc, "TOTAL_COUNT"), 8);
  EXPECT_EQ(value(six.pvc, "PAIR_COUNT"), 1);
  EXPECT_EQ(value(six.psvc, "RUN_COUNT"), 1);
  EXPECT_EQ(value(six.bigeminy, "BIGEMINY_COUNT"), 1);
  EXPECT_EQ(value(six.trigeminy, "TRIGEMINY_COUNT"), 1);
  EXPECT_EQ(value(six.pause, "PAUSE_COUNT"), 0);
  EXPECT_TRUE(events(six.arrhythmia, "TACHY_EVENTS").empty());

  // Deleting beats 6-8 leaves a 3.2 s interval before beat 9.
  for (int i : {6, 7, 8}) study.deleteBeat(i);
  // Results belong to the latest run, so the edits show only after analysing again. Beat 5 is at
  // 5.0 s and beat 9 at 8.2 s, which makes one pause that starts at beat 5 and lasts 3.2 s.
  study.analyze(nullptr);
  EXPECT_EQ(value(six.pause, "PAUSE_COUNT"), 1);
  ASSERT_EQ(events(six.pause, "PAUSE_EVENTS").size(), 1u);
  EXPECT_NEAR(events(six.pause, "PAUSE_EVENTS")[0].start, 5.0, msTolerance);
  EXPECT_NEAR(events(six.pause, "PAUSE_EVENTS")[0].duration, 3.2, msTolerance);
}

}  // namespace
