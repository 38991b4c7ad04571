// The ECG view over a recorded study: the initial strip and lead choice, scales, the stage
// panel for beats in each phase with the user's decimal separator, stage stepping at the
// stage boundaries, the time jump, events added through the event editor and written to
// the events file, and the settings it reads (beat colours, colour group, CM5, units).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <iterator>

#include "EcgColorData.h"
#include "Gauge.h"
#include "ModalSteps.h"
#include "RecordedStudy.h"
#include "TErgoEventList.h"
#include "TFormEventEditor.h"
#include "TFrameECGView.h"
#include "TLinearEcgDisplay.h"
#include "TValue.h"

namespace {

// Each test opens its own view on a recorded study and drives it through its named child widgets.
// The helpers find those widgets, pick beats by stage and replace computed results before a view
// is built.
class EcgViewTest : public RecordedStudyFixture {
 protected:
  EcgViewTest() {
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    // The recording's patient has no training zones.
    setResult("PREDICTED_MAX_BPM", 168.7);
    setResult("PREDICTED_SUBMAX_BPM", 143.4);
  }
  // The default locale is process-wide and would otherwise leak into later tests.
  ~EcgViewTest() override { QLocale::setDefault(QLocale::c()); }

  std::unique_ptr<TFrameECGView> makeView() {
    auto view = std::make_unique<TFrameECGView>(nullptr, study);
    // Lets show() mark the view and its children as visible without opening a window; the
    // isVisible checks depend on both.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(1200, 600);
    view->show();
    return view;
  }

