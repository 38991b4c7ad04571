/*
 * Drives the protocol stage dialog through its own widgets and checks which data members its two
 * buttons change. Each case builds a fresh dialog, gives its members known values with fill,
 * copies them with members, then passes runModal a step that types and clicks while the dialog is
 * open. Once runModal returns, the result code and the members are compared with the copy or with
 * the expected values. The members must be set before runModal, since the fields are expected to
 * show them. The first test covers what typed text is accepted; the second covers what each
 * protocol type shows, enables and stores.
 */
#include "TFormProtocolStageEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <tuple>

#include "FormChild.h"
#include "ProtocolFormsFixture.h"

namespace {

using StageEditTest = ProtocolFormsFixture;

// Copies the seven editable values into a tuple, so a snapshot taken before the dialog runs stays
// unchanged and one comparison covers them all. protocolType is left out because it selects the
// behaviour and is not a result.
auto members(const TFormProtocolStageEdit& d) {
  return std::make_tuple(d.phase, d.duration, d.speed, d.incline, d.workload, d.comment, d.printStage);
}

// The expected values in both tests repeat these numbers, so a change here must be carried into
// them: 185 s is the "03:05" shown, and phase 1 is the checked rbExercise.
void fill(TFormProtocolStageEdit& dialog, int protocolType) {
  dialog.protocolType = protocolType;
  dialog.phase = 1;
  dialog.duration = 185;
  dialog.speed = 5.4;
  dialog.incline = 12;
  dialog.workload = 75;
  dialog.comment = "Etapa 2";
  dialog.printStage = true;
}

// Durations and set-points as typed: a point or a comma as decimal separator, blanks and
// units after the number; the first field refused shows its message, keeps the dialog open
// with the focus on the field, and changes no member.
TEST_F(StageEditTest, ParsesDurationsAndSetPoints) {
  struct Case {
    int protocolType;
    const char* field;
    QString typed;
    const char* message;  // empty: accepted
    char member;          // 'd'uration, 's'peed, 'i'ncline, 'w'orkload: the one that changes
    double stored;
  };
  const char* const durationMessage = "Debe ingresar un valor válido para la duración";
  const char* const speedMessage = "Debe ingresar un valor válido para la velocidad";
  const char* const inclineMessage = "Debe ingresar un valor válido para la inclinación";
  const char* const workloadMessage = "Debe ingresar un valor válido para la carga de trabajo";
  // Durations are minutes:seconds stored as seconds: "75:00" gives 75 * 60 = 4500, so minutes may
  // pass 59, while "05:60" is refused for its seconds. Rows typing into a field the protocol type
  // does not use, such as "x" in edWorkload under type 0, are accepted and expect the value from
  // fill, here 75.
  const Case cases[] = {
      {0, "edDuration", "05:60", durationMessage, 0, 0},
      {0, "edDuration", "00:00", durationMessage, 0, 0},
      {0, "edDuration", ":30", durationMessage, 0, 0},
      {0, "edDuration", "75:00", "", 'd', 4500},
      {0, "edDuration", "120:30", "", 'd', 7230},
      {0, "edDuration", "0:05", "", 'd', 5},
      {0, "edSpeed", "3.5", "", 's', 3.5},
      {0, "edSpeed", "3,5", "", 's', 3.5},
      {0, "edSpeed", "  6,5 km/h", "", 's', 6.5},
      {0, "edSpeed", "4 mph", "", 's', 4},
      {0, "edSpeed", ",5", "", 's', 0.5},
      {0, "edSpeed", "7,", "", 's', 7},
      {0, "edSpeed", "-1", speedMessage, 0, 0},
      {0, "edSpeed", "", speedMessage, 0, 0},
      {0, "edSpeed", "km/h 3", speedMessage, 0, 0},
      {0, "edIncline", "12,5 %", "", 'i', 12.5},
      {0, "edIncline", " 0", "", 'i', 0},
      {0, "edIncline", "%", inclineMessage, 0, 0},
      {0, "edWorkload", "x", "", 'w', 75},
      {1, "edWorkload", "150,5 watts", "", 'w', 150.5},
      {1, "edWorkload", "-5", workloadMessage, 0, 0},
      {1, "edSpeed", "x", "", 's', 5.4},
      {2, "edSpeed", "-1", "", 's', 5.4},
      {3, "edWorkload", "", "", 'w', 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.protocolType) + " " + c.field + " '" + c.typed.toStdString() + "'");
    TFormProtocolStageEdit dialog;
    fill(dialog, c.protocolType);
    const auto before = members(dialog);
    const bool refused = *c.message != '\0';
    QString shown;
    const ModalResult result = runModal(dialog, [&] {
      // Changes the phase from 1 to 2 in each case, so a refusal that had already stored the phase
      // would show up in the comparison with the snapshot.
      child<QRadioButton>(dialog, "rbRecovery")->setChecked(true);
      child<QLineEdit>(dialog, c.field)->setText(c.typed);
      // Set up before the click, because the message appears while the click is still being
      // handled.
      if (refused) answerNextMessage(QMessageBox::Ok, &shown);
      QTest::mouseClick(child<QPushButton>(dialog, "btOK"), Qt::LeftButton);
      if (!refused) return;
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(shown.toStdString(), c.message);
      EXPECT_EQ(dialog.focusWidget(), child<QLineEdit>(dialog, c.field));
      // A refused dialog is still open, so it has to be cancelled for runModal to return.
      QTest::mouseClick(child<QPushButton>(dialog, "btCancel"), Qt::LeftButton);
    });
    if (refused) {
      EXPECT_EQ(result, mrCancel);
      EXPECT_TRUE(members(dialog) == before);
      continue;
    }
    ASSERT_EQ(result, mrOk);
    EXPECT_EQ(dialog.phase, 2);
    // Only the member named by the case may differ; the other three must still hold what fill gave
    // them.
    EXPECT_DOUBLE_EQ(dialog.duration, c.member == 'd' ? c.stored : 185);
    EXPECT_DOUBLE_EQ(dialog.speed, c.member == 's' ? c.stored : 5.4);
    EXPECT_DOUBLE_EQ(dialog.incline, c.member == 'i' ? c.stored : 12);
    EXPECT_DOUBLE_EQ(dialog.workload, c.member == 'w' ? c.stored : 75);
  }
}

