// Blood-pressure and stage-comment entry of the live test window over a running engine.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "EngineFixture.h"
#include "FormChild.h"
#include "ModalSteps.h"
#include "SessionTimes.h"
#include "TFrameSessionEntry.h"
#include "TTrend.h"
#include "TUpDown.h"
#include "TestApplication.h"

namespace {

class SessionEntryTest : public EngineTest {
 protected:
  SessionEntryTest() {
    testApplication();
    startEngine(makeProtocol(0, 0, {{0, 60, 2.7, 10}}));
    frame = std::make_unique<TFrameSessionEntry>(nullptr, engine.get());
    systolic = child<QLineEdit>(*frame, "edSysBP");
    diastolic = child<QLineEdit>(*frame, "edDiaBP");
    pressure = frame->findChild<QAction*>("ActionPressureUpdate");
    comment = frame->findChild<QAction*>("ActionCommentUpdate");
    memo = child<QPlainTextEdit>(*frame, "memoComment");
  }

  void startProtocol() {
    log.startAtFirstBeat = true;
    feed(2.0);
    beat(1.5, 75);
    ASSERT_TRUE(engine->protocolRunning);
    frame->setEntryEnabled(true);
  }

  int pressures() const {
    return static_cast<const TTrend*>(study.resultSet->getResult("SYS_BP_TREND"))->getCount();
  }

  std::unique_ptr<TFrameSessionEntry> frame;
  QLineEdit* systolic;
  QLineEdit* diastolic;
  QAction* pressure;
  QAction* comment;
  QPlainTextEdit* memo;
};

TEST_F(SessionEntryTest, PressureValidation) {
  EXPECT_EQ(systolic->text(), "120");
  EXPECT_EQ(diastolic->text(), "80");
  EXPECT_FALSE(systolic->isEnabled());
  EXPECT_FALSE(pressure->isEnabled());
  systolic->setText("130");
  EXPECT_TRUE(pressure->isEnabled());
  pressure->trigger();  // before the protocol: nothing, not even a message
  EXPECT_EQ(pressures(), 0);

  startProtocol();
  int added = 0;
  frame->OnPressureAdded = [&added] { ++added; };
  QStringList told;
  frame->tell = [&told](const QString& text) { told << text; };
  struct Case {
    const char* systolic;
    const char* diastolic;
    bool accepted;
  } cases[] = {{"140", "90", true}, {"90", "90", true}, {"300", "80", true},  {"400", "80", false},
               {"80", "90", false}, {"0", "80", false}, {"abc", "80", false}, {"", "80", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.systolic) + "/" + c.diastolic);
    const int before = pressures();
    systolic->setText(c.systolic);
    diastolic->setText(c.diastolic);
    told.clear();
    pressure->trigger();
    EXPECT_EQ(pressures(), before + (c.accepted ? 1 : 0));
    const std::string refused = "Valores de presión inválidos: " + std::string(c.systolic) + "/" +
                                c.diastolic + ", a los " + formatMinutes(int(study.signal->getDuration())) +
                                " de la prueba";
    EXPECT_EQ(told, c.accepted ? QStringList() : QStringList{QString::fromStdString(refused)});
    EXPECT_EQ(systolic->text(), c.systolic);
    EXPECT_FALSE(pressure->isEnabled());
  }
  EXPECT_EQ(added, 3);
  const auto* trend = static_cast<const TTrend*>(study.resultSet->getResult("DIA_BP_TREND"));
  ASSERT_EQ(trend->getCount(), 3);
  EXPECT_DOUBLE_EQ(trend->getValue(0), 90);
}

