// The live test goes on whatever is told during it (a machine that stops answering, strips
// that do not print) and behind the boxes the technician asks for, which open once; a ramp
// past its planned duration says so on the stage panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <vector>

#include "FakeController.h"
#include "FakePrintQueue.h"
#include "RampPlan.h"
#include "SessionWindowFixture.h"
#include "TSignal.h"

namespace {

// Strips that do not go out, by hand or at a flagged stage's end, are told in one notice
// that leaves the window working, and the test goes on.
TEST_F(TFormSessionTest, FailedStripPrintsAreToldWithoutStoppingTheTest) {
  const InstalledEventEditor editor;
  auto form = openBruceThatPrintsItsRestStage();
  QPrinter unwritable(QPrinter::HighResolution);
  unwritable.setOutputFormat(QPrinter::PdfFormat);
  unwritable.setOutputFileName(QString::fromStdString((temp / "missing" / "strip.pdf").string()));
  form->printer = &unwritable;
  form->show();
  startProtocol(*form);
  ASSERT_TRUE(waitUntil([&] { return study->signal->getDuration() > 12.0; }));

  onNextModal<TFormEventEditor>([](TFormEventEditor& shown) { shown.accept(); });
  child<QToolButton>(*form, "tbPrint")->click();
  auto* notice = form->findChild<QMessageBox*>("sessionNotice");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_FALSE(notice->isModal());
  EXPECT_TRUE(notice->text().startsWith("No se pudo imprimir en ")) << notice->text().toStdString();

  QTest::keyClick(form.get(), Qt::Key_N);
  EXPECT_EQ(form->findChildren<QMessageBox*>("sessionNotice").size(), 1);
  EXPECT_EQ(form->getStageNumber(), 2);
  const double shown = study->signal->getDuration();
  EXPECT_TRUE(waitUntil([&] { return study->signal->getDuration() > shown + 2.0; }));
  EXPECT_TRUE(form->getEngine()->protocolRunning);
  form->printer = nullptr;
  endTest(*form);
}

// A strip printed by hand goes to the queue chosen last (not the first queue of the list),
// else to the system's default; with neither the notice tells it and nothing is printed.
// No modal box opens on the way.
TEST_F(TFormSessionTest, StripsPrintOnTheQueueChosenLastElseTheDefault) {
  const InstalledEventEditor editor;
  auto queues = std::make_shared<FakePrintQueues>(std::vector<std::string>{"Alfa", "Consulta", "Sala"});
  (*queues)["Alfa"].accepting = false;
  auto form = openWindow("Bruce");
  form->printQueues = queues;
  form->show();
  startProtocol(*form);
  const auto printByHand = [&] {
    onNextModal<TFormEventEditor>([](TFormEventEditor& shown) { shown.accept(); });
    child<QToolButton>(*form, "tbPrint")->click();
  };

  printByHand();
  auto* notice = form->findChild<QMessageBox*>("sessionNotice");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->text().startsWith("El trazado no se imprimió: no hay una impresora elegida"))
      << notice->text().toStdString();
  EXPECT_FALSE(notice->isModal());
  notice->close();

  database->setConfigString("printer/lastQueue", "Consulta");
  printByHand();
  EXPECT_EQ((*queues)["Consulta"].jobs, 1);
  EXPECT_EQ((*queues)["Consulta"].printed.size(), 1u);

  database->setConfigString("printer/lastQueue", "Gone");
  queues = std::make_shared<FakePrintQueues>(std::vector<std::string>{"Alfa", "Sala"}, "Sala");
  form->printQueues = queues;
  printByHand();
  EXPECT_EQ((*queues)["Sala"].jobs, 1);
  EXPECT_EQ((*queues)["Alfa"].jobs, 0);
  endTest(*form);
}