  // T may be a base class of the real widget, as with QAbstractButton for different kinds of
  // button. A missing name is reported with the name itself, but the null pointer is still
  // returned.
  template <class T = QLabel>
  static T* part(TFrameECGView& view, const char* name) {
    T* widget = view.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  static QString text(TFrameECGView& view, const char* label) { return part(view, label)->text(); }

  // The first beat at least `into` seconds after the start of stage k.
  int beatInStage(int k, double into = 5) {
    // The margin keeps the beat away from the boundary, where it could be counted to the
    // neighbouring stage.
    TBeat beat;
    EXPECT_TRUE(study->beatList->findFirstBeatAfter(study->protocol->getStageStartTime(k) + into, beat));
    // Catches a margin longer than the stage, or a gap in the beats, either of which would yield a
    // beat of a later stage.
    EXPECT_EQ(study->protocol->getStageIndexAt(beat.time), k);
    return beat.id;
  }

  std::vector<int> shownChannels(TFrameECGView& view) {
    std::vector<int> shown;
    for (int c = 0; c < study->signal->getChannelCount(); ++c)
      if (view.display()->getVisibleChannel(c)) shown.push_back(c);
    return shown;
  }

  void setResult(const char* name, double value) {
    // The cast is unchecked, so the name must belong to a result that is a TValue.
    static_cast<TValue*>(study->resultSet->getResult(name))->value = value;
  }
};

TEST_F(EcgViewTest, StartsOnLeadsOneToThreeUnfilteredAtTenMillimetresPerMillivoltAndTwentyFivePerSecond) {
  auto view = makeView();
  EXPECT_EQ(shownChannels(*view), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(view->display()->getSignal(), study->signal);
  EXPECT_TRUE(view->display()->getSelectMode());
  // A width unit of 1.0 stands for 25 mm per second; other speeds scale inversely.
  EXPECT_DOUBLE_EQ(view->display()->getWidthUnit(), 1.0);
  EXPECT_EQ(part<QComboBox>(*view, "cbScale")->currentText(), "10");
  EXPECT_EQ(part<QComboBox>(*view, "cbTimeScale")->currentText(), "25");
  for (const char* down : {"sbAnnotations", "sbStageInfo", "sbCalibrators"})
    EXPECT_TRUE(part<QAbstractButton>(*view, down)->isChecked()) << down;
  EXPECT_FALSE(part<QAbstractButton>(*view, "sbFilteredECG")->isChecked());
  EXPECT_TRUE(part<QWidget>(*view, "panelStageInfo")->isVisible());
  EXPECT_FALSE(part<QWidget>(*view, "panelLeads")->isVisible());
  // Beat 0 is reported as selected although no selection has been made, so the panel still shows
  // its placeholders.
  EXPECT_EQ(view->getSelectedBeat(), 0);
  for (const char* label : {"lbProtocol", "lbStage", "lbSpeed", "lbBPM", "lbMaxBPM"})
    EXPECT_EQ(text(*view, label), "---") << label;
  EXPECT_EQ(text(*view, "lbStageTimer"), "00:00");

  part<QAbstractButton>(*view, "sbFilteredECG")->click();
  // Compares pointers: filtering swaps in another signal object, and the second click must bring
  // back the study's own.
  EXPECT_NE(view->display()->getSignal(), study->signal);
  part<QAbstractButton>(*view, "sbFilteredECG")->click();
  EXPECT_EQ(view->display()->getSignal(), study->signal);
}

TEST_F(EcgViewTest, LeadGroupsShowTheirLeadsAndNeverCm5ExceptByItsOwnBox) {
  // Set before the view is built, so that the CM5 box is offered. None of the lead groups may tick
  // it.
  database->setConfigBool("show/CM5", true);
  auto view = makeView();
  auto* groups = part<QComboBox>(*view, "cbChannels");
  const struct {
    int group;
    std::vector<int> channels;
  } cases[] = {{1, {3, 4, 5}},
               {2, {6, 7, 8}},
               {3, {9, 10, 11}},
               {4, {0, 1, 2, 3, 4, 5}},
               {5, {6, 7, 8, 9, 10, 11}},
               {6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
               {0, {0, 1, 2}}};
  part<QAbstractButton>(*view, "btChannels")->click();
  ASSERT_TRUE(part<QWidget>(*view, "panelLeads")->isVisible());
  for (const auto& c : cases) {
    groups->setCurrentIndex(c.group);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // has to send it.
    emit groups->activated(c.group);
    EXPECT_EQ(shownChannels(*view), c.channels) << c.group;
    // The check boxes must follow the group as well, each one agreeing with the visibility of its
    // channel.
    for (int lead = 0; lead < TFrameECGView::leadCount; ++lead)
      EXPECT_EQ(part<QCheckBox>(*view, ("checkLead" + std::string(TFrameECGView::leadNames[lead])).c_str())
                    ->isChecked(),
                view->display()->getVisibleChannel(lead))
          << lead;
  }
  auto* cm5 = part<QCheckBox>(*view, "checkLeadCM5");
  EXPECT_TRUE(cm5->isVisible());
  // CM5 is channel 12 and joins the leads already shown instead of replacing them.
  cm5->click();
  EXPECT_EQ(shownChannels(*view), (std::vector<int>{0, 1, 2, 12}));
  part<QCheckBox>(*view, "checkLeadII")->click();
  EXPECT_EQ(shownChannels(*view), (std::vector<int>{0, 2, 12}));

  database->setConfigBool("show/CM5", false);
  // A second view is built after the setting has changed, and its lead panel is opened so that a
  // hidden box is due to the setting and not to a closed panel.
  auto plain = makeView();
  part<QAbstractButton>(*plain, "btChannels")->click();
  EXPECT_FALSE(part<QCheckBox>(*plain, "checkLeadCM5")->isVisible());
}

TEST_F(EcgViewTest, ALeadTheRecordingLacksCannotBeShownOrChosen) {
  // Leads are matched to channels by name, so renaming channel 1 leaves lead II without a channel.
  // It then reports -1, drops out of the initial strip and has its box disabled.
  study->signal->getChannel(1)->setName("X");
  auto view = makeView();
  EXPECT_EQ(view->leadChannel(1), -1);
  EXPECT_EQ(shownChannels(*view), (std::vector<int>{0, 2}));
  EXPECT_FALSE(part<QCheckBox>(*view, "checkLeadII")->isEnabled());
}

TEST_F(EcgViewTest, ScalesSetTheStripsUnits) {
  auto view = makeView();
  // The units are the default scale divided by the chosen one: 10 / 20 = 0.5 and 10 / 5 = 2 for
  // height, 25 / 50 = 0.5 and 25 / 12.5 = 2 for width. The cases share one view and build on each
  // other, so the height stays at 2.0 from the second case on.
  const struct {
    const char* combo;
    const char* choice;
    double heightUnit, widthUnit;
  } cases[] = {{"cbScale", "20", 0.5, 1.0},
               {"cbScale", "5", 2.0, 1.0},
               {"cbTimeScale", "50", 2.0, 0.5},
               {"cbTimeScale", "12.5", 2.0, 2.0}};
  for (const auto& c : cases) {
    part<QComboBox>(*view, c.combo)->setCurrentText(c.choice);
    EXPECT_DOUBLE_EQ(view->display()->getGeometry().heightUnit, c.heightUnit) << c.choice;
    EXPECT_DOUBLE_EQ(view->display()->getWidthUnit(), c.widthUnit) << c.choice;
  }
}

TEST_F(EcgViewTest, StagePanelShowsTheSelectedBeatsStageMachineValuesAndHeartRate) {
  auto view = makeView();
  // Counts the notifications; the five selections in the loop must raise exactly one each.
  int raised = 0;
  view->OnBeatSelected = [&](TFrameECGView*) { ++raised; };
  // The same values the fixture stored. Their fractions matter: the panel shows 168 and 143, so
  // limits are cut off while the heart rate is rounded.
  const double maxBPM = 168.7, subMaxBPM = 143.4;
  ASSERT_EQ(study->protocol->getStageCount(), 5);

  // The exercise flag decides the gauges: they follow the heart rate only in the two effort stages
  // and stay at 0 in rest and recovery.
  const struct {
    int stage;
    const char *title, *speed, *incline;
    bool exercise;
  } cases[] = {{0, "1º Reposo", "0,0 km/h", "0,0 %", false},
               {1, "1º Esfuerzo", "2,7 km/h", "10,0 %", true},
               {2, "2º Esfuerzo", "4,0 km/h", "12,0 %", true},
               {3, "1º Recuperación", "0,0 km/h", "0,0 %", false},
               {4, "2º Recuperación", "0,0 km/h", "0,0 %", false}};
  for (const auto& c : cases) {
    // Twenty seconds into the stage, so that the stage timer and the progress gauge have something
    // to show.
    const int id = beatInStage(c.stage, 20);
    view->display()->setSelectedBeatId(id);
    EXPECT_EQ(view->getSelectedBeat(), id);
    TBeat beat;
    study->beatList->getBeat(id, beat);
    const double start = study->protocol->getStageStartTime(c.stage);
    const double duration = study->protocol->getStage(c.stage)->getDuration();
    // Cuts off the fraction and has no hours: 65.4 gives 01:05, and an hour would read 60:00.
    const auto clock = [](double s) {
      return QString::asprintf("%02d:%02d", static_cast<int>(s) / 60, static_cast<int>(s) % 60);
    };
    EXPECT_EQ(text(*view, "lbStage"), QString::fromUtf8(c.title));
    EXPECT_EQ(text(*view, "lbProtocol"), "Bruce");
    EXPECT_EQ(text(*view, "lbSpeed"), c.speed);
    EXPECT_EQ(text(*view, "lbIncline"), c.incline);
    // Remains a placeholder in each stage, even where speed and incline have values.
    EXPECT_EQ(text(*view, "lbWorkload"), "---");
    EXPECT_EQ(text(*view, "lbProtocolTimer"), clock(beat.time));
    EXPECT_EQ(text(*view, "lbStageTimer"), clock(beat.time - start));
    EXPECT_EQ(text(*view, "lbStageDuration"), clock(duration));
    // Rates and percentages are rounded, as the report rounds them.
    const int heartRate = static_cast<int>(std::lround(beat.getGlobalValue(TBeat::heartRate)));
    // A rate of 0 would make the label and gauge checks below meaningless.
    ASSERT_GT(heartRate, 0);
    EXPECT_EQ(text(*view, "lbBPM"), QString::number(heartRate));
    EXPECT_EQ(text(*view, "lbMaxBPM"), QString::number(static_cast<int>(maxBPM)));
    EXPECT_EQ(text(*view, "lbSubMaxBPM"), QString::number(static_cast<int>(subMaxBPM)));
    auto* stageGauge = part<Gauge>(*view, "gaugeStageProgress");
    // The elapsed share is cut to a whole percentage: 20.6 s of a 180 s stage gives 2060 / 180 =
    // 11.4, thus 11.
    EXPECT_EQ(stageGauge->getProgress(), static_cast<int>((beat.time - start) * 100 / duration));
    auto* maxGauge = part<Gauge>(*view, "gaugeMaxBPM");
    auto* subMaxGauge = part<Gauge>(*view, "gaugeSubMaxBPM");
    EXPECT_EQ(maxGauge->getMaxValue(), static_cast<int>(maxBPM));
    EXPECT_EQ(subMaxGauge->getMaxValue(), static_cast<int>(subMaxBPM));
    EXPECT_EQ(maxGauge->getProgress(), c.exercise ? heartRate : 0) << c.title;
    EXPECT_EQ(subMaxGauge->getProgress(), c.exercise ? heartRate : 0) << c.title;
    // The percentage is taken from the limit already cut to 168, not from 168.7, and then rounded:
    // a rate of 84 gives 50.
    EXPECT_EQ(maxGauge->percent(),
              c.exercise ? std::lround(100.0 * heartRate / static_cast<int>(maxBPM)) : 0);
  }
  EXPECT_EQ(raised, 5);

  // The open view formats the next selection with the new default locale, so a point replaces the
  // comma.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  view->display()->setSelectedBeatId(beatInStage(1));
  EXPECT_EQ(text(*view, "lbSpeed"), "2.7 km/h");
}

TEST_F(EcgViewTest, StageButtonsStepToTheFirstBeatOfTheNeighbouringStageAndStopAtTheEnds) {
  auto view = makeView();
  auto* previous = part<QPushButton>(*view, "btPreviousStage");
  auto* next = part<QPushButton>(*view, "btNextStage");
  const TErgoProtocol& protocol = *study->protocol;
  // Takes the beat right at the stage start, without the five-second margin of beatInStage, since
  // that is where the buttons must land.
  const auto firstBeatOf = [&](int k) {
    TBeat beat;
    study->beatList->findFirstBeatAfter(protocol.getStageStartTime(k), beat);
    return beat.id;
  };
  view->display()->setSelectedBeatId(beatInStage(0));
  previous->click();
  // In the first stage the previous button leaves the selection where it is; it does not even move
  // back to the stage's first beat.
  EXPECT_EQ(view->getSelectedBeat(), beatInStage(0));
  for (int k = 1; k < protocol.getStageCount(); ++k) {
    next->click();
    EXPECT_EQ(view->getSelectedBeat(), firstBeatOf(k)) << k;
    // The strip scrolls along with the selection and begins at the stage boundary, give or take a
    // tenth of a second.
    EXPECT_NEAR(view->display()->getStartTime(), protocol.getStageStartTime(k), 0.1) << k;
    EXPECT_EQ(text(*view, "lbStageTimer"), "00:00") << k;
  }
  // The loop ended on the first beat of the last stage, from where the next button must not move.
  const int last = view->getSelectedBeat();
  next->click();
  EXPECT_EQ(view->getSelectedBeat(), last);
  previous->click();
  // One step back lands on the first beat of the stage before, not on its last beat, although the
  // two stages touch.
  EXPECT_EQ(view->getSelectedBeat(), firstBeatOf(protocol.getStageCount() - 2));
  EXPECT_EQ(text(*view, "lbStage"), QString::fromUtf8("1º Recuperación"));
}

TEST_F(EcgViewTest, JumpsToAClockTimeAndRefusesAnInvalidOne) {
  auto view = makeView();
  auto* edit = part<QLineEdit>(*view, "edJumpToTime");
  // One minute and forty seconds, that is 100 s from the start of the recording.
  edit->setText("00:01:40");
  part<QPushButton>(*view, "btJumpToTime")->click();
  EXPECT_DOUBLE_EQ(view->display()->getStartTime(), 100.0);
  QString message;
  // Has to be arranged before the key press, because the message box blocks until it is answered.
  answerNextMessage(QMessageBox::Ok, &message);
  edit->setText("25:00:00");
  // Return in the field does the same as the button. The refused time leaves the strip at 100 s.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(message, QString::fromUtf8("La hora ingresada no es válida"));
  EXPECT_DOUBLE_EQ(view->display()->getStartTime(), 100.0);
}

TEST_F(EcgViewTest, EventsOfTheVisibleWindowAreAddedAndWrittenAtOnceUnlessCancelledOrEndingBeforeTheStart) {
  TFormEventEditor editor;
  // The view reaches the editor through this global. It points at a local object, so it is cleared
  // before the test ends.
  FormEventEditor = &editor;
  auto view = makeView();
  int added = 0;
  view->OnEventAdded = [&](TFrameECGView*) { ++added; };
  view->display()->setStartTime(120);
  // The count before adding is also the index the new event will get.
  const int before = study->eventList->getCount();
  // Opens the file afresh on each call, so it sees what is on disk and not what the list holds in
  // memory.
  const auto eventsFile = [&] {
    std::ifstream in(data() / "00000001.events", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string fileBefore = eventsFile();
  auto* button = part<QPushButton>(*view, "Button1");

  // The handler is registered before the click, since the click does not return until the dialog
  // closes.
  onNextModal<TFormEventEditor>([](TFormEventEditor& dialog) { dialog.reject(); });
  button->click();
  EXPECT_EQ(study->eventList->getCount(), before);

  // An end before the start keeps the editor open; cancelling then adds nothing.
  onNextModal<TFormEventEditor>([](TFormEventEditor& dialog) {
    // One minute lies before the start of the window at 120 s, so OK answers with a message and
    // refuses the event.
    dialog.findChild<QLineEdit*>("edEndTime")->setText("00:01:00");
    answerNextMessage(QMessageBox::Ok);
    dialog.findChild<QPushButton*>("btOK")->click();
    // Waits until the OK click has been dealt with before looking at the dialog, then cancels it
    // so that the outer click can return. The dialog is the timer's context, so the call is
    // dropped if the dialog is destroyed first.
    QTimer::singleShot(50, &dialog, [&dialog] {
      EXPECT_TRUE(dialog.isVisible());
      dialog.reject();
    });
  });
  button->click();
  EXPECT_EQ(study->eventList->getCount(), before);
  // Neither the cancelled nor the refused attempt may raise the callback.
  EXPECT_EQ(added, 0);

  onNextModal<TFormEventEditor>([](TFormEventEditor& dialog) {
    EXPECT_FALSE(dialog.findChild<QWidget*>("rgAction")->isVisible());
    dialog.findChild<QLineEdit*>("edDescription")->setText("Extrasístole");
    dialog.findChild<QPushButton*>("btOK")->click();
  });
  button->click();
  ASSERT_EQ(study->eventList->getCount(), before + 1);
  EXPECT_EQ(added, 1);
  const TErgoEvent* event = study->eventList->getEvent(before);
  EXPECT_NEAR(event->position, 120, 1e-6);
  // Start and duration were left as the editor proposed them, which is the visible window: from
  // 120 s for the length of the view.
  EXPECT_NEAR(event->duration, view->display()->getViewDuration(), 1e-6);
  EXPECT_EQ(event->description, "Extrasístole");
  EXPECT_TRUE(event->showReport);
  const std::string written = eventsFile();
  EXPECT_NE(written, fileBefore);
  // Searches only for the part before the accented letter, so the check does not depend on the
  // file's character encoding.
  EXPECT_NE(written.find("Extras"), std::string::npos);
  FormEventEditor = nullptr;

  // The view holds the study, so it goes before the database is opened again and the study is
  // replaced.
  view.reset();
  openDatabase();
  ASSERT_EQ(study->eventList->getCount(), before + 1);
  EXPECT_EQ(study->eventList->getEvent(before)->description, "Extrasístole");
  // The position has been through the file here, hence a wider tolerance than for the event in
  // memory.
  EXPECT_NEAR(study->eventList->getEvent(before)->position, 120, 1e-3);
}

TEST_F(EcgViewTest, RestingEcgHidesTheStagePanelStageButtonsAndEvents) {
  // Type 2 is treated as a resting ECG, and it is set before the view is built. Lead choice stays
  // available; what belongs to stages and events is hidden.
  study->protocol->setType(2);
  auto view = makeView();
  for (const char* name : {"panelStageInfo", "sbStageInfo", "Button1", "btPreviousStage", "btNextStage"})
    EXPECT_FALSE(part<QWidget>(*view, name)->isVisible()) << name;
  EXPECT_TRUE(part<QWidget>(*view, "btChannels")->isVisible());
}

TEST_F(EcgViewTest, BeatTypeColoursAndTheColourGroupReachTheStripTheGroupWinning) {
  database->setConfigString("colorCode/Ventricular", "65280");
  database->setConfigString("colorCode/Fusión", "16711680");
  // An empty setting is not the same as a missing colour: it comes out as "0".
  database->setConfigString("colorCode/Normal", "");
  const std::optional<std::string> name = database->firstColorGroup();
  ASSERT_TRUE(name);
  // A reference to the group inside the database, so the edits below change what the view will
  // read. The assertion above guards the dereferenced name.
  EcgColorData& group = *database->findColorGroup(*name);
  // The entry without a name before the equals sign must be skipped; the last check finds no
  // colour stored under an empty name.
  group.colorBase = {"Background=0", "=123", "Grid=8421504"};
  group.colorPoint = {"Point R=255"};
  // Fusión also has a colour in the settings, and the group's value has to win. Ventricular is not
  // in the group and keeps its setting.
  group.colorClass = {"Fusión=65535"};
  database->setConfigString("colorGroup/name", *name);
  auto view = makeView();
  const ColorCodeTable& colors = view->display()->colorCodes();
  EXPECT_EQ(colors.text("Ventricular"), "65280");
  EXPECT_EQ(colors.text("Fusión"), "65535");
  EXPECT_EQ(colors.text("Normal"), "0");
  EXPECT_EQ(colors.text("Background"), "0");
  EXPECT_EQ(colors.text("Grid"), "8421504");
  EXPECT_EQ(colors.text("Point R"), "255");
  EXPECT_EQ(colors.text(""), std::nullopt);
}

TEST_F(EcgViewTest, MachineUnitsComeFromTheSettings) {
  // The first effort stage runs at 2.7 km/h, and 2.7 / 1.609 = 1.68 is shown as 1,7. The comma
  // still comes from the locale.
  database->setConfigString("workingUnits/treadmillSpeed", "mph");
  auto view = makeView();
  view->display()->setSelectedBeatId(beatInStage(1));
  EXPECT_EQ(text(*view, "lbSpeed"), "1,7 mph");
}

}  // namespace
