/*
 * Hosts the views of one study in a window with nested splitters. Views are registered by name:
 * the ECG and data views have panels of their own, while the others share panelView above the ECG,
 * where showView reveals one at a time. Callbacks from the ECG view pass the selected beat to the
 * data view, and the report view asks about unsaved conclusions before it refreshes. Closing goes
 * through askToSaveConclusion and then closeStudy, which must delete the views and remove the
 * observer before the database closes the study.
 */
#include "TFormStudy.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "ErgoError.h"
#include "QtText.h"
#include "TErgoDatabase.h"
#include "TErgoStudy.h"
#include "TFrameAverageView.h"
#include "TFrameConclusionView.h"
#include "TFrameDataView.h"
#include "TFrameECGView.h"
#include "TFrameReportView.h"
#include "TLinearEcgDisplay.h"
#include "Translation.h"

using i18n::_;

namespace {

constexpr int designEcgHeight = 250;
constexpr int designDataWidth = 240;  // wide enough for the measures without cutting them

// The margin-free layout lets addView place a frame in the panel and have it fill the whole area.
QWidget* makePanel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  return panel;
}

}  // namespace

TFormStudy::TFormStudy(QWidget* owner) : QWidget(owner), study(nullptr) {
  throw ErgoError(_("no debe invocarse este constructor"));
}

TFormStudy::TFormStudy(QWidget* owner, TErgoStudy* study) : QWidget(owner), study(study) {
  if (!study) throw ErgoError(_("no debe invocarse este constructor"));
  setObjectName(QStringLiteral("FormStudy"));
  setWindowTitle(QStringLiteral("FormStudy"));
  resize(696, 480);

  // The outer splitter has the ECG splitter on the left and the data panel on the right; the inner
  // one has panelView above panelECG.
  splitterData = new QSplitter(Qt::Horizontal, this);
  splitterECG = new QSplitter(Qt::Vertical, splitterData);
  panelView = makePanel(splitterECG);
  panelECG = makePanel(splitterECG);
  panelData = makePanel(splitterData);
  // Extra width goes to the left side when the window grows, so the data panel keeps its width: at
  // first 696 px split into 456 and 240.
  splitterData->setStretchFactor(0, 1);
  splitterData->setSizes({width() - designDataWidth, designDataWidth});
  splitterECG->setChildrenCollapsible(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitterData);
  connect(splitterECG, &QSplitter::splitterMoved, this, [this] { splitterECGMoved(); });

  studyListener = std::make_unique<TErgoStudyEventListener>(this);
  // The study holds a plain pointer to the listener, so closeStudy removes it while the listener
  // still exists.
  study->addObserver(studyListener.get());

  auto* ecgView = new TFrameECGView(panelECG, study);
  addView("ecg", ecgView, panelECG, true);
  ecgView->OnBeatSelected = [this](TFrameECGView* sender) { ecgViewBeatSelected(sender); };
  ecgView->OnEventAdded = [this](TFrameECGView*) { ecgViewEventAdded(); };
  addView("data", new TFrameDataView(panelData, study), panelData, true);
  addView("averages", new TFrameAverageView(panelView, study), panelView, false);
  addView("conclusion", new TFrameConclusionView(panelView, study), panelView, false);
  // Created before the report view, which receives the pointer; it reads the start time from the
  // ECG display at the moment it is asked.
  stripStart = std::make_unique<EcgViewStripStart>(ecgView);
  auto* reportView = new TFrameReportView(panelView, study, stripStart.get());
  // Only a cancelled question yields false; declining to save still lets the refresh go on.
  reportView->beforeRefresh = [this] { return askToSaveConclusion() != ConclusionAnswer::cancelled; };
  addView("report", reportView, panelView, false);

  // Split, the ECG view keeps the height its stage panel needs in the window's language.
  panelECG->setMinimumHeight(std::max(designEcgHeight, panelECG->minimumSizeHint().height()));
  ecgPanelHeight = panelECG->minimumHeight();
  panelView->hide();
  fillWithEcg();
}

// Covers a window destroyed without a close event; after a normal close the call returns at once.
TFormStudy::~TFormStudy() {
  closeStudy();
}

void TFormStudy::addView(const std::string& name, TFrameStudyView* view, QWidget* panel, bool visible) {
  views[name] = view;
  panel->layout()->addWidget(view);
  view->setVisible(visible);
}

// Gives null for an unknown name, and for every name once closeStudy has emptied the map, so
// callers test the result.
TFrameStudyView* TFormStudy::view(const std::string& name) const {
  const auto found = views.find(name);
  return found == views.end() ? nullptr : found->second;
}

void TFormStudy::showView(const std::string& name) {
  // The report takes the window for itself, so the ECG and data panels are hidden first. Its
  // settings are reloaded before the refresh so that the refresh can use them.
  if (name == "report") {
    hideView("ecg");
    hideView("data");
    if (TFrameStudyView* report = view("report")) {
      report->setVisible(true);
      report->reloadSettings();
      report->refreshView();
    }
  } else if (name == "ecg") {
    panelECG->setVisible(true);
    return;
  } else if (name == "data") {
    panelData->setVisible(true);
    return;
  }
  panelView->setVisible(true);
  for (const auto& [viewName, frame] : views) {
    // The ECG and data frames live in their own panels and keep their visibility whichever shared
    // view is chosen.
    if (viewName == "ecg" || viewName == "data") continue;
    frame->setVisible(viewName == name);
    if (viewName == name) frame->setFocus();
  }
  dockEcgAtBottom();
}

