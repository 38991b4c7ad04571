// The protocol the next test runs: "Cancelar" in the protocol editor goes back to the accepted
// one whatever was picked, saved or deleted meanwhile, and a ramp of the frame's defaults is
// built for the patient of the test while a ramp set by hand keeps its values. Working units
// changed between two showings are shown at the next.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

#include <functional>
#include <string>

#include "FormChild.h"
#include "ProtocolFormsFixture.h"
#include "TFormProtocolEdit.h"
#include "TFrameRampConfig.h"

namespace {

class ProtocolChoiceTest : public ProtocolFormsFixture {
 protected:
  static void choose(TFormProtocolEdit& editor, int type, const char* storedName) {
    child<QComboBox>(editor, "cbTypeList")->setCurrentIndex(type);
    ProtocolFormsFixture::choose(editor, storedName);
  }
  // One showing of the editor: the steps, then the button that closes it.
  static void show(TFormProtocolEdit& editor, const std::function<void()>& steps, const char* closing) {
    runModal(editor, [&] {
      steps();
      click(editor, closing);
    });
  }
  // The type and the entry the lists show, and the working protocol's name and stage count.
  static std::string onScreen(TFormProtocolEdit& editor) {
    return std::to_string(child<QComboBox>(editor, "cbTypeList")->currentIndex()) + " " +
           child<QComboBox>(editor, "cbProtocolList")->currentData().toString().toStdString() + " " +
           editor.protocol.getName() + " " + std::to_string(editor.protocol.getStageCount());
  }
  static double finalIncline(const TErgoProtocol& ramp) {
    return ramp.getStage(30)->getParameter("incline", "%");
  }
};

constexpr int treadmill = 0;

TEST_F(ProtocolChoiceTest, CancelarKeepsTheAcceptedProtocol) {
  TErgoProtocol bruce;
  ASSERT_TRUE(database->getProtocol("Bruce", bruce));
  const std::string accepted = "0 Bruce Bruce " + std::to_string(bruce.getStageCount());
  TFormProtocolEdit editor;

  // A first showing, nothing accepted yet: the protocol loaded at start.
  const std::string atStart = onScreen(editor);
  EXPECT_EQ(atStart.substr(0, 6), "2 ECG ");
  show(
      editor, [&] { choose(editor, treadmill, "Ramp"); }, "btCancel");
  EXPECT_EQ(onScreen(editor), atStart);

  show(
      editor, [&] { choose(editor, treadmill, "Bruce"); }, "btOK");
  EXPECT_EQ(onScreen(editor), accepted);
  show(
      editor, [&] { choose(editor, treadmill, "Ramp"); }, "btCancel");
  EXPECT_EQ(onScreen(editor), accepted) << "Ramp picked, then Cancelar";
  show(
      editor, [&] { click(editor, "btNewProtocol"); }, "btCancel");
  EXPECT_EQ(onScreen(editor), accepted) << "Nuevo, then Cancelar";
  show(
      editor, [&] { choose(editor, 2, "ECG"); }, "btCancel");
  EXPECT_EQ(onScreen(editor), accepted) << "another type, then Cancelar";
  EXPECT_NEAR(editor.protocol.getStage(1)->getParameter("speed", "km/h"), 2.7, 1e-4);

  // A ramp set by hand and accepted is the accepted one too.
  show(
      editor,
      [&] {
        choose(editor, treadmill, "Ramp");
        child<QLineEdit>(editor, "edRInclineEnd")->setText("10");
      },
      "btOK");
  show(
      editor, [&] { choose(editor, treadmill, "Bruce"); }, "btCancel");
  EXPECT_EQ(editor.protocol.getName(), "Ramp");
  EXPECT_NEAR(finalIncline(editor.protocol), 10.0, 1e-4);
  EXPECT_EQ(child<QLineEdit>(editor, "edRInclineEnd")->text(), "10,0");
  editor.planRampFor(70);
  EXPECT_NEAR(finalIncline(editor.protocol), 10.0, 1e-4) << "set by hand, kept for any patient";

  show(
      editor, [&] { choose(editor, treadmill, "Bruce"); }, "btOK");
  // Saved over in the same showing: the entry as saved, as after a restart.
  show(
      editor,
      [&] {
        child<QTableWidget>(editor, "lvStages")->selectRow(2);
        click(editor, "btDeleteStage");
        click(editor, "btSaveProtocol");
        choose(editor, treadmill, "Ramp");
      },
      "btCancel");
  EXPECT_EQ(onScreen(editor), "0 Bruce Bruce " + std::to_string(bruce.getStageCount() - 1));
  // Deleted in the same showing: "ECG", as after a restart.
  answerNextMessage(QMessageBox::Yes);
  show(
      editor, [&] { click(editor, "btDeleteProtocol"); }, "btCancel");
  EXPECT_EQ(onScreen(editor), atStart);
  EXPECT_EQ(TFormProtocolEdit().protocolName, "ECG");
}

// The built-in "Ramp" accepted, the program started again: each new test builds it for its
// patient ("Previsto" theirs), or for 40 without an age; Cancelar keeps it so. A ramp saved
// from the frame runs as stored for anyone.
TEST_F(ProtocolChoiceTest, TheBuiltInRampIsBuiltForThePatientTested) {
  {
    TFormProtocolEdit before;
    show(
        before, [&] { choose(before, treadmill, "Ramp"); }, "btOK");
  }
  TFormProtocolEdit editor;
  ASSERT_EQ(editor.protocol.getStageCount(), 62);
  EXPECT_NEAR(finalIncline(editor.protocol), 15.8, 1e-4);
  editor.planRampFor(70);
  EXPECT_NEAR(finalIncline(editor.protocol), 5.7, 1e-4);
  EXPECT_EQ(child<QLineEdit>(editor, "edRVO2MaxDef")->text(), "23,86");
  EXPECT_FALSE(editor.modified);
  editor.planRampFor(std::nullopt);
  EXPECT_NEAR(finalIncline(editor.protocol), 15.8, 1e-4);
  show(
      editor, [&] { choose(editor, treadmill, "Bruce"); }, "btCancel");
  editor.planRampFor(70);
  EXPECT_NEAR(finalIncline(editor.protocol), 5.7, 1e-4);
  TErgoProtocol stored;
  ASSERT_TRUE(database->getProtocol("Ramp", stored));
  EXPECT_EQ(stored.getStageCount(), 2) << "the catalogue's Ramp as it was";

  show(
      editor,
      [&] {
        editor.rampFrame()->setPatientAge(40);
        click(editor, "btNewProtocol");
        child<QRadioButton>(editor, "rbRamp")->click();
        typeName(editor, "Rampa 40");
        click(editor, "btSaveProtocol");
      },
      "btOK");
  editor.planRampFor(70);
  EXPECT_EQ(editor.protocol.getName(), "Rampa 40");
  EXPECT_NEAR(finalIncline(editor.protocol), 15.8, 1e-4);
}

// Miles per hour chosen while the editor lives: the next showing lists the stages and the
// ramp frame's speeds in mph, with the workstation's decimal comma.
TEST_F(ProtocolChoiceTest, WorkingUnitsChangedBetweenShowingsAreShown) {
  TFormProtocolEdit editor;
  choose(editor, treadmill, "Bruce");
  auto* list = child<QTableWidget>(editor, "lvStages");
  EXPECT_EQ(list->item(1, 3)->text(), "2,7 km/h");
  database->setConfigString("workingUnits/treadmillSpeed", "mph");
  show(
      editor,
      [&] {
        EXPECT_EQ(list->item(1, 3)->text(), "1,7 mph");
        choose(editor, treadmill, "Ramp");
        EXPECT_EQ(child<QLabel>(editor, "lbSpeedEndUnits")->text(), "mph");
        EXPECT_EQ(child<QLineEdit>(editor, "edRSpeedInit")->text(), "1,9");
        EXPECT_EQ(child<QLineEdit>(editor, "edRSpeedEnd")->text(), "3,7");
        EXPECT_EQ(list->item(1, 3)->text(), "1,9 mph");
      },
      "btOK");
}

}  // namespace