// A pair typed with a key that the edits drop is refused, whatever they show: the refusal
// names the pair shown and the keys dropped. The next pair typed rightly is taken.
TEST_F(SessionEntryTest, APairTypedWithAKeyTheEditsDropIsRefused) {
  startProtocol();
  QStringList told;
  frame->tell = [&told](const QString& text) { told << text; };
  struct Case {
    const char *systolic, *diastolic;  // typed over the selected text
    const char* refusal;               // the refusal's start; null when taken
  } cases[] = {
      {"abc", "80", "Valores de presión inválidos: 120/80, con teclas que no son cifras (abc), a los "},
      {"1a50", "8o", "Valores de presión inválidos: 150/8, con teclas que no son cifras (ao), a los "},
      {"150", "85", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.systolic) + "/" + c.diastolic);
    const int before = pressures();
    told.clear();
    for (auto [edit, keys] : {std::pair{systolic, c.systolic}, {diastolic, c.diastolic}}) {
      edit->selectAll();
      QTest::keyClicks(edit, keys);
    }
    pressure->trigger();
    EXPECT_EQ(pressures(), before + (c.refusal ? 0 : 1));
    ASSERT_EQ(told.size(), c.refusal ? 1 : 0);
    if (c.refusal) {
      EXPECT_TRUE(told[0].startsWith(QString::fromUtf8(c.refusal))) << told[0].toStdString();
    }
  }
}

// Keys other than digits do not reach the pressure edits, also after a refusal.
TEST_F(SessionEntryTest, PressureEditsTakeDigitsOnly) {
  startProtocol();
  frame->tell = [](const QString&) {};
  for (QLineEdit* edit : {systolic, diastolic}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    edit->clear();
    QTest::keyClicks(edit, "7a0n,.");
    EXPECT_EQ(edit->text(), "70");
    pressure->trigger();  // 70/80 or 120/70 refused or taken: the edits keep their filter
    edit->clear();
    QTest::keyClicks(edit, "abc12");
    EXPECT_EQ(edit->text(), "12");
  }
}

// Systolic, Enter, diastolic typed over the selected text, Enter: the pressure is in, by
// keyboard alone.
TEST_F(SessionEntryTest, PressureByKeyboardAlone) {
  startProtocol();
  frame->show();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  const auto type = [](const char* keys) {
    QTest::keyClicks(QApplication::focusWidget(), keys);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  };
  systolic->setFocus();
  systolic->selectAll();
  type("150");
  ASSERT_TRUE(diastolic->hasFocus());
  EXPECT_EQ(diastolic->selectedText(), "80");
  type("85");
  EXPECT_EQ(pressures(), 1);
  const auto* trend = static_cast<const TTrend*>(study.resultSet->getResult("DIA_BP_TREND"));
  EXPECT_DOUBLE_EQ(trend->getValue(0), 85);
  EXPECT_FALSE(pressure->isEnabled());
}

// The spinners step from the edit's number and write their position into it.
TEST_F(SessionEntryTest, Spinners) {
  auto* upDown = child<TUpDown>(*frame, "UpDown2");
  upDown->stepUp();
  EXPECT_EQ(systolic->text(), "121");
  systolic->setText("150");
  upDown->stepDown();
  EXPECT_EQ(systolic->text(), "149");
  systolic->setText("300");
  upDown->stepUp();
  EXPECT_EQ(systolic->text(), "300");
}

TEST_F(SessionEntryTest, StageComment) {
  memo->setPlainText("antes");
  comment->trigger();
  EXPECT_EQ(engine->protocol.getStage(0)->getComment(), "");

  startProtocol();
  memo->clear();
  memo->setFocus();
  QTest::keyClicks(memo, "Dolor");
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, " leve");
  EXPECT_EQ(memo->toPlainText(), "Dolor leve");
  EXPECT_TRUE(comment->isEnabled());
  comment->trigger();
  EXPECT_EQ(engine->protocol.getStage(engine->currentStage)->getComment(), "Dolor leve");
  EXPECT_FALSE(comment->isEnabled());

  // Put back as it is stored, the memo has nothing to update.
  QTest::keyClicks(memo, "s");
  EXPECT_TRUE(comment->isEnabled());
  QTest::keyClick(memo, Qt::Key_Backspace);
  EXPECT_EQ(memo->toPlainText(), "Dolor leve");
  EXPECT_FALSE(comment->isEnabled());
}

}  // namespace
