// The test controller's message boxes, under the offscreen platform.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <memory>

#include "ControllerTest.h"
#include "TTestController.h"

namespace {

// What one message box showed. The defaulted comparison lets whole lists of boxes be compared in
// one expectation.
struct Box {
  QString caption, text;
  QMessageBox::StandardButtons buttons;
  bool operator==(const Box&) const = default;
};

// Answers every message box that the action shows and returns them.
std::vector<Box> boxesShownBy(const std::function<void()>& action) {
  // QApplication keeps references to argc and argv for as long as it lives, so they are static
  // like the application itself. A process may have one application object, which the first call
  // creates and later calls reuse.
  static int argc = 1;
  static char name[] = "test_controllers";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  std::vector<Box> boxes;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    // A shown message box runs its own event loop inside the action, and that loop delivers the
    // timer's ticks. A tick that finds no modal message box does nothing.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxes.push_back({box->windowTitle(), box->text(), box->standardButtons()});
      // Ends the box's event loop so that the action can go on. The contents are copied first.
      box->accept();
    }
  });
  // The timer repeats, so an action that shows several boxes gets each of them answered.
  answer.start(1);
  action();
  return boxes;
}

using TestControllerTest = ControllerTest;

TEST_F(TestControllerTest, EachOperationShowsItsBoxAndSucceeds) {
  std::unique_ptr<TErgoController> controller;
  const auto box = [](const char* text) { return Box{"Test Controller", text, QMessageBox::Ok}; };
  EXPECT_EQ(
      boxesShownBy([&] { controller.reset(TErgoController::createController("TESTCONTROLLER", "COM9")); }),
      std::vector<Box>{box("Check")});
  // Stops the test here on a null or wrong type, since all later steps use the pointer.
  ASSERT_NE(dynamic_cast<TTestController*>(controller.get()), nullptr);
  EXPECT_EQ(controller->kind, 0);

  struct Case {
    std::function<bool()> operation;
    std::vector<Box> boxes;
  };
  // Numbers are shown with six decimals, so 12.3456789 becomes 12.345679. Update is expected to
  // succeed without showing a box.
  const Case cases[] = {
      {[&] { return controller->Check(); }, {box("Check")}},
      {[&] { return controller->Start(); }, {box("Start")}},
      {[&] { return controller->SetParam("speed", 5); }, {box("SetParam speed = 5.000000")}},
      {[&] { return controller->SetParam("Workload", 12.3456789); }, {box("SetParam Workload = 12.345679")}},
      {[&] { return controller->Update(); }, {}},
      {[&] { return controller->Stop(); }, {box("Stop")}},
  };
  for (const Case& c : cases) {
    // Starts as false so that the check below passes only if the operation itself returned true.
    bool result = false;
    EXPECT_EQ(boxesShownBy([&] { result = c.operation(); }), c.boxes);
    EXPECT_TRUE(result);
  }
}

}  // namespace