void TFormStudy::hideView(const std::string& name) {
  if (name == "ecg") {
    panelECG->setVisible(false);
  } else if (name == "data") {
    panelData->setVisible(false);
  } else if (name == "report") {
    // Brings back the ECG panel that showView hid for the report; for the other shared views below
    // it was never hidden.
    panelView->setVisible(false);
    panelECG->setVisible(true);
    fillWithEcg();
  } else if (views.count(name)) {
    panelView->setVisible(false);
    fillWithEcg();
  }
}

bool TFormStudy::isViewVisible(const std::string& name) const {
  // isHidden reports an explicit hide, so the answer is right even before the window itself is on
  // screen, when isVisible would be false.
  if (name == "ecg") return !panelECG->isHidden();
  if (name == "data") return !panelData->isHidden();
  const TFrameStudyView* frame = view(name);
  return frame && !panelView->isHidden() && !frame->isHidden();
}

void TFormStudy::reportCommand(const std::string& command) {
  auto* report = dynamic_cast<TFrameReportView*>(view("report"));
  if (!report) return;
  if (command == "saveReport")
    report->saveAsPdf();
  else if (command == "printReport")
    report->print();
}

double TFormStudy::EcgViewStripStart::getStripStartTime() const {
  return view->display()->getStartTime();
}

void TFormStudy::ecgViewBeatSelected(TFrameECGView* sender) {
  // The view is looked up on each call instead of being kept, so no pointer outlives the views.
  if (auto* data = dynamic_cast<TFrameDataView*>(view("data"))) data->setBeatIndex(sender->getSelectedBeat());
}

void TFormStudy::ecgViewEventAdded() {
  if (TFrameStudyView* events = view("events")) events->refreshView();
}

void TFormStudy::refreshBeatViews() {
  for (const char* name : {"ecg", "data"})
    if (TFrameStudyView* frame = view(name)) frame->refreshView();
}

void TFormStudy::splitterECGMoved() {
  // Remembers the height the user dragged to, for dockEcgAtBottom. Qt's setSizes emits no
  // splitterMoved, so fillWithEcg does not overwrite it.
  ecgPanelHeight = panelECG->height();
}

void TFormStudy::dockEcgAtBottom() {
  const int total = splitterECG->height();
  // A splitter 480 px high with an ECG height of 250 gives 230 to the upper panel; the max keeps
  // that share from going negative in a low window.
  splitterECG->setSizes({std::max(0, total - ecgPanelHeight), ecgPanelHeight});
}

void TFormStudy::fillWithEcg() {
  splitterECG->setSizes({0, splitterECG->height()});
}

// The callers stop only on cancelled; unchanged also stands for a "No", after which the edited
// text is simply not saved.
TFormStudy::ConclusionAnswer TFormStudy::askToSaveConclusion() {
  auto* conclusion = dynamic_cast<TFrameConclusionView*>(view("conclusion"));
  if (!conclusion || !conclusion->isModified()) return ConclusionAnswer::unchanged;
  QMessageBox box(QMessageBox::Question, windowTitle(),
                  qs(_("Las conclusiones del estudio fueron modificadas. ¿Desea guardarlas?")),
                  QMessageBox::NoButton, this);
  QPushButton* yes = box.addButton(qs(_("Sí")), QMessageBox::YesRole);
  QPushButton* no = box.addButton(qs(_("No")), QMessageBox::NoRole);
  box.addButton(qs(_("Cancelar")), QMessageBox::RejectRole);
  box.setDefaultButton(yes);
  box.exec();
  if (box.clickedButton() == no) return ConclusionAnswer::unchanged;
  // Dismissing the box without pressing a button counts as a cancel too.
  if (box.clickedButton() != yes) return ConclusionAnswer::cancelled;
  // A save that fails keeps the text in the editor, to be saved again.
  try {
    conclusion->save();
  } catch (const std::exception& error) {
    QMessageBox::warning(this, windowTitle(),
                         qs(_("Error al guardar las conclusiones: ")) + QString::fromUtf8(error.what()));
  }
  // After a failed save the text is still modified, so the answer is cancelled and the window
  // stays open with it.
  return conclusion->isModified() ? ConclusionAnswer::cancelled : ConclusionAnswer::saved;
}

void TFormStudy::closeEvent(QCloseEvent* event) {
  if (askToSaveConclusion() == ConclusionAnswer::cancelled) {
    event->ignore();
    return;
  }
  closeStudy();
  event->accept();
}

void TFormStudy::closeStudy() {
  // Both closeEvent and the destructor come here; the flag makes the second call do nothing, since
  // the study is gone by then.
  if (studyClosed) return;
  studyClosed = true;
  // The views go first: they hold the study, which closing deletes.
  for (const auto& [name, frame] : views) delete frame;
  views.clear();
  study->removeObserver(studyListener.get());
  if (!ergoDatabase) return;
  // The exception must end here because this also runs from the destructor, where one that escaped
  // would terminate the program. After the warning the window still closes.
  try {
    ergoDatabase->closeStudy(study);
  } catch (const std::exception& error) {
    QMessageBox::warning(this, windowTitle(),
                         qs(_("Los cambios de las clases de los latidos no se pudieron guardar: ")) +
                             QString::fromUtf8(error.what()));
  }
}
