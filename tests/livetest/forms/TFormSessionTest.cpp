// The live test window over the demonstration recording at 20 times real time: monitors
// before "Iniciar", the protocol at the first beat with a heart rate, stage keys, closing,
// the engine's thread ended on every way out, the displays' controls and the averaged-beat
// panels with their calipers, and strips printed by hand and at the end of flagged stages.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "FormChild.h"
#include "HeartRateBars.h"
#include "ModalSteps.h"
#include "PictureBox.h"
#include "ReportViews.h"
#include "SessionWindowFixture.h"
#include "TErgoEventList.h"
#include "TErgoManager.h"
#include "TFormEventEditor.h"
#include "TFormSession.h"
#include "TLinearEcgDisplay.h"
#include "TMinMaxTrendGraphic.h"
#include "TSignalMonitorDisplay.h"
#include "TTrend.h"
#include "TTrendGraphic.h"
#include "TValueArray.h"

namespace {

int blackPixels(const QImage& image) {
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) == qRgb(0, 0, 0);
  return ink;
}

TEST_F(TFormSessionTest, MonitorsFirstThenTheProtocolAtTheFirstBeatWithAHeartRateAndStageKeys) {
  auto form = openWindow("Bruce");
  int beeps = 0;
  form->beep = [&beeps] { ++beeps; };
  form->show();

  // Monitoring: the monitors sweep, nothing is recorded and only "Iniciar" acts.
  ASSERT_TRUE(waitUntil(
      [&] { return child<TSignalMonitorDisplay>(*form, "ecgDisplay1")->getSignal()->getDuration() > 2.0; }));
  EXPECT_EQ(child<TSignalMonitorDisplay>(*form, "ecgDisplay2")->getSignal(),
            child<TSignalMonitorDisplay>(*form, "ecgDisplay1")->getSignal());
  EXPECT_EQ(study->signal->getSampleCount(), 0);
  EXPECT_EQ(child<QLabel>(*form, "lbBPM")->text(), "---");
  EXPECT_TRUE(child<QPushButton>(*form, "btStart")->isEnabled());
  for (QWidget* control : std::initializer_list<QWidget*>{
           child<QPushButton>(*form, "btNextStage"), child<QPushButton>(*form, "btRecovery"),
           child<QPushButton>(*form, "btEnd"), child<QToolButton>(*form, "tbPrint"),
           child<QToolButton>(*form, "sbSndEnd"), child<QToolButton>(*form, "sbSpeed"),
           child<QLineEdit>(*form, "edSysBP")})
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  EXPECT_TRUE(child<QPlainTextEdit>(*form, "memoComment")->isReadOnly());
  EXPECT_FALSE(form->getEngine()->qrsProcessing);

  child<QPushButton>(*form, "btStart")->click();
  EXPECT_TRUE(form->getEngine()->qrsProcessing);
  EXPECT_EQ(child<TSignalMonitorDisplay>(*form, "ecgDisplay1")->getSignal(), form->getEngine()->signal.get());
  EXPECT_FALSE(child<QPushButton>(*form, "btStart")->isEnabled());
  EXPECT_EQ(child<QPlainTextEdit>(*form, "memoComment")->toPlainText(),
            "Iniciando monitoreo de frecuencia cardíaca. Por favor espere.");
  ASSERT_TRUE(waitUntil([&] { return form->getEngine()->protocolRunning; }));
  EXPECT_EQ(study->recordingDateTime, "20261212213000");
  // The rate shows from the test's second beat: the beats before it are the detector's learning.
  ASSERT_TRUE(waitUntil([&] { return child<QLabel>(*form, "lbBPM")->text() != "---"; }));
  // While the engine knows no rate (noise), "---" again, until the beats give one.
  form->getEngine()->heartRate = 0;
  form->getEngine()->observers.front()->onDataUpdated();
  EXPECT_EQ(child<QLabel>(*form, "lbBPM")->text(), "---");
  ASSERT_TRUE(waitUntil([&] { return child<QLabel>(*form, "lbBPM")->text() != "---"; }));
  EXPECT_EQ(child<QLabel>(*form, "lbStage")->text(), "1º Reposo");
  EXPECT_TRUE(child<QPushButton>(*form, "btNextStage")->isEnabled());
  EXPECT_FALSE(child<QPushButton>(*form, "btRecovery")->isEnabled());
  EXPECT_TRUE(child<QPushButton>(*form, "btEnd")->isEnabled());
  EXPECT_TRUE(child<QLineEdit>(*form, "edSysBP")->isEnabled());
  EXPECT_FALSE(child<QPlainTextEdit>(*form, "memoComment")->isReadOnly());

  // The beat tone, once pressed, sounds on the beats.
  child<QToolButton>(*form, "sbSndEnd")->click();
  ASSERT_TRUE(waitUntil([&] { return beeps > 0; }));

  // "N" on a monitor and "r" on the strip reach the engine.
  QTest::keyClick(child<TSignalMonitorDisplay>(*form, "ecgDisplay1"), Qt::Key_N);
  EXPECT_EQ(form->getEngine()->currentStage, 1);
  EXPECT_EQ(child<QLabel>(*form, "lbStage")->text(), "1º Esfuerzo");
  EXPECT_TRUE(child<QPushButton>(*form, "btRecovery")->isEnabled());
  QTest::qWait(1100);  // a stage key within a second of the last that acted is ignored
  QTest::keyClick(child<TLinearEcgDisplay>(*form, "ecgDisplay0"), Qt::Key_R);
  const TErgoProtocolStage* stage = form->getEngine()->protocol.getStage(form->getEngine()->currentStage);
  EXPECT_EQ(stage->getPhase(), 2);
  EXPECT_EQ(child<QLabel>(*form, "lbStage")->text(), "1º Recuperación");
  EXPECT_FALSE(child<QPushButton>(*form, "btRecovery")->isEnabled());

  // The strip follows the beats, and after 5 s of recording the averaged-beat grid is drawn.
  ASSERT_TRUE(waitUntil([&] {
    return study->signal->getDuration() > 6.0 &&
           !child<PictureBox>(*form, "pbAverageBeatGrid")->picture().isNull();
  }));
  EXPECT_GE(child<TLinearEcgDisplay>(*form, "ecgDisplay0")->getSelectedBeatId(), 0);
  EXPECT_GT(blackPixels(child<PictureBox>(*form, "pbAverageBeatGrid")->picture()), 100);
  EXPECT_NE(child<QLabel>(*form, "lbECGTimer")->text(), "00:00");

  // "No" to the closing question goes on; Esc asks again and "Yes" finishes.
  answerNextMessage(QMessageBox::No);
  child<QPushButton>(*form, "btEnd")->click();
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->getEngine()->protocolRunning);
  answerNextMessage(QMessageBox::Yes);
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(form->getEngine()->protocolFinished);

  // A beat arriving after the finish never starts the recording again.
  const int stages = study->protocol->getStageCount();
  TBeat late;
  late.setGlobalValue(TBeat::heartRate, 80.0);
  form->getEngine()->observers.front()->onBeat(&late);
  EXPECT_FALSE(form->getEngine()->protocolRunning);
  EXPECT_EQ(study->protocol->getStageCount(), stages);
  form.reset();
  EXPECT_FALSE(source->isHealthy());
}

