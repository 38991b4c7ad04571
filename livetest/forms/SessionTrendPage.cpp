/*
 * Shows the study's result trends as six charts side by side. Small adapters translate each trend
 * into the interface a chart reads, turning seconds into days; the page owns the adapters and
 * hands the charts plain pointers. setStudy must run before a lead is chosen or the page is
 * refreshed, since both use the study and the adapter list it fills. After that, refresh moves the
 * time axis along with the recording and redraws.
 */
#include "SessionTrendPage.h"

#include <QComboBox>
#include <QHBoxLayout>

#include <algorithm>

#include "IMinMaxTrendValues.h"
#include "ITrendValues.h"
#include "QtText.h"
#include "TErgoStudy.h"
#include "TMinMaxTrendGraphic.h"
#include "TTrend.h"
#include "TTrendGraphic.h"
#include "TextFormat.h"
#include "Translation.h"
#include "TrendSeries.h"

using i18n::_;

namespace {

constexpr double daySeconds = 86400.0;
// Chart times are in days, so five minutes is 300 / 86400, about 0.00347.
constexpr double fiveMinutes = 300.0 / daySeconds;

}  // namespace

// One trend of the study's results (or none) as a chart's points, times in days.
class SessionTrendPage::TrendValues : public ITrendValues {
 public:
  explicit TrendValues(const TTrend* trend) : trend(trend) {}
  // A missing trend counts as empty, which keeps a chart that goes by the count from reaching the
  // null pointer below.
  int getCount() override { return trend ? trend->getCount() : 0; }
  double getTime(int i) override { return trend->getTime(i) / daySeconds; }
  double getValue(int i) override { return trend->getValue(i); }

 private:
  const TTrend* trend;
};

// The systolic and diastolic trends, added in pairs by the engine, as value pairs.
class SessionTrendPage::PressureValues : public IMinMaxTrendValues {
 public:
  PressureValues(const TTrend* systolic, const TTrend* diastolic)
      : systolic(systolic), diastolic(diastolic) {}
  int getCount() override {
    // The shorter trend decides: with 5 systolic and 4 diastolic values, 4 pairs are shown.
    return systolic && diastolic ? std::min(systolic->getCount(), diastolic->getCount()) : 0;
  }
  // One time serves both values of a pair, which holds because pairs are added together.
  double getTime(int i) override { return systolic->getTime(i) / daySeconds; }
  double getLowValue(int i) override { return systolic->getValue(i); }
  double getHighValue(int i) override { return diastolic->getValue(i); }

 private:
  const TTrend* systolic;
  const TTrend* diastolic;
};

SessionTrendPage::SessionTrendPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Each chart gets the same stretch factor, so the six share the width equally, in the order they
  // are created.
  const auto chart = [this, layout](const char* name) {
    auto* graphic = new TTrendGraphic(this);
    graphic->setObjectName(name);
    layout->addWidget(graphic, 1);
    return graphic;
  };
  trendGraphicBPM = chart("trendGraphicBPM");
  trendGraphicSTLevel = chart("trendGraphicSTLevel");
  trendGraphicBP = new TMinMaxTrendGraphic(this);
  trendGraphicBP->setObjectName("trendGraphicBP");
  layout->addWidget(trendGraphicBP, 1);
  trendGraphicSTSlope = chart("trendGraphicSTSlope");
  trendGraphicMETS = chart("trendGraphicMETS");
  trendGraphicDP = chart("trendGraphicDP");
  for (TrendPanel* chart : charts())
    chart->OnDblClick = [this, chart](QWidget*) {
      // The callback is looked up at the moment of the click, so it may be set after construction
      // or left empty.
      if (OnMark) OnMark(chart->selectedTime());
    };
  // A child of the ST level chart and outside the layout, so it floats over the chart at a fixed
  // place.
  comboSTChannel = new QComboBox(trendGraphicSTLevel);
  comboSTChannel->setObjectName("comboSTChannel");
  comboSTChannel->move(4, 22);
}

// Defined here, where the adapter classes are complete, as the unique pointers need to delete
// them.
SessionTrendPage::~SessionTrendPage() = default;

