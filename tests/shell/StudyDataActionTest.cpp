// The study-data action over a study whose report is shown.
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QStringList>
#include <utility>

#include "ModalSteps.h"
#include "ProgramFixture.h"
#include "QtText.h"
#include "TErgoStudy.h"
#include "TFormStudy.h"
#include "TFormStudyData.h"
#include "TFrameReportView.h"
#include "TValue.h"
#include "TVclErgoDatabase.h"
#include "TfrMemoView.h"
#include "TfrReport.h"

namespace {

// The memo lines of the report's prepared pages.
QStringList printedLines(TFrameReportView& report) {
  QStringList lines;
  for (const auto& page : report.currentReport()->PreparedPages())
    for (const auto& object : page->Objects)
      if (object->Typ == gtMemo)
        for (const auto& line : static_cast<const TfrMemoView&>(*object).Lines) lines << qs(line.Text);
  return lines;
}

// The program started with the study's window showing its report.
TFrameReportView& showReport(int id) {
  createProgramForms();
  MainForm->show();
  TFormStudy* window = MainForm->openStudyWindow(ergoDatabase->openStudy(id));
  MainForm->action("ShowReport")->trigger();
  return dynamic_cast<TFrameReportView&>(*window->view("report"));
}

}  // namespace

// Estudio ▸ Datos del estudio accepted with the report shown: the corrected height is in the
// report on screen (in metres) and in the PDF saved next.
TEST_F(ProgramFixture, StudyDataRebuildsTheShownReport) {
  const int id = storeStudy();
  setSetting("language/application", "es");
  TFrameReportView& report = showReport(id);
  const auto printsHeight = [&report] { return printedLines(report).contains("1,83 m"); };
  ASSERT_FALSE(printsHeight());

  onNextModal<TFormStudyData>([](TFormStudyData& dialog) {
    dialog.findChild<QLineEdit*>(QStringLiteral("edPatientHeight"))->setText("1,83");
    dialog.accept();
  });
  MainForm->action("StudyData")->trigger();
  EXPECT_TRUE(printsHeight());

  report.askPdfFileName = [this](const QString&) {
    return QString::fromStdString((home / "informe.pdf").string());
  };
  MainForm->action("FileSaveReport")->trigger();
  EXPECT_TRUE(pdfText(home / "informe.pdf").contains("1,83"));
}

// A surname corrected in Datos del estudio is the one the study window's title shows.
TEST_F(ProgramFixture, TheStudyWindowTitleFollowsTheCorrectedPatient) {
  const int id = storeStudy();
  showReport(id);
  QMdiSubWindow* window = MainForm->findChild<QMdiArea*>()->activeSubWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(window->windowTitle().contains("Ibarra"));
  onNextModal<TFormStudyData>([](TFormStudyData& dialog) {
    dialog.findChild<QLineEdit*>(QStringLiteral("edSurname"))->setText("Ibarra");
    dialog.accept();
  });
  MainForm->action("StudyData")->trigger();
  EXPECT_TRUE(window->windowTitle().contains(" Ibarra - ")) << window->windowTitle().toStdString();
}

// A study refused while another's window is maximised: the box carries the program's name, not
// the main window's title of the moment.
TEST_F(ProgramFixture, ARefusalBoxCarriesTheProgramsNameOverAStudyWindow) {
  const int shown = storeStudy(), refused = storeStudy();
  std::filesystem::remove(dataFolder() / TVclErgoDatabase::studyFileName(refused, ".beats"));
  showReport(shown);
  ASSERT_NE(MainForm->windowTitle(), "Ondrelix ECG");
  QString title, text;
  onNextModal<QMessageBox>([&](QMessageBox& box) {
    title = box.windowTitle();
    text = box.text();
    box.accept();
  });
  MainForm->openStoredStudy(refused);
  EXPECT_TRUE(text.contains(".beats")) << text.toStdString();
  EXPECT_EQ(title, "Ondrelix ECG");
}

// A corrected age moves the training zones, and the printed predicted rates and percentages
// follow them.
TEST_F(ProgramFixture, CorrectedAgeMovesThePrintedPredictedHeartRates) {
  const int id = storeStudy();
  {
    TVclErgoDatabase database(dataFolder(), TVclErgoDatabase::defaultSettingsFile());
    TErgoStudy* study = database.openStudy(id);
    study->properties["patient/age"] = "55";
    study->properties["patient/trainingZoneMax"] = "165";
    study->properties["patient/trainingZoneSubMax"] = "140";
    for (const auto& [name, value] :
         {std::pair{"PREDICTED_MAX_BPM", 165}, {"PREDICTED_SUBMAX_BPM", 140}, {"MAX_BPM", 130}})
      static_cast<TValue*>(study->resultSet->getResult(name))->value = value;
    database.saveStudy(*study);
    database.closeStudy(study);
  }
  setSetting("language/application", "es");
  TFrameReportView& report = showReport(id);
  const auto printed = [&report](const char* text) {
    return printedLines(report).filter(QString::fromUtf8(text)).size() == 1;
  };
  ASSERT_TRUE(printed("165 / 140 lpm"));
  ASSERT_TRUE(printed("130 lpm (79% / 93%)"));

  onNextModal<TFormStudyData>([](TFormStudyData& dialog) { dialog.accept(); });
  MainForm->action("StudyData")->trigger();
  EXPECT_TRUE(printed("165 / 140 lpm"));  // an untouched OK: the same zones

  onNextModal<TFormStudyData>([](TFormStudyData& dialog) {
    dialog.findChild<QLineEdit*>(QStringLiteral("edPatientAge"))->setText("65");
    dialog.accept();
  });
  MainForm->action("StudyData")->trigger();
  EXPECT_TRUE(printed("155 / 132 lpm"));
  EXPECT_TRUE(printed("130 lpm (84% / 98%)"));
  TVclErgoDatabase saved(dataFolder(), TVclErgoDatabase::defaultSettingsFile());
  TErgoStudy* reopened = saved.openStudy(id);
  EXPECT_EQ(static_cast<TValue*>(reopened->resultSet->getResult("PREDICTED_MAX_BPM"))->value, 155);
  EXPECT_EQ(static_cast<TValue*>(reopened->resultSet->getResult("PREDICTED_SUBMAX_BPM"))->value, 132);
  saved.closeStudy(reopened);
}