TEST_F(TFormSessionTest, UnderEcgTheStageKeysDoNothingAndBothPanelsStartHidden) {
  auto form = openWindow("ECG");
  form->show();
  EXPECT_FALSE(child<QToolButton>(*form, "sbStrip")->isChecked());
  EXPECT_FALSE(child<QToolButton>(*form, "sbTables")->isChecked());
  EXPECT_TRUE(child<QWidget>(*form, "stripBand")->isHidden());
  EXPECT_TRUE(child<QTabWidget>(*form, "PageControl1")->isHidden());
  startProtocol(*form);
  EXPECT_FALSE(child<QPushButton>(*form, "btNextStage")->isEnabled());
  for (const auto key : {Qt::Key_N, Qt::Key_R}) QTest::keyClick(form.get(), key);
  EXPECT_EQ(form->getEngine()->currentStage, 0);
  EXPECT_EQ(child<QLabel>(*form, "lbStage")->text(), "1º Reposo");

  // A conclusion written in its tab is saved when the finished test closes.
  child<QWidget>(*form, "tabConclusion")
      ->findChild<QTextEdit*>("richEditText")
      ->setPlainText("Prueba normal");
  endTest(*form);
  EXPECT_NE(study->properties["conclusion"].find("Prueba normal"), std::string::npos);
}

