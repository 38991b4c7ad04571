/*
 * Drives the report text dialog through its grid and buttons and checks what ends up in the
 * study's report data. A test sets the protocol type, which decides the rows offered, fills in
 * stored texts, and then acts on the widgets from a callback that runs while the dialog is modal.
 * OK stores texts and Cancel leaves them alone. The study comes from the fixture and is shared by
 * the steps of a test, so what one dialog writes is there for the next.
 */
#include "TFormReportDataEditor.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>

#include "ErgoError.h"
#include "EscapeAsks.h"
#include "ModalSteps.h"
#include "ReportFixture.h"
#include "TErgoResultSet.h"
#include "TValue.h"

namespace {

class ReportDataEditorTest : public ReportFixture {
 protected:
  ReportDataEditorTest() { testApplication(); }

  // Shows the editor, reads the rows (label and text), types the texts given by row and
  // presses the button.
  ModalResult edit(std::vector<std::pair<QString, QString>>& rows, const std::map<int, QString>& typed,
                   const char* button) {
    TFormReportDataEditor form;
    form.setReportData(study);
    return runModal(form, [&] {
      auto& grid = *form.findChild<QTableWidget*>("dataGrid");
      // Read before anything is typed, so rows holds the texts the dialog offered and not the
      // edits below.
      for (int row = 0; row < grid.rowCount(); ++row)
        rows.emplace_back(grid.item(row, 0)->text(), grid.item(row, 1)->text());
      for (const auto& [row, text] : typed) grid.item(row, 1)->setText(text);
      form.findChild<QPushButton*>(button)->click();
    });
  }
};

TEST_F(ReportDataEditorTest, StressTestTexts) {
  study->protocol->setType(0);
  study->reportData->setUserData("MAX_METS", "12");
  study->reportData->setUserData("MAX_DP", "30000");
  study->reportData->setUserData("PR_INTERVAL", "150");
  std::vector<std::pair<QString, QString>> rows;
  // Row 2 is stored trimmed, "  180 " becoming "180". Rows 7 and 8 start as "12" and "30000"; left
  // blank or empty, they remove their keys instead of storing an empty text.
  EXPECT_EQ(edit(rows, {{2, "  180 "}, {7, "   "}, {8, ""}}, "btOK"), mrOk);
  // An assertion that stops the test, because rows[9] below would read past the end of a shorter
  // list.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], std::make_pair(QString("Frecuencia cardíaca prevista (máx.)"), QString()));
  EXPECT_EQ(rows[7], std::make_pair(QString("Máx. METS"), QString("12")));
  EXPECT_EQ(rows[9].first, "Máx. VO2");

  EXPECT_EQ(study->reportData->getUserData("MAX_BPM"), "180");
  EXPECT_FALSE(study->reportData->hasUserData("MAX_METS"));
  EXPECT_FALSE(study->reportData->hasUserData("MAX_DP"));
  EXPECT_EQ(study->reportData->getUserData("PR_INTERVAL"), "150");  // other kind untouched

  // The id is taken before the study is closed; reopening by it makes the last check read saved
  // data, not the object edited above.
  const int id = study->id;
  db->closeStudy(study);
  study = db->openStudy(id);
  EXPECT_EQ(study->reportData->getUserData("MAX_BPM"), "180");
}

TEST_F(ReportDataEditorTest, EscapeWithATextTypedAsks) {
  study->protocol->setType(0);
  TFormReportDataEditor form;
  form.setReportData(study);
  expectEscapeAsksBeforeDroppingTyping(form, typingIntoCell(form, "dataGrid", 2, 1));
  EXPECT_FALSE(study->reportData->hasUserData("MAX_BPM"));
}

// A predicted maximum typed below the stored submaximum (or a submaximum above the maximum) is
// refused with a message and the dialog stays open; texts that are no number are not compared.
TEST_F(ReportDataEditorTest, RefusesASubmaximumAboveTheMaximum) {
  study->protocol->setType(0);
  dynamic_cast<TValue&>(*study->resultSet->getResult("PREDICTED_MAX_BPM")).value = 145;
  dynamic_cast<TValue&>(*study->resultSet->getResult("PREDICTED_SUBMAX_BPM")).value = 123;
  // Against the stored 145 and 123: a maximum of 120 is below 123 and a submaximum of 150 is above
  // 145, so both are refused. Typed together, 120 and 110 are compared with each other and pass.
  const std::vector<std::pair<std::map<int, QString>, bool>> cases = {
      {{{0, "120"}}, true}, {{{1, "150"}}, true}, {{{0, "120"}, {1, "110"}}, false}, {{{0, "n/c"}}, false}};
  for (const auto& [typed, refused] : cases) {
    TFormReportDataEditor form;
    form.setReportData(study);
    QString message;
    const ModalResult result = runModal(form, [&] {
      auto& grid = *form.findChild<QTableWidget*>("dataGrid");
      for (const auto& [row, text] : typed) grid.item(row, 1)->setText(text);
      // Set up before the click, since the message appears while click() is still running.
      if (refused) answerNextMessage(QMessageBox::Ok, &message);
      form.findChild<QPushButton*>("btOK")->click();
      // A refusal leaves the dialog open, so Cancel has to end the modal run; that is why refused
      // cases expect mrCancel.
      if (form.isVisible()) form.findChild<QPushButton*>("btCancel")->click();
    });
    EXPECT_EQ(result, refused ? mrCancel : mrOk) << typed.begin()->second.toStdString();
    EXPECT_EQ(message.contains("submáxima"), refused);
  }
  // The cases share one study, so the last accepted text replaces the 120 of the case before.
  EXPECT_EQ(study->reportData->getUserData("PREDICTED_MAX_BPM"), "n/c");
}

TEST_F(ReportDataEditorTest, RestingEcgTextsAndCancel) {
  study->protocol->setType(2);
  study->reportData->setUserData("QT_INTERVAL", "400");
  std::vector<std::pair<QString, QString>> rows;
  // One text is added and a stored one emptied, so Cancel is checked against both writing and
  // deleting.
  EXPECT_EQ(edit(rows, {{0, "170"}, {2, ""}}, "btCancel"), mrCancel);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[2], std::make_pair(QString("Int.QT/QTc"), QString("400")));
  EXPECT_EQ(rows[5].first, "PA DIA");
  EXPECT_FALSE(study->reportData->hasUserData("PR_INTERVAL"));
  EXPECT_EQ(study->reportData->getUserData("QT_INTERVAL"), "400");
}

TEST_F(ReportDataEditorTest, RefusesToShowWithoutStudy) {
  TFormReportDataEditor form;
  EXPECT_THROW(form.exec(), ErgoError);
}

}  // namespace
