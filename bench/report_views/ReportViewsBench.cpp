// Report views drawn on an A4 page image at 300 dpi from 20 minutes of synthetic 13-lead
// ECG at 250 Hz: a full-disclosure page of 5 minutes of one lead (30 rows of 10 s, each
// decimated to the page width), taking the page's samples and drawing them; and the
// twelve-lead card of the resting ECG in two columns.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

#include "ReportUnits.h"
#include "SyntheticEcg.h"
#include "TBufferedSignal.h"
#include "TfrEcgView.h"
#include "TfrFullDisclosureView.h"

namespace {

constexpr int rate = 250;
constexpr int leads = 13;

// 20 minutes of 13 leads, 10-bit samples over -2.5..2.5 mV.
std::unique_ptr<TBufferedSignal<short>> recording() {
  const int n = 20 * 60 * rate;
  auto signal = std::make_unique<TBufferedSignal<short>>(4096, (n / 4096 + 1) * 4096, leads, rate);
  signal->setRange(-2.5, 2.5);
  signal->setResolution(10);
  SyntheticEcg::Options options;
  options.rrVariation = 0.05;
  options.wander = 0.1;
  const SyntheticEcg ecg(leads, options);
  std::vector<std::vector<short>> data(leads, std::vector<short>(n));
  std::vector<const short*> pointers;
  for (int c = 0; c < leads; ++c) {
    for (int i = 0; i < n; ++i)
      data[c][i] = static_cast<short>(std::lround(ecg.millivolts(c, i / 250.0) * 204.8));
    pointers.push_back(data[c].data());
  }
  signal->appendChannels(pointers.data(), n);
  return signal;
}

TSignal& sharedRecording() {
  static const auto signal = recording();
  return *signal;
}

// An A4 page at 300 dpi and the view placed on it with 10 mm margins.
struct Page {
  Page() : image(2480, 3508, QImage::Format_RGB32) { image.fill(Qt::white); }
  void place(TfrCustomGraphicView& view, double heightMm) {
    view.x = view.y = static_cast<int>(10 * report_units::unitsPerMm);
    view.dx = static_cast<int>(190 * report_units::unitsPerMm);
    view.dy = static_cast<int>(heightMm * report_units::unitsPerMm);
    view.ScaleX = view.ScaleY = report_units::pixelsPerUnit(300);
    view.IsPrinting = true;
  }
  QImage image;
};

void fullDisclosurePage(benchmark::State& state) {
  TSignal& signal = sharedRecording();
  Page page;
  TfrFullDisclosureView view;
  page.place(view, 270);
  view.setRowCount(30);
  view.setRowLength(10);
  view.setStartTime(300);
  for (auto _ : state) {
    view.setSignal(&signal, 1);
    QPainter painter(&page.image);
    view.Draw(painter);
  }
}
BENCHMARK(fullDisclosurePage)->Unit(benchmark::kMillisecond);

void twelveLeadCard(benchmark::State& state) {
  TSignal& signal = sharedRecording();
  Page page;
  TfrEcgView view;
  page.place(view, 150);
  view.setStripLength(190.0 / 50);
  view.setStripStart(300);
  std::vector<bool> flags(leads, true);
  flags[12] = false;
  for (auto _ : state) {
    view.setSignal(&signal, nullptr, flags);
    QPainter painter(&page.image);
    view.Draw(painter);
  }
}
BENCHMARK(twelveLeadCard)->Unit(benchmark::kMillisecond);

}  // namespace