// The stage panel is shown for every protocol type: the protocol's name in the window's
// language, the stage, the built-in comment, and the values of the type in the working units with the
// workstation's decimal separator; captions of values the type lacks are greyed.
TEST_F(TFormSessionTest, TheStagePanelShowsTheProtocolTheStageAndItsValues) {
  struct Case {
    const char* protocol;  // stored name, loaded in Spanish
    const char* language;
    QLocale::Language locale;
    QString shownName, stage;
    QStringList values;  // speed, incline, workload after "N" (or at the first stage)
    std::vector<bool> captions;
  };
  const Case cases[] = {
      {"Bruce",
       "",
       QLocale::Spanish,
       "Bruce",
       "1º Esfuerzo",
       {"2,7 km/h", "10,0 %", ""},
       {true, true, false}},
      {"Astrand (mujer)",
       "en",
       QLocale::English,
       "Astrand (women)",
       "Exercise 1",
       {"", "", "300.0 kgm/min"},
       {false, false, true}},
      {"ECG", "pt", QLocale::Portuguese, "ECG", "1º Repouso", {"", "", ""}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protocol);
    auto form = openWindow(c.protocol, [&c](TErgoProtocol&) {
      i18n::setLanguage(c.language);  // the protocol was chosen before the language changed
      QLocale::setDefault(QLocale(c.locale));
    });
    form->show();
    EXPECT_TRUE(child<QWidget>(*form, "pnErgo")->isVisible());
    EXPECT_EQ(child<QLabel>(*form, "lbProtocol")->text().toStdString(), c.shownName.toStdString());
    startProtocol(*form);
    if (form->getProtocol().getStageCount() > 1) QTest::keyClick(form.get(), Qt::Key_N);
    EXPECT_EQ(child<QLabel>(*form, "lbStage")->text().toStdString(), c.stage.toStdString());
    if (form->getProtocol().getType() == TErgoProtocol::ecg) {  // the built-in comment, translated
      EXPECT_EQ(child<QPlainTextEdit>(*form, "memoComment")->toPlainText(), "ECG - paciente em repouso");
    }
    const char* const values[] = {"lbSpeed", "lbIncline", "lbWorkload"};
    const char* const captions[] = {"lbSpeedCaption", "lbInclineCaption", "lbWorkloadCaption"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(child<QLabel>(*form, values[i])->text().toStdString(), c.values[i].toStdString())
          << values[i];
      EXPECT_EQ(child<QLabel>(*form, captions[i])->isEnabled(), c.captions[static_cast<size_t>(i)]);
    }
    endTest(*form);
    form.reset();
    database->closeStudy(study);
    study = nullptr;
    i18n::setLanguage("");
    QLocale::setDefault(QLocale::c());
  }
}

