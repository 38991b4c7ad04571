// The view base: a view needs a study, and the base operations change nothing.
#include <gtest/gtest.h>

#include <QTextEdit>

#include <functional>
#include <string>

#include "ErgoError.h"
#include "IniSettings.h"
#include "TErgoStudy.h"
#include "TFrameConclusionView.h"
#include "TempDir.h"
#include "TestApplication.h"

namespace {

// Both tests work on real widgets, so each calls testApplication() before creating one. Refusals
// are compared as text: failureOf runs a construction and returns the message of the ErgoError it
// throws, or "no failure" when it completes, while an exception of another type goes on to the
// test framework.
std::string failureOf(const std::function<void()>& construct) {
  try {
    construct();
  } catch (const ErgoError& error) {
    return error.what();
  }
  return "no failure";
}

TEST(StudyViewTest, AViewWithoutAStudyIsRefused) {
  testApplication();
  QWidget owner;
  EXPECT_EQ(failureOf([&] { TFrameStudyView view(&owner); }), "no debe invocarse este constructor");
  EXPECT_EQ(failureOf([&] { TFrameStudyView view(&owner, nullptr); }), "no debe invocarse este constructor");
  EXPECT_EQ(failureOf([&] { TFrameConclusionView view(&owner, nullptr); }),
            "no debe invocarse este constructor");
  // A constructor that throws must not leave a partly built child behind in the owner.
  EXPECT_TRUE(owner.children().isEmpty());
}

TEST(StudyViewTest, BaseOperationsLeaveTheViewAsItWas) {
  testApplication();
  TempDir settings;
  IniSettings::setRoot(settings.path());
  TErgoStudy study;
  study.properties["conclusion"] = "Prueba negativa";
  TFrameConclusionView view(nullptr, &study);
  auto* edit = view.findChild<QTextEdit*>("richEditText");
  edit->textCursor().insertText(" Sin arritmias.");
  TFrameStudyView& base = view;
  base.refreshView();
  base.reloadSettings();
  EXPECT_EQ(edit->toPlainText().toStdString(), "Prueba negativa Sin arritmias.");
  EXPECT_TRUE(view.isModified());
  EXPECT_EQ(base.getStudy(), &study);
  // The typed text is only in the editor; the study keeps its old conclusion, so neither base call
  // stored the edit.
  EXPECT_EQ(study.properties["conclusion"], "Prueba negativa");
  IniSettings::setRoot({});
}

}  // namespace