// A machine that stops answering is told once, in the window's notice, and is sent nothing
// more; the recording goes on while the notice is open, and the next message reuses it. No
// modal box opens on the way.
TEST_F(TFormSessionTest, AMachineThatStopsAnsweringIsToldOnceAndTheTestGoesOn) {
  FakeController machine;
  auto form = openWindow("Bruce", nullptr, &machine);
  form->show();
  startProtocol(*form);
  int modalBoxes = 0;
  QTimer modalGuard;
  QObject::connect(&modalGuard, &QTimer::timeout, [&modalBoxes] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ++modalBoxes;
      box->done(0);
    }
  });
  modalGuard.start(20);

  link->finish();
  machine.failing = "speed";
  QTest::keyClick(form.get(), Qt::Key_N);
  ASSERT_TRUE(waitUntil([&] { return form->findChild<QMessageBox*>("sessionNotice"); }));
  link->finish();
  const std::size_t commands = machine.calls.size();
  EXPECT_EQ(machine.calls.back(), "Update");
  auto* notice = form->findChild<QMessageBox*>("sessionNotice");
  EXPECT_TRUE(notice->isVisible());
  EXPECT_FALSE(notice->isModal());
  EXPECT_EQ(notice->text().toStdString(), TErgoManager::machineError);
  const double told = study->signal->getDuration();
  QTest::qWait(1100);  // N acts again a second after it acted
  EXPECT_GT(study->signal->getDuration(), told + 2.0);
  EXPECT_TRUE(notice->isVisible());

  QTest::keyClick(form.get(), Qt::Key_N);
  EXPECT_EQ(form->getStageNumber(), 3);
  EXPECT_EQ(machine.calls.size(), commands);
  EXPECT_EQ(form->findChildren<QMessageBox*>("sessionNotice").size(), 1);
  EXPECT_EQ(modalBoxes, 0);
  modalGuard.stop();
  endTest(*form);
  EXPECT_EQ(machine.calls.size(), commands) << "no stop for a dropped machine";
}

// A ramp goes on rising past its planned duration (twice as many exercise stages as planned):
// from the first stage past it, the panel says so.
TEST_F(TFormSessionTest, PastTheRampsPlannedDurationThePanelSaysSo) {
  auto form = openWindow("Ramp", [](TErgoProtocol& ramp) {
    RampPlan plan;  // 3 stages of 10 s planned, from 3.0 to 3.3 km/h
    plan.testSeconds = 30;
    plan.speedEnd = 3.3f;
    plan.eventMinutes = 1;
    ASSERT_EQ(plan.buildStages(ramp), nullptr);
  });
  form->show();
  startProtocol(*form);
  auto* stage = child<QLabel>(*form, "lbStage");
  EXPECT_EQ(stage->text(), "Reposo");
  for (int i = 0; i < 3; ++i) form->getEngine()->nextStage();
  EXPECT_EQ(stage->text(), "Esfuerzo") << "the planned end";
  form->getEngine()->nextStage();
  EXPECT_EQ(stage->text(), "Esfuerzo (pasada la duración prevista)");
  QTest::keyClick(form.get(), Qt::Key_R);
  EXPECT_EQ(stage->text(), "Recuperación");
  endTest(*form);
}

// A box the technician asks for opens once, however often it is asked for, and the test goes
// on behind it: the event dialog asked for again while it is open.
TEST_F(TFormSessionTest, AnAskedBoxOpensOnceAndTheTestGoesOnBehindIt) {
  const InstalledEventEditor editor;
  auto form = openWindow("Bruce");
  form->show();
  startProtocol(*form);
  std::vector<QWidget*> boxes;
  double asked = 0;
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || box == form.get()) return;
    if (std::find(boxes.begin(), boxes.end(), box) == boxes.end()) {
      boxes.push_back(box);
      if (boxes.size() == 1) {
        asked = study->signal->getDuration();
        QTimer::singleShot(0, form.get(), [&form] { form->markStrip(); });
      } else {
        static_cast<QDialog*>(box)->reject();
      }
    } else if (box == boxes.front() && study->signal->getDuration() > asked + 2.0) {
      static_cast<QDialog*>(box)->accept();
    }
  });
  guard.start(20);
  form->markStrip();
  guard.stop();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_GT(study->signal->getDuration(), asked + 2.0) << "recorded while the dialog was open";
  EXPECT_TRUE(form->getEngine()->protocolRunning);
  endTest(*form);
}

}  // namespace