// Typed keys as a technician types them: after a pressure entered with Enter and after the
// comment's button, the stage keys act on the test and nothing reaches the comment; refused
// pressures give the systolic edit the focus, where N and R act on the test too.
TEST_F(TFormSessionTest, StageKeysActAfterThePressureAndTheComment) {
  auto form = openWindow("Bruce");
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  startProtocol(*form);
  QTest::keyClick(child<TSignalMonitorDisplay>(*form, "ecgDisplay1"), Qt::Key_N);
  ASSERT_EQ(form->getEngine()->currentStage, 1);
  auto* systolic = child<QLineEdit>(*form, "edSysBP");
  auto* memo = child<QPlainTextEdit>(*form, "memoComment");
  // Keys reach the widget that has the window's focus, as a user's keys do.
  const auto focused = [&form] { return form->focusWidget(); };
  const auto typeInto = [&focused](QWidget* widget, const char* text, int enters) {
    widget->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
    QTest::keyClicks(widget, text);
    for (int i = 0; i < enters; ++i) QTest::keyClick(focused(), Qt::Key_Return);
  };
  const auto key = [&focused](Qt::Key k) { QTest::keyClick(focused(), k); };
  const auto pressures = [this] {
    return static_cast<const TTrend*>(study->resultSet->getResult("SYS_BP_TREND"))->getCount();
  };

  // Systolic, Enter, diastolic (typed over the selected text), Enter: checked and entered as
  // the button does.
  const auto enterPressure = [&](const char* systolicText, const char* diastolicText) {
    typeInto(systolic, systolicText, 1);
    QTest::keyClicks(focused(), diastolicText);
    key(Qt::Key_Return);
  };
  enterPressure("80", "90");
  auto* notice = form->findChild<QMessageBox*>("sessionNotice");
  ASSERT_NE(notice, nullptr) << "refused in the window's notice, which stops nothing";
  EXPECT_TRUE(notice->text().startsWith("Valores de presión inválidos: 80/90, a los "))
      << notice->text().toStdString();
  EXPECT_EQ(focused(), systolic);
  EXPECT_EQ(pressures(), 0);
  QTest::qWait(1100);
  key(Qt::Key_N);
  EXPECT_EQ(form->getEngine()->currentStage, 2) << "N in the systolic edit acts on the test";
  EXPECT_EQ(systolic->text(), "80");

  enterPressure("150", "85");
  EXPECT_EQ(pressures(), 1);
  EXPECT_EQ(focused(), child<TSignalMonitorDisplay>(*form, "ecgDisplay1"));
  const QString comment = memo->toPlainText();
  QTest::qWait(1100);
  key(Qt::Key_R);
  // The second exercise stage, closed by R, holds the pressure.
  const auto perStage = [this](const char* name) {
    return static_cast<const TValueArray*>(study->resultSet->getResult(name))->values;
  };
  EXPECT_EQ(perStage("SYS_BP_PER_STAGE"), (std::vector<double>{0, 0, 150}));
  EXPECT_EQ(perStage("DIA_BP_PER_STAGE"), (std::vector<double>{0, 0, 85}));
  EXPECT_EQ(form->getEngine()->protocol.getStage(form->getEngine()->currentStage)->getPhase(), 2);
  EXPECT_EQ(child<QLabel>(*form, "lbStage")->text().toStdString(), "1º Recuperación");
  // The stage name, whole, apart from its clock, once the layouts have taken the new name.
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const auto* stageName = child<QLabel>(*form, "lbStage");
  const int nameEnd = stageName->mapTo(form.get(), QPoint(0, 0)).x() +
                      stageName->fontMetrics().horizontalAdvance(stageName->text());
  EXPECT_GE(child<QLabel>(*form, "lbStageTimer")->mapTo(form.get(), QPoint(0, 0)).x() - nameEnd,
            stageName->fontMetrics().horizontalAdvance("MM"));
  EXPECT_EQ(memo->toPlainText().toStdString(), comment.toStdString());
  EXPECT_FALSE(form->findChild<QAction*>("ActionCommentUpdate")->isEnabled());

  const int recovery = form->getEngine()->currentStage;
  memo->clear();
  typeInto(memo, "Sin dolor", 2);
  EXPECT_EQ(form->getEngine()->protocol.getStage(recovery)->getComment(), "Sin dolor");
  QTest::qWait(1100);
  key(Qt::Key_N);
  EXPECT_EQ(form->getEngine()->currentStage, recovery + 1);
  EXPECT_EQ(form->getEngine()->protocol.getStage(recovery)->getComment(), "Sin dolor");
  endTest(*form);
}

