// The conclusion tab of the live test window.
#include <gtest/gtest.h>

#include <QAction>
#include <QTextEdit>
#include <QToolButton>

#include "FormChild.h"
#include "IniSettings.h"
#include "SessionConclusion.h"
#include "TErgoStudy.h"
#include "TFrameConclusionView.h"
#include "TempDir.h"
#include "TestApplication.h"

namespace {

// The editor fills the tab with the study's conclusion, the predefined texts 400 pixels
// wide on its right, and no save button.
TEST(SessionConclusionTest, FillsTheTab) {
  testApplication();
  TempDir temp;
  IniSettings::setRoot(temp / "settings");
  TErgoStudy study;
  study.properties["conclusion"] = "Prueba negativa";
  QWidget tab;
  tab.resize(1200, 500);
  TFrameConclusionView* frame = placeConclusionView(&tab, &study);
  tab.show();
  QApplication::processEvents();
  EXPECT_EQ(frame->geometry(), tab.rect());
  EXPECT_NE(child<QTextEdit>(*frame, "richEditText")->toPlainText().indexOf("Prueba negativa"), -1);
  EXPECT_FALSE(child<QToolButton>(*frame, "btSave")->isVisible());
  EXPECT_FALSE(child<QWidget>(*frame, "separatorSave")->isVisible());
  EXPECT_TRUE(child<QToolButton>(*frame, "btUndo")->isVisible());
  const QWidget* panel = child<QWidget>(*frame, "panelPredefinedText");
  const QWidget* text = child<QWidget>(*frame, "richEditText");
  EXPECT_NEAR(panel->width(), 400, 8);
  EXPECT_GT(panel->x(), text->x());
  IniSettings::setRoot({});
}

}  // namespace