// What each protocol type offers, with the working units; Cancel stores nothing.
TEST_F(StageEditTest, ShowsTheFieldsOfTheProtocolType) {
  database->setConfigString("workingUnits/treadmillSpeed", "mph");
  struct Case {
    int protocolType;
    QString speed, incline, workload;
  };
  // Numbers appear with a decimal comma and one decimal, so 12 shows as "12,0". Values the type
  // does not use show blank although the members hold them.
  const Case cases[] = {{0, "5,4", "12,0", ""}, {1, "", "", "75,0"}, {2, "", "", ""}, {3, "", "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protocolType);
    TFormProtocolStageEdit dialog;
    fill(dialog, c.protocolType);
    const auto before = members(dialog);
    const ModalResult result = runModal(dialog, [&] {
      EXPECT_EQ(child<QLineEdit>(dialog, "edDuration")->text(), "03:05");
      EXPECT_TRUE(child<QRadioButton>(dialog, "rbExercise")->isChecked());
      EXPECT_EQ(child<QLineEdit>(dialog, "edSpeed")->text(), c.speed);
      EXPECT_EQ(child<QLineEdit>(dialog, "edIncline")->text(), c.incline);
      EXPECT_EQ(child<QLineEdit>(dialog, "edWorkload")->text(), c.workload);
      EXPECT_EQ(child<QLineEdit>(dialog, "edSpeed")->isEnabled(), c.protocolType == 0);
      EXPECT_EQ(child<QLabel>(dialog, "lbInclineUnits")->isEnabled(), c.protocolType == 0);
      EXPECT_EQ(child<QLineEdit>(dialog, "edWorkload")->isEnabled(), c.protocolType == 1);
      // The configured unit changes the label only: 5.4 is still shown as "5,4", unconverted.
      EXPECT_EQ(child<QLabel>(dialog, "lbSpeedUnits")->text(), "mph");
      EXPECT_EQ(child<QLabel>(dialog, "lbWorkloadUnits")->text(), "kgm/min");
      EXPECT_EQ(child<QLineEdit>(dialog, "edComment")->text(), "Etapa 2");
      EXPECT_TRUE(child<QCheckBox>(dialog, "cbPrintStageEnd")->isChecked());
      // These edits give Cancel something to discard; if stored, 9:09 would turn 185 into 549.
      child<QLineEdit>(dialog, "edDuration")->setText("9:09");
      child<QLineEdit>(dialog, "edComment")->setText("otra");
      child<QCheckBox>(dialog, "cbPrintStageEnd")->setChecked(false);
      QTest::mouseClick(child<QPushButton>(dialog, "btCancel"), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(members(dialog) == before);
  }

  // OK on an ECG stage stores phase, duration, comment and print flag only.
  TFormProtocolStageEdit dialog;
  fill(dialog, 2);
  EXPECT_EQ(runModal(dialog,
                     [&] {
                       child<QRadioButton>(dialog, "rbRest")->setChecked(true);
                       child<QLineEdit>(dialog, "edDuration")->setText("75:00");
                       child<QLineEdit>(dialog, "edComment")->setText("ECG - paciente en reposo");
                       child<QCheckBox>(dialog, "cbPrintStageEnd")->setChecked(false);
                       QTest::mouseClick(child<QPushButton>(dialog, "btOK"), Qt::LeftButton);
                     }),
            mrOk);
  // rbRest stores phase 0 and "75:00" stores 4500. Speed, incline and workload keep 5.4, 12 and 75
  // even though their fields are blank for this type, so blank text must not overwrite them with
  // zero.
  EXPECT_TRUE(members(dialog) ==
              std::make_tuple(0, 4500.0, 5.4, 12.0, 75.0, std::string("ECG - paciente en reposo"), false));
}

}  // namespace