// A key held down acts once: its auto-repeat is no press. Escape reaches the window wherever
// the focus is, the monitors included: it closes the notice, then asks to end the test.
TEST_F(TFormSessionTest, AHeldKeyActsOnceAndEscapeActsFromTheMonitor) {
  auto form = openWindow("Bruce");
  form->show();
  startProtocol(*form);
  auto* monitor = child<TSignalMonitorDisplay>(*form, "ecgDisplay1");
  for (const Qt::Key held : {Qt::Key_N, Qt::Key_R}) {
    const QString text = held == Qt::Key_N ? "n" : "r";
    const int stages = study->protocol->getStageCount();
    for (int i = 0; i < 30; ++i) {  // 3 s held
      QKeyEvent press(QEvent::KeyPress, held, Qt::NoModifier, text, i > 0);
      QApplication::sendEvent(monitor, &press);
      QTest::qWait(100);
    }
    QKeyEvent release(QEvent::KeyRelease, held, Qt::NoModifier, text);
    QApplication::sendEvent(monitor, &release);
    EXPECT_EQ(study->protocol->getStageCount(), stages + 1) << text.toStdString() << " held for 3 s";
    QTest::qWait(1100);
  }

  child<QLineEdit>(*form, "edSysBP")->setText("70");
  form->findChild<QAction*>("ActionPressureUpdate")->trigger();
  monitor->setFocus();
  QTest::keyClick(monitor, Qt::Key_Escape);
  for (const QMessageBox* notice : form->findChildren<QMessageBox*>("sessionNotice"))
    EXPECT_FALSE(notice->isVisible()) << "the first Escape closes the notice";
  QString asked;
  answerNextMessage(QMessageBox::No, &asked);
  QTest::keyClick(monitor, Qt::Key_Escape);
  EXPECT_TRUE(asked.contains("Desea finalizar el protocolo?"));
  EXPECT_TRUE(form->isVisible());
  endTest(*form);
}

TEST_F(TFormSessionTest, TheWindowsChoicesReachTheNextWindow) {
  {
    auto form = openWindow("Bruce");
    child<TSignalMonitorDisplay>(*form, "ecgDisplay2")->hide();
    child<QToolButton>(*form, "checkFilter")->click();
    child<QToolButton>(*form, "sbTables")->click();
    form->getEngine()->setLeadCleared(3, 1);
    child<TSignalMonitorDisplay>(*form, "ecgDisplay1")->setVisibleChannel(7, false);
    child<QComboBox>(*form, "comboEcgDisplayChannel")->setCurrentIndex(4);
  }
  database->closeStudy(study);
  auto form = openWindow("Bruce");
  EXPECT_TRUE(child<TSignalMonitorDisplay>(*form, "ecgDisplay2")->isHidden());
  EXPECT_TRUE(child<QToolButton>(*form, "checkFilter")->isChecked());
  EXPECT_EQ(child<TSignalMonitorDisplay>(*form, "ecgDisplay1")->getSignal(),
            form->getEngine()->streamFilter->output);
  EXPECT_FALSE(child<QToolButton>(*form, "sbTables")->isChecked());
  EXPECT_TRUE(child<QTabWidget>(*form, "PageControl1")->isHidden());
  EXPECT_EQ(form->getEngine()->getClearedLeads()[3], 1);
  EXPECT_FALSE(child<TSignalMonitorDisplay>(*form, "ecgDisplay1")->getVisibleChannel(7));
  EXPECT_TRUE(child<TSignalMonitorDisplay>(*form, "ecgDisplay1")->getVisibleChannel(6));
  EXPECT_TRUE(child<TLinearEcgDisplay>(*form, "ecgDisplay0")->getVisibleChannel(4));
}

