// The after-test processing and the opening of an interrupted study: the study ends in its
// window, classified and processed, and the progress panel and the hourglass are gone; a
// failure leaves no study open.
#include <QApplication>
#include <QFrame>

#include "AfterTestProcessing.h"
#include "ErgoError.h"
#include "ProgramFixture.h"
#include "SyntheticEcg.h"
#include "TErgoAnalysis.h"
#include "TFormStudy.h"
#include "TRawFileBeatClassification.h"

namespace {

// A study as a test leaves it: 60 s of synthetic ECG with its beats, not yet classified.
TErgoStudy* recordStudy(TErgoDatabase& database) {
  PatientRecord patient;
  patient.name = "Luis";
  patient.surname = "Sosa";
  database.addPatient(patient);
  StudyRecord record = acquisitionRecord();
  record.status = TErgoStudy::acquiredStudy;
  TErgoStudy* study = database.createStudy(record);
  const SyntheticEcg ecg(13, SyntheticEcg::Options{});
  appendSyntheticEcg(*study->signal, ecg, 60 * 250, 250, 204.8);
  for (int k = 0; ecg.beatTime(k) < 59.5; ++k) {
    TBeat beat(k, study->signal);
    beat.time = ecg.beatTime(k);
    beat.duration = 0.1;
    beat.setGlobalValue(TBeat::rrInterval, 0.8);
    beat.setMeasure(0, TBeat::rWaveTime, beat.time);
    study->beatList->addBeat(beat);
  }
  study->status = TErgoStudy::acquiredStudy;
  database.saveStudy(*study);
  return study;
}

// Every study it opens carries an analysis that fails.
class FailingAnalysisDatabase : public TVclErgoDatabase {
 public:
  using TVclErgoDatabase::TVclErgoDatabase;
  TErgoStudy* openStudy(int id) override {
    TErgoStudy* study = TVclErgoDatabase::openStudy(id);
    if (study) study->registerAnalysis("FAILING", &failing);
    return study;
  }

 private:
  struct Failing : TErgoAnalysis {
    void reset() override {}
    void processBeat(const TBeat&) override {}
    void finish() override { throw ErgoError("análisis fallido"); }
  } failing;
};

}  // namespace

// After the after-test processing has reopened the study, a failure of its analyses closes
// it, both after a test and when an interrupted study is opened.
TEST_F(ProgramFixture, AnalysisFailingAfterTheReopeningLeavesNoStudyOpen) {
  FailingAnalysisDatabase database(home / "failing", home / "failing.ini");
  for (const bool interrupted : {false, true}) {
    SCOPED_TRACE(interrupted);
    TErgoStudy* recorded = recordStudy(database);
    const int id = recorded->id;
    if (interrupted) {
      database.closeStudy(recorded);
      std::string note;
      EXPECT_THROW(openStudyForReview(database, id, nullptr, note), ErgoError);
    } else {
      EXPECT_THROW(processRecordedStudy(database, recorded, nullptr), ErgoError);
    }
    EXPECT_FALSE(database.isStudyOpen(id));
  }
}

TEST_F(ProgramFixture, RecordedStudyEndsClassifiedInItsWindow) {
  setSetting("language/application", "es");
  createProgramForms();
  MainForm->show();
  TErgoStudy* recorded = recordStudy(*ergoDatabase);
  const int id = recorded->id;

  TFormStudy* window = MainForm->finishRecordedStudy(recorded);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->study->id, id);
  EXPECT_EQ(window->study->status, TErgoStudy::processedStudy);
  EXPECT_GT(window->study->classification->getClassCount(), 0);
  EXPECT_TRUE(MainForm->classificationPanel()->isHidden());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(ergoDatabase->isStudyOpen(id));
}

TEST_F(ProgramFixture, InterruptedStudyIsProcessedWhenOpenedAndSaysSo) {
  setSetting("language/application", "es");
  createProgramForms();
  MainForm->show();
  TErgoStudy* recorded = recordStudy(*ergoDatabase);
  const int id = recorded->id;
  ergoDatabase->closeStudy(recorded);  // as a crash leaves it: never processed

  QStringList messages;
  MainForm->showMessage = [&](const QString& text) { messages << text; };
  MainForm->openStoredStudy(id);
  TFormStudy* window = MainForm->activeStudyWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->study->status, TErgoStudy::processedStudy);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(MainForm->classificationPanel()->isHidden());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  MainForm->openStoredStudy(9999);
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[1].startsWith("Error al abrir estudio: "));
}