// The constructor sets no titles, so they first appear with this call.
void SessionTrendPage::retranslateUi() {
  trendGraphicBPM->setTitle(qs(_("FC")));
  trendGraphicSTLevel->setTitle(qs(_("Nivel ST (mm)")));
  trendGraphicBP->setTitle(qs(_("PAS/PAD (mmHg)")));
  trendGraphicSTSlope->setTitle(qs(_("Pendiente ST (mm/seg)")));
  trendGraphicMETS->setTitle(qs(_("METS")));
  trendGraphicDP->setTitle(qs(_("Doble Producto")));
}

std::vector<TrendPanel*> SessionTrendPage::charts() const {
  return {trendGraphicBPM,     trendGraphicSTLevel, trendGraphicBP,
          trendGraphicSTSlope, trendGraphicMETS,    trendGraphicDP};
}

const TTrend* SessionTrendPage::trend(const std::string& name) const {
  // A result that is missing or of another class gives null, which the adapters treat as an empty
  // trend.
  return dynamic_cast<const TTrend*>(study->resultSet->getResult(name));
}

void SessionTrendPage::setStudy(TErgoStudy* studyArg) {
  study = studyArg;
  trendValues.clear();
  // The order fixes the indexes used below and in comboSTChannelChange: 1 is the ST level and 2
  // the ST slope.
  for (const char* name : {"BPM_TREND", "STLEVEL_TREND(0)", "STSLOPE_TREND(0)", "METS_TREND", "DP_TREND"})
    trendValues.push_back(std::make_unique<TrendValues>(trend(name)));
  pressureValues = std::make_unique<PressureValues>(trend("SYS_BP_TREND"), trend("DIA_BP_TREND"));
  struct Chart {
    TTrendGraphic* graphic;
    TrendValues* values;
    double minimum, maximum, grid;
  };
  for (const Chart& chart : {Chart{trendGraphicBPM, trendValues[0].get(), 0, 200, 10},
                             Chart{trendGraphicSTLevel, trendValues[1].get(), -5, 5, 1},
                             Chart{trendGraphicSTSlope, trendValues[2].get(), -100, 100, 10},
                             Chart{trendGraphicMETS, trendValues[3].get(), 0, 25, 5},
                             Chart{trendGraphicDP, trendValues[4].get(), 0, 30000, 500}}) {
    chart.graphic->setValues(chart.values);
    chart.graphic->setValueLimits(chart.minimum, chart.maximum);
    // The time grid is the same for all charts; the value grid suits each range, such as 0 to 200
    // in steps of 10 for the heart rate.
    chart.graphic->setScaleInterval(fiveMinutes, chart.grid);
  }
  trendGraphicBPM->setLongestJoin(heartRateLongestJoin);
  trendGraphicMETS->setStyle(TTrendGraphic::gsBar);
  trendGraphicDP->setNumberFormat("0");
  trendGraphicBP->setValues(pressureValues.get());
  trendGraphicBP->setValueLimits(0, 300);
  trendGraphicBP->setScaleInterval(fiveMinutes, 50);
}

void SessionTrendPage::setLeadNames(const char* const* names, int count) {
  comboSTChannel->clear();
  // The position in the list becomes the number in the trend's name, so the names must come in
  // lead order.
  for (int lead = 0; lead < count; ++lead) comboSTChannel->addItem(names[lead]);
  comboSTChannel->setCurrentIndex(0);
}

void SessionTrendPage::comboSTChannelChange() {
  const int lead = comboSTChannel->currentIndex();
  // An empty list has index -1, which names no trend.
  if (lead < 0) return;
  // The third entry, index 2, reads "STLEVEL_TREND(2)". The old adapter is destroyed by the
  // assignment, so the chart must be given the new one before it draws again.
  trendValues[1] = std::make_unique<TrendValues>(trend("STLEVEL_TREND(" + text::formatInt(lead) + ")"));
  trendValues[2] = std::make_unique<TrendValues>(trend("STSLOPE_TREND(" + text::formatInt(lead) + ")"));
  trendGraphicSTLevel->setValues(trendValues[1].get());
  trendGraphicSTSlope->setValues(trendValues[2].get());
}

void SessionTrendPage::refresh() {
  // The duration is in seconds and is converted to days to match the adapters' times.
  const double end = study->signal->getDuration() / daySeconds;
  for (TrendPanel* chart : charts()) {
    chart->setTimeLimits(0.0, end);
    chart->updateGraphic();
  }
}

void SessionTrendPage::updateMets() {
  trendGraphicMETS->updateGraphic();
}