TEST_F(TFormSessionTest, ClosingBeforeTheProtocolAsksNothingAndEndsTheEngine) {
  auto form = openWindow("Bruce");
  form->show();
  ASSERT_TRUE(waitUntil(
      [&] { return child<TSignalMonitorDisplay>(*form, "ecgDisplay1")->getSignal()->getDuration() > 0.5; }));
  // A question would block the close until this answers it; the timer ends with the test.
  bool asked = false;
  QObject scope;
  QTimer::singleShot(20, &scope, [&asked] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      asked = true;
      box->button(QMessageBox::No)->click();
    }
  });
  form->close();
  QTest::qWait(50);
  EXPECT_FALSE(asked);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->getEngine()->protocolFinished);
  form.reset();
  EXPECT_FALSE(source->isHealthy());
  EXPECT_EQ(study->signal->getSampleCount(), 0);
}

TEST_F(TFormSessionTest, AFailedConstructionEndsTheEngineItStarted) {
  database->failColors = true;
  protocol = protocolNamed("Bruce");
  createStudy(protocol);
  source = demoSource();
  EXPECT_THROW(TFormSession(nullptr, source.get(), study, &protocol, nullptr), std::runtime_error);
  QTest::qWait(100);
  EXPECT_FALSE(source->isHealthy());
}

TEST_F(TFormSessionTest, ColourEntriesThatAreNotWholeNumbersOrHaveNoNameAreSkipped) {
  database->colors = EcgColorData{"Prueba", {"Grid=255", "Signal=rojo", "=16711680"}, {"N=65280"}, {}, false};
  auto form = openWindow("Bruce");
  for (const ColorCodeTable* table : {&child<TLinearEcgDisplay>(*form, "ecgDisplay0")->colorCodes(),
                                      &child<TSignalMonitorDisplay>(*form, "ecgDisplay1")->getColorCodes(),
                                      &child<TSignalMonitorDisplay>(*form, "ecgDisplay2")->getColorCodes()}) {
    EXPECT_EQ(table->text("Grid"), "255");
    EXPECT_EQ(table->text("N"), "65280");
    EXPECT_NE(table->text("Signal"), "rojo");
    EXPECT_FALSE(table->text(""));
  }
}

TEST_F(TFormSessionTest, LeadListsOfferCM5OnlyWhenShownAndTheStripLeadIsStored) {
  // Without stored choices the strip shows CM5 when it is offered; the window stores its
  // lead, which the next window without CM5 cannot select: no lead is shown then.
  struct Case {
    bool cm5;
    int entries, index;
  };
  for (const Case& c : {Case{true, 13, 12}, Case{false, 12, -1}}) {
    database->setConfigBool("show/CM5", c.cm5);
    auto form = openWindow("Bruce");
    EXPECT_EQ(child<QComboBox>(*form, "comboEcgDisplayChannel")->count(), c.entries);
    EXPECT_EQ(child<QComboBox>(*form, "comboAverageChannel")->count(), c.entries);
    EXPECT_EQ(child<QComboBox>(*form, "comboEcgDisplayChannel")->itemText(1), "II");
    EXPECT_EQ(child<QComboBox>(*form, "comboEcgDisplayChannel")->currentIndex(), c.index);
    for (int lead = 0; lead < 13; ++lead)
      EXPECT_EQ(child<TLinearEcgDisplay>(*form, "ecgDisplay0")->getVisibleChannel(lead), lead == c.index);
    form.reset();
    database->closeStudy(study);
    study = nullptr;
  }
}

