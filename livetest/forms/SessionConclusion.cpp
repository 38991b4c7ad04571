/*
 * Builds the conclusion editor inside a tab and adapts it by looking up its inner widgets by
 * object name. A lookup that finds nothing skips its own adjustment.
 */
#include "SessionConclusion.h"

#include <QAction>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

#include "TFrameConclusionView.h"

namespace {

constexpr int predefinedTextWidth = 400;

}  // namespace

TFrameConclusionView* placeConclusionView(QWidget* tab, TErgoStudy* study) {
  auto* frame = new TFrameConclusionView(tab, study);
  // A tab that already has a layout keeps it, since Qt allows a widget just one.
  auto* layout = tab->layout() ? tab->layout() : new QVBoxLayout(tab);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
  frame->setVisible(true);
  if (auto* save = frame->findChild<QAction*>("ActionSave")) save->setVisible(false);
  for (const char* name : {"btSave", "separatorSave"})
    if (auto* widget = frame->findChild<QWidget*>(name)) widget->setVisible(false);
  auto* splitter = frame->findChild<QSplitter*>("Splitter1");
  auto* panel = frame->findChild<QWidget*>("panelPredefinedText");
  if (splitter && panel) {
    splitter->setOrientation(Qt::Horizontal);
    splitter->addWidget(panel);  // the last place is the right
    // A tab 1000 wide gives 600 and 400; one 500 wide asks for 400 and 400, which the splitter
    // then scales to fit.
    splitter->setSizes(
        {std::max(tab->width() - predefinedTextWidth, predefinedTextWidth), predefinedTextWidth});
    // Extra width goes to the editor alone.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
  }
  return frame;
}
