// The trend chart and the beat-class grid at 1920 x 1080: a heart-rate trend of 3,000
// points as a line and as bars, and a grid of 400 classes of 13 leads at the default
// cell size (38 columns by 10 rows of cells visible), redrawn with its templates kept,
// drawn for a new classification and drawn anew after a zoom.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ChartTestSupport.h"
#include "ClockTime.h"
#include "StartupLabels.h"
#include "TBeatClassDisplay.h"
#include "TTrendGraphic.h"

namespace {

VectorTrend heartRateTrend(int points) {
  VectorTrend trend;
  for (int i = 0; i < points; ++i) {
    trend.times.push_back(daysFromSeconds(i));
    trend.values.push_back(70 + 60.0 * i / points + 4 * std::sin(i * 0.07) + (i * 7919 % 13) * 0.3);
  }
  return trend;
}

void BM_TrendChart(benchmark::State& state) {
  VectorTrend trend = heartRateTrend(3000);
  TTrendGraphic chart;
  chart.resize(1920, 1080);
  chart.setValues(&trend);
  chart.setStyle(static_cast<TTrendGraphic::TGraphStyle>(state.range(0)));
  chart.setTimeLimits(chart.startTime(), chart.endTime());
  chart.setValueLimits(50, 150);
  chart.setSelectedTime(daysFromSeconds(1500));
  for (auto _ : state) {
    chart.updateGraphic();
    benchmark::DoNotOptimize(chart.bitmap().constBits());
  }
}
BENCHMARK(BM_TrendChart)
    ->Arg(TTrendGraphic::gsLine)
    ->Arg(TTrendGraphic::gsBar)
    ->Unit(benchmark::kMillisecond);

double wave(size_t j, double centre, double width, double height) {
  const double x = (double(j) - centre) / width;
  return height * std::exp(-x * x);
}

// P, QRS and T waves at 250 Hz (the window starts 0.1 s before the R wave), their sizes
// varying with the lead and the class.
void beatShape(size_t index, const TBeatClass&, int lead, std::vector<double>& shape) {
  const int i = static_cast<int>(index);
  const double r = (lead % 4 - 1.5) * (1 + i % 7 * 0.1), t = 0.3 * (lead % 3 - 0.5);
  for (size_t j = 0; j < shape.size(); ++j)
    shape[j] = wave(j, 5, 3, 0.15) + wave(j, 25, 2 + i % 3, r) + wave(j, 28, 2, -0.3 * r) + wave(j, 80, 9, t);
}

// 400 classes of 13 leads, from 400 members down to 1.
class FourHundredClasses : public MemoryClassification {
 public:
  FourHundredClasses() : MemoryClassification(specs(), 13, beatShape) {}

 private:
  static std::vector<ClassSpec> specs() {
    std::vector<ClassSpec> classes;
    for (int i = 0; i < 400; ++i) classes.push_back({400 - i, i % 5, ""});
    return classes;
  }
};

void BM_ClassGrid(benchmark::State& state) {
  FourHundredClasses classes;
  TBeatClassDisplay grid;
  grid.resize(1920, 1080);
  grid.setBeatClassification(classes.get());
  grid.setColorCode(basicTexts[1], 0x0000FF);
  for (auto _ : state) {
    grid.updateGraphic();
    benchmark::DoNotOptimize(grid.bitmap().constBits());
  }
}
BENCHMARK(BM_ClassGrid)->Unit(benchmark::kMillisecond);

// The first drawing of a classification: no template kept from before.
void BM_ClassGridFirstDrawing(benchmark::State& state) {
  FourHundredClasses classes;
  TBeatClassDisplay grid;
  grid.resize(1920, 1080);
  for (auto _ : state) {
    state.PauseTiming();
    grid.setBeatClassification(nullptr);
    state.ResumeTiming();
    grid.setBeatClassification(classes.get());
    benchmark::DoNotOptimize(grid.bitmap().constBits());
  }
}
BENCHMARK(BM_ClassGridFirstDrawing)->Unit(benchmark::kMillisecond);

// Keypad zoom between cell sizes 50 and 60: every template of the 380 or 279 cells in view
// is drawn anew.
void BM_ClassGridZoom(benchmark::State& state) {
  FourHundredClasses classes;
  TBeatClassDisplay grid;
  grid.resize(1920, 1080);
  grid.setBeatClassification(classes.get());
  int size = 50;
  for (auto _ : state) {
    size = size == 50 ? 60 : 50;
    grid.setCellSize(size);
    benchmark::DoNotOptimize(grid.bitmap().constBits());
  }
}
BENCHMARK(BM_ClassGridZoom)->Unit(benchmark::kMillisecond);

}  // namespace