TEST_F(TFormSessionTest, ZoomScalesAndMonitorLayout) {
  auto form = openWindow("Bruce");
  struct Case {
    double span;
    bool in;
    double expected;
  };
  for (const Case& c :
       {Case{2.0, true, 2.0}, Case{30.0, false, 30.0}, Case{4.0, true, 3.0}, Case{4.0, false, 6.0}}) {
    child<TSignalMonitorDisplay>(*form, "ecgDisplay1")->setViewTime(c.span);
    child<TSignalMonitorDisplay>(*form, "ecgDisplay2")->setViewTime(c.span);
    c.in ? form->btZoomInClick() : form->btZoomOutClick();
    EXPECT_DOUBLE_EQ(child<TSignalMonitorDisplay>(*form, "ecgDisplay1")->getViewDuration(), c.expected)
        << c.span << (c.in ? " in" : " out");
    EXPECT_DOUBLE_EQ(child<TSignalMonitorDisplay>(*form, "ecgDisplay2")->getViewDuration(), c.expected);
  }

  for (const char* text : {"50", "abc", "0", "-25"})
    child<QComboBox>(*form, "cbTimeScale")->setEditText(text);
  for (QWidget* display :
       std::initializer_list<QWidget*>{child<TSignalMonitorDisplay>(*form, "ecgDisplay1"),
                                       child<TSignalMonitorDisplay>(*form, "ecgDisplay2")}) {
    EXPECT_DOUBLE_EQ(static_cast<TSignalMonitorDisplay*>(display)->getWidthUnit(), 0.5);
  }
  EXPECT_DOUBLE_EQ(child<TLinearEcgDisplay>(*form, "ecgDisplay0")->getWidthUnit(), 0.5);

  form->show();
  child<QWidget>(*form, "panelMonitor")->resize(1001, 300);
  form->panelMonitorResize();
  EXPECT_EQ(child<TSignalMonitorDisplay>(*form, "ecgDisplay1")->geometry(), QRect(2, 40, 496, 258));
  EXPECT_EQ(child<TSignalMonitorDisplay>(*form, "ecgDisplay2")->geometry(), QRect(502, 40, 496, 258));
  child<TSignalMonitorDisplay>(*form, "ecgDisplay2")->hide();
  form->panelMonitorResize();
  EXPECT_EQ(child<TSignalMonitorDisplay>(*form, "ecgDisplay1")->geometry(), QRect(2, 40, 997, 258));

  child<QComboBox>(*form, "comboEcgDisplayChannel")->setCurrentIndex(10);
  for (int lead = 0; lead < 13; ++lead)
    EXPECT_EQ(child<TLinearEcgDisplay>(*form, "ecgDisplay0")->getVisibleChannel(lead), lead == 10);
}

TEST_F(TFormSessionTest, CalipersMoveTheCurrentEngineOnlyUnderManualST) {
  database->setConfigString("process/STCalc", "manual");
  auto form = openWindow("Bruce");
  form->show();
  EXPECT_FALSE(child<QWidget>(*form, "pnCursors")->isHidden());
  TErgoManager* first = form->getEngine();
  const int iso = first->stIsoOffset, j = first->stJOffset, st = first->stPointOffset;
  child<QToolButton>(*form, "btIsoNext2")->click();  // averages tab
  child<QToolButton>(*form, "btJPrev")->click();     // "Cursores"
  child<QToolButton>(*form, "btSTNext2")->click();
  child<QToolButton>(*form, "btSTNext2")->click();
  EXPECT_EQ(first->stIsoOffset, iso + 1);
  EXPECT_EQ(first->stJOffset, j - 1);
  EXPECT_EQ(first->stPointOffset, st + 2);
  EXPECT_EQ(child<QLabel>(*form, "lbJMas")->text(), "J+" + QString::number(first->getSTMeasureOffsetMs()));
  EXPECT_FALSE(child<PictureBox>(*form, "pbAverageBeat")->picture().isNull());

  // The engine made at "Iniciar" keeps its own offsets.
  child<QPushButton>(*form, "btStart")->click();
  EXPECT_EQ(form->getEngine()->stIsoOffset, iso);
  EXPECT_EQ(form->getEngine()->stPointOffset, st);
  form->close();
}

TEST_F(TFormSessionTest, AutomaticSTHidesTheCaliperControls) {
  database->setConfigString("process/STCalc", "auto");
  auto form = openWindow("Bruce");
  EXPECT_TRUE(child<QWidget>(*form, "pnCursors")->isHidden());
  for (const char* name : {"btIsoPrev", "btIsoNext", "btJPrev", "btJNext", "btSTPrev", "btSTNext"})
    EXPECT_FALSE(child<QToolButton>(*form, name)->isEnabled()) << name;
  child<QToolButton>(*form, "btBaselineUp")->click();
  EXPECT_EQ(child<QLabel>(*form, "lbJMas")->text(), "J+80");
}

