// The study window's ECG, beat data and averaged-beat views over the stored studies of
// MIT-BIH record 119 (bigeminy) and of the demonstration recording, in Spanish and English.
#include <QAbstractButton>
#include <QComboBox>
#include <QTableWidget>

#include <stdexcept>

#include "Scene.h"
#include "SceneSupport.h"
#include "StartupLabels.h"
#include "TErgoStudy.h"
#include "TFrameAverageView.h"
#include "TFrameDataView.h"
#include "TFrameECGView.h"
#include "TLinearEcgDisplay.h"
#include "TValue.h"
#include "TVclErgoDatabase.h"

namespace {

// Study 1 of a data folder, open for the scene's lifetime with its database as `ergoDatabase`.
// The recordings' patients have no training zones: those of a 55-year-old are shown.
class SceneStudy {
 public:
  explicit SceneStudy(const std::filesystem::path& folder)
      : labels((useStartupLabels(), true)),
        database(folder, folder / "DB.ini"),
        study(database.openStudy(1)) {
    if (!study) throw std::runtime_error("no study 1 in " + folder.string());
    ergoDatabase = &database;
    static_cast<TValue*>(study->resultSet->getResult("PREDICTED_MAX_BPM"))->value = 165;
    static_cast<TValue*>(study->resultSet->getResult("PREDICTED_SUBMAX_BPM"))->value = 140;
  }
  ~SceneStudy() {
    database.closeStudy(study);
    ergoDatabase = nullptr;
  }
  SceneStudy(const SceneStudy&) = delete;
  SceneStudy& operator=(const SceneStudy&) = delete;

  TErgoStudy* get() const { return study; }
  TErgoStudy* operator->() const { return study; }

  // The first beat `into` seconds after the start of stage k.
  int beatInStage(int k, double into) const {
    TBeat beat;
    study->beatList->findFirstBeatAfter(study->protocol->getStageStartTime(k) + into, beat);
    return beat.id;
  }

 private:
  bool labels;
  TVclErgoDatabase database;
  TErgoStudy* study;
};

template <class View>
std::unique_ptr<View> shown(SceneStudy& study, QSize size) {
  auto view = std::make_unique<View>(nullptr, study.get());
  view->setAttribute(Qt::WA_DontShowOnScreen);
  view->resize(size);
  view->show();
  return view;
}

// The strip two seconds before a beat of the stage, that beat selected.
QImage ecgScene(const std::filesystem::path& folder, const char* language, int stage, int leadGroup,
                bool leadPanel) {
  const SceneLanguage sceneLanguage(language);
  SceneStudy study(folder);
  auto view = shown<TFrameECGView>(study, QSize(1500, 760));
  if (leadGroup) {
    auto* groups = view->findChild<QComboBox*>("cbChannels");
    groups->setCurrentIndex(leadGroup);
    emit groups->activated(leadGroup);
  }
  const int beat = study.beatInStage(stage, 75);
  TBeat selected;
  study->beatList->getBeat(beat, selected);
  view->display()->setStartTime(selected.time - 2);
  view->display()->setSelectedBeatId(beat);
  if (leadPanel) view->findChild<QAbstractButton*>("btChannels")->click();
  return grab(*view);
}

const SceneRegistration ecgEs("study-ecg-view", [](const SceneContext& context) {
  return ecgScene(context.mitdb119, "es", 2, 0, false);
});

const SceneRegistration ecgEn("study-ecg-view-en", [](const SceneContext& context) {
  return ecgScene(context.demo, "en", 3, 6, true);
});

// Every lead named, over the colour group a new data folder gets.
const SceneRegistration ecgAll("study-ecg-view-12-leads", [](const SceneContext& context) {
  return ecgScene(context.demo, "es", 3, 6, false);
});

// The beat data of a ventricular beat of the bigeminy.
const SceneRegistration dataEs("beat-data-view", [](const SceneContext& context) {
  const SceneLanguage sceneLanguage("es");
  SceneStudy study(context.mitdb119);
  auto view = shown<TFrameDataView>(study, QSize(260, 720));
  TBeat beat;
  for (int i = study.beatInStage(2, 0); study->beatList->getBeat(i, beat); ++i) {
    const TBeatClass* beatClass = study->classification->getClass(beat.classId);
    if (beat.valid && beatClass && beatClass->getType() == 1) break;
  }
  view->setBeatIndex(beat.id);
  return grab(*view);
});

// The grid of leads by stages with lead V5 at the third exercise stage enlarged.
QImage averagesScene(const std::filesystem::path& folder, const char* language, int row, int column) {
  const SceneLanguage sceneLanguage(language);
  SceneStudy study(folder);
  auto view = shown<TFrameAverageView>(study, QSize(1500, 800));
  view->grid()->setCurrentCell(row, column);
  return grab(*view);
}

const SceneRegistration averagesEs("study-averages-view", [](const SceneContext& context) {
  return averagesScene(context.demo, "es", 10, 3);
});

const SceneRegistration averagesEn("study-averages-view-en", [](const SceneContext& context) {
  return averagesScene(context.mitdb119, "en", 0, 2);
});

}  // namespace
