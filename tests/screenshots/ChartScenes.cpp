// The trend charts over stored studies, with times elapsed from the recording start: the
// first 20 minutes of the MIT-BIH 119 heart rate (bigeminy) as a line; METS as bars and
// systolic and diastolic pressure on the minimum/maximum chart from the demonstration
// recording (Bruce, 20 minutes); and the beat-class grid of the 119 study, its two
// recorded leads shown, classes coloured by basic type.
#include <stdexcept>

#include "ClockTime.h"
#include "Scene.h"
#include "StartupLabels.h"
#include "TBeatClassDisplay.h"
#include "TErgoResultSet.h"
#include "TErgoStudy.h"
#include "TMinMaxTrendGraphic.h"
#include "TRawFileBeatClassification.h"
#include "TTrend.h"
#include "TTrendGraphic.h"
#include "TVclErgoDatabase.h"

namespace {

// Study 1 of a data folder, open for the scene's lifetime.
class StoredStudy {
 public:
  // The comma expression runs useStartupLabels() for its effect and stores true, which puts the
  // call ahead of opening the database and the study.
  explicit StoredStudy(const std::filesystem::path& folder)
      : labels((useStartupLabels(), true)),
        database(folder, folder / "DB.ini"),
        study(database.openStudy(1)) {
    // Throwing here skips the destructor, so closeStudy is never called with a null study; the
    // database member is still destroyed.
    if (!study) throw std::runtime_error("no study 1 in " + folder.string());
  }
  ~StoredStudy() { database.closeStudy(study); }
  TErgoStudy* operator->() const { return study; }

  // The cast gives null both for a null result and for one that is not a TTrend, so either ends in
  // the same error. The reference is into the open study and must not outlive this object.
  TTrend& trend(const std::string& name) const {
    auto* result = dynamic_cast<TTrend*>(study->resultSet->getResult(name));
    if (!result) throw std::runtime_error("no trend " + name);
    return *result;
  }

 private:
  // Members are initialized in declaration order, so labels has to stay above database, and
  // database above study.
  bool labels;
  TVclErgoDatabase database;
  TErgoStudy* study;
};

// A trend in seconds as the chart's day values from the start of the test.
struct TrendDays : ITrendValues {
  // Keeps a reference only, so the study that owns the trend must stay open while the chart reads
  // through this adapter.
  explicit TrendDays(TTrend& trend) : trend(trend) {}
  int getCount() override { return trend.getCount(); }
  double getTime(int i) override { return daysFromSeconds(trend.getTime(i)); }
  double getValue(int i) override { return trend.getValue(i); }
  TTrend& trend;
};

struct PressureDays : IMinMaxTrendValues {
  PressureDays(TTrend& systolic, TTrend& diastolic) : systolic(systolic), diastolic(diastolic) {}
  // Readings are paired by index, so the shorter trend sets the count: 5 systolic and 4 diastolic
  // values give 4 points, and no index runs past either trend.
  int getCount() override { return std::min(systolic.getCount(), diastolic.getCount()); }
  // The systolic time stands for the pair; the diastolic times are not read.
  double getTime(int i) override { return daysFromSeconds(systolic.getTime(i)); }
  double getLowValue(int i) override { return systolic.getValue(i); }
  double getHighValue(int i) override { return diastolic.getValue(i); }
  TTrend& systolic;
  TTrend& diastolic;
};

// A template lets both chart types share this setup through the calls they have in common.
template <typename Chart>
void place(Chart& chart, QSize size, const QString& title) {
  // Has to be set before show(), so that the widget is laid out as shown without a window
  // appearing.
  chart.setAttribute(Qt::WA_DontShowOnScreen);
  chart.resize(size);
  chart.show();
  chart.setTitle(title);
  // The axis covers 1200 seconds, which is 1200 / 86400 or about 0.0139 of a day.
  chart.setTimeLimits(0, daysFromSeconds(20 * 60));
}

QImage trendScene(const std::filesystem::path& folder, const char* result, const QString& title,
                  TTrendGraphic::TGraphStyle style, double minimum, double maximum, QColor color,
                  double select) {
  StoredStudy study(folder);
  // Declared before the chart, which is given its address, so the values outlive the chart.
  TrendDays values(study.trend(result));
  TTrendGraphic chart;
  place(chart, {640, 300}, title);
  chart.setValues(&values);
  chart.setStyle(style);
  chart.setColor(color);
  chart.setValueLimits(minimum, maximum);
  // The caller gives seconds: 600 falls halfway along the 1200 second axis.
  chart.setSelectedTime(daysFromSeconds(select));
  chart.updateGraphic();
  return chart.grab().toImage();
}

const SceneRegistration heartRate("trend-heart-rate", [](const SceneContext& context) {
  return trendScene(context.mitdb119, "BPM_TREND", "FC", TTrendGraphic::gsLine, 40, 200, QColor(0xC0, 0, 0),
                    600);
});

const SceneRegistration mets("trend-mets-bars", [](const SceneContext& context) {
  return trendScene(context.demo, "METS_TREND", "METS", TTrendGraphic::gsBar, -2, 16, QColor(0, 0x60, 0xC0),
                    700);
});

const SceneRegistration pressure("trend-blood-pressure", [](const SceneContext& context) {
  StoredStudy study(context.demo);
  PressureDays values(study.trend("SYS_BP_TREND"), study.trend("DIA_BP_TREND"));
  TMinMaxTrendGraphic chart;
  place(chart, {640, 300}, "PAS/PAD (mmHg)");
  chart.setValues(&values);
  chart.setColor(QColor(0, 0x80, 0));
  chart.setNumberFormat("0");
  chart.setScaleInterval(daysFromSeconds(10), 50);
  chart.normalize();
  chart.setSelectedTime(daysFromSeconds(650));
  chart.updateGraphic();
  return chart.grab().toImage();
});

const SceneRegistration classGrid("class-grid-119", [](const SceneContext& context) {
  StoredStudy study(context.mitdb119);
  TBeatClassDisplay grid;
  grid.setAttribute(Qt::WA_DontShowOnScreen);
  grid.resize(720, 420);
  grid.show();
  grid.setCellSize(60);
  // Channels count from zero, so starting at 2 leaves the first two shown.
  for (int lead = 2; lead < TBeatClassDisplay::maxChannels; ++lead) grid.setVisibleChannel(lead, false);
  // Indexed by basic type without a bounds check, so it needs at least basicTypeCount entries.
  const long typeColors[] = {0x000000, 0x0000FF, 0x008000, 0xC00000, 0x800080};
  for (int type = 0; type < TBeatClassification::basicTypeCount; ++type)
    grid.setColorCode(*TBeatClassification::getBasicTypeLabel(type), typeColors[type]);
  grid.setBeatClassification(study->classification);
  // Read after the classification is set, since the ids come from the grid. With ids 4 and 7 it
  // selects 7; with one id or none it passes -1 instead of indexing past the end.
  grid.setSelectedClassId(grid.classIds().size() > 1 ? grid.classIds()[1] : -1);
  return grid.grab().toImage();
});

}  // namespace