TEST_F(TFormSessionTest, BeatsWithoutAHeartRateChangeNothing) {
  auto form = openWindow("Bruce");
  int beeps = 0;
  form->beep = [&beeps] { ++beeps; };
  child<QToolButton>(*form, "sbSndEnd")->setEnabled(true);
  child<QToolButton>(*form, "sbSndEnd")->setChecked(true);
  child<QPushButton>(*form, "btStart")->click();
  TBeat beat;
  beat.setGlobalValue(TBeat::heartRate, 0.9);
  form->getEngine()->observers.front()->onBeat(&beat);
  EXPECT_FALSE(form->getEngine()->protocolRunning);
  EXPECT_EQ(child<QLabel>(*form, "lbBPM")->text(), "---");
  EXPECT_EQ(beeps, 0);
  EXPECT_EQ(child<HeartRateBars>(*form, "Chart1")->values()[0], 0);
}

TEST_F(TFormSessionTest, EventsMarkedAndStripsPrintedByHandAndAtAFlaggedStage) {
  const InstalledEventEditor editor;
  auto form = openBruceThatPrintsItsRestStage();
  const auto pdf = [this](const char* name) {
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString((temp / name).string()));
    return printer;
  };
  form->show();
  startProtocol(*form);
  ASSERT_TRUE(waitUntil([&] { return study->signal->getDuration() > 20.0; }));

  // The space bar marks the strip's visible span.
  onNextModal<TFormEventEditor>([](TFormEventEditor& shown) { shown.accept(); });
  QTest::keyClick(child<TLinearEcgDisplay>(*form, "ecgDisplay0"), Qt::Key_Space);
  ASSERT_EQ(study->eventList->getCount(), 1);

  // The print button prints the strip without storing an event.
  const std::unique_ptr<QPrinter> byHand(pdf("by-hand.pdf"));
  form->printer = byHand.get();
  onNextModal<TFormEventEditor>([](TFormEventEditor& shown) {
    EXPECT_TRUE(shown.findChild<QRadioButton*>("rbPrint")->isChecked());
    shown.accept();
  });
  child<QToolButton>(*form, "tbPrint")->click();
  EXPECT_EQ(study->eventList->getCount(), 1);
  EXPECT_GT(std::filesystem::file_size(temp / "by-hand.pdf"), 1000u);

  // Closing the flagged rest stage prints its strip.
  const std::unique_ptr<QPrinter> automatic(pdf("automatic.pdf"));
  form->printer = automatic.get();
  QTest::keyClick(form.get(), Qt::Key_N);
  EXPECT_GT(std::filesystem::file_size(temp / "automatic.pdf"), 1000u);
  form->printer = nullptr;
  endTest(*form);
}

TEST_F(TFormSessionTest, TrendPagesAreBuiltButNeverShown) {
  auto form = openWindow("Bruce");
  form->show();
  EXPECT_FALSE(
      child<QTabWidget>(*form, "PageControl1")
          ->isTabVisible(
              child<QTabWidget>(*form, "PageControl1")->indexOf(child<QWidget>(*form, "tabSheetTrends"))));
  EXPECT_FALSE(child<QTabWidget>(*form, "PageControl1")
                   ->isTabVisible(child<QTabWidget>(*form, "PageControl1")
                                      ->indexOf(child<QWidget>(*form, "tabSheetTrendTable"))));
  EXPECT_EQ(child<QTabWidget>(*form, "PageControl1")->currentWidget(), child<QWidget>(*form, "tabAverages"));
  EXPECT_EQ(child<QComboBox>(*form, "comboSTChannel")->count(), 12);
  EXPECT_EQ(child<TTrendGraphic>(*form, "trendGraphicMETS")->style(), TTrendGraphic::gsBar);
  EXPECT_EQ(child<TMinMaxTrendGraphic>(*form, "trendGraphicBP")->title(), "PAS/PAD (mmHg)");
}

}  // namespace
