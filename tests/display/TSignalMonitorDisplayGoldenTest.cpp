// The sweep monitor over MIT-BIH record 119 compared pixel for pixel with a stored image.
// To regenerate the image on purpose, after a deliberate change of the drawing, run
//   ONDRELIX_REGENERATE_GOLDEN=1 build-dir/tests/display/test_display --gtest_filter='SweepMonitorGolden.*'
// look at tests/display/data/monitor-mitdb119.png and commit it. On a mismatch the test
// leaves the picture it drew in its working folder as monitor-mitdb119.drawn.png.
#include "WfdbCountSource.h"  // before the Qt headers, whose emit macro it would meet

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <vector>

#include "GoldenImage.h"
#include "StandardLeads.h"
#include "TBufferedSignal.h"
#include "TSignalMonitorDisplay.h"
#include "TestApplication.h"

namespace {

constexpr int leads = 13;

// The record's two leads on leads I and II of a live 13-lead ring, the others at 0, as
// the replay source hands them over: 10-bit counts over -2..2 mV at 250 Hz.
void record119(TBufferedSignal<short>& signal, int frames) {
  WfdbCountSource source(std::filesystem::path(ONDRELIX_ECG_DATA_DIR) / "mitdb" / "119",
                         WfdbCountSource::Centring::none);
  std::vector<short> counts(static_cast<size_t>(frames) * source.channelCount());
  ASSERT_EQ(source.read(counts.data(), frames), frames);
  std::vector<std::vector<short>> perLead(leads, std::vector<short>(frames, 0));
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < source.channelCount(); ++c) perLead[c][f] = counts[f * source.channelCount() + c];
  std::vector<const short*> channels;
  for (const auto& lead : perLead) channels.push_back(lead.data());
  signal.appendChannels(channels.data(), frames);
}

TEST(SweepMonitorGolden, Mitdb119AtTwentyFiveMillimetresPerSecond) {
  testApplication();
  TBufferedSignal<short> signal(1024, 20480, leads, 250);
  signal.setResolution(10);
  signal.setRange(-2.0, 2.0);
  nameStandardLeads(signal);
  record119(signal, 250 * 7 + 80);  // 7.32 s: the sweep at 2.32 s of the second page
  TSignalMonitorDisplay monitor;
  QFont font("Liberation Sans");
  font.setPixelSize(12);
  monitor.setFont(font);
  monitor.resize(960, 540);
  monitor.setViewTime(5);  // 25 mm/s and 10 mm/mV: widthUnit and heightUnit 1
  for (int c = 2; c < leads; ++c) monitor.setVisibleChannel(c, c == 12);
  monitor.setSignal(&signal);
  expectGolden(monitor.picture().convertToFormat(QImage::Format_RGB32), "tests/display/data",
               "monitor-mitdb119");
}

}  // namespace
