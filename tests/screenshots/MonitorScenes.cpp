// The sweep monitor of the live test window over the MIT-BIH 119 study, as it looks
// 365.3 s into the test, leads I and II (the record's two leads) at 10 mm/mV with the live
// window's 5 s view time: at 25 mm/s drawn sample to sample, at 12.5 mm/s (10 s pages)
// as one envelope stroke per column.
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <vector>

#include "Scene.h"
#include "StartupLabels.h"
#include "TBufferedSignal.h"
#include "TErgoStudy.h"
#include "TRawFileSignal.h"
#include "TSignalMonitorDisplay.h"
#include "TVclErgoDatabase.h"

namespace {

// A live ring like the test engine's, holding the stored study's first `seconds`.
std::unique_ptr<TBufferedSignal<short>> liveRing(const std::filesystem::path& data, double seconds) {
  useStartupLabels();  // the class file is read with them
  TVclErgoDatabase database(data, data / "DB.ini");
  TErgoStudy* study = database.openStudy(1);
  if (!study) return nullptr;
  TSignal& stored = *study->signal;
  const int leads = stored.getChannelCount();
  auto live = std::make_unique<TBufferedSignal<short>>(1024, 20480, leads, stored.getSampleRate());
  live->setResolution(stored.getResolution());
  live->setRange(stored.getMinimum(), stored.getMaximum());
  for (int c = 0; c < leads; ++c) live->getChannel(c)->setName(stored.getChannel(c)->getName());
  const int frames = std::min(stored.getSampleCount(), stored.timeToSample(seconds));
  constexpr int chunk = 1000;
  std::vector<std::vector<short>> samples(leads, std::vector<short>(chunk));
  std::vector<const short*> channels;
  for (const auto& lead : samples) channels.push_back(lead.data());
  for (int first = 0; first < frames; first += chunk) {
    const int n = std::min(chunk, frames - first);
    for (int c = 0; c < leads; ++c)
      for (int i = 0; i < n; ++i) samples[c][i] = static_cast<short>(stored.getSample(c, first + i));
    live->appendChannels(channels.data(), n);
  }
  database.closeStudy(study);
  return live;
}

QImage monitorScene(const SceneContext& context, QSize size, double widthUnit) {
  const auto signal = liveRing(context.mitdb119, 365.3);
  if (!signal) return {};
  TSignalMonitorDisplay monitor;
  monitor.resize(size);
  monitor.setViewTime(5);
  monitor.setWidthUnit(widthUnit);
  for (int c = 2; c < 16; ++c) monitor.setVisibleChannel(c, false);
  monitor.setSignal(signal.get());
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  monitor.render(painter, QRectF(QPointF(0, 0), size));
  return image;
}

const SceneRegistration sweep("monitor-sweep", [](const SceneContext& context) {
  return monitorScene(context, QSize(1400, 600), 1.0);
});

const SceneRegistration halfSpeed("monitor-12-5mm", [](const SceneContext& context) {
  return monitorScene(context, QSize(960, 480), 2.0);
});

}  // namespace
