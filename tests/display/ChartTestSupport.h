#pragma once
// Shared pieces of the chart and class-grid tests: trend data sources over vectors, an
// ink count, and an in-memory classification with classes of chosen sizes.
#include <QImage>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IMinMaxTrendValues.h"
#include "ITrendValues.h"
#include "StartupLabels.h"
#include "TBufferedBeatList.h"
#include "TBufferedSignal.h"
#include "TRawFileBeatClassification.h"
#include "TempDir.h"
#include "TestApplication.h"

struct VectorTrend : ITrendValues {
  std::vector<double> times, values;
  int getCount() override { return static_cast<int>(times.size()); }
  double getTime(int i) override { return times[i]; }
  double getValue(int i) override { return values[i]; }
};

struct VectorMinMaxTrend : IMinMaxTrendValues {
  std::vector<double> times, lows, highs;
  int getCount() override { return static_cast<int>(times.size()); }
  double getTime(int i) override { return times[i]; }
  double getLowValue(int i) override { return lows[i]; }
  double getHighValue(int i) override { return highs[i]; }
};

// Pixels of the image that are not white inside the rectangle.
inline int inkIn(const QImage& image, const QRect& area) {
  int ink = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++ink;
  return ink;
}

// A classification of a 13-lead, 250 Hz signal whose classes have the given member counts
// and labels; by default lead k of a class holds a sine of k + 1 periods scaled by the class.
class MemoryClassification {
 public:
  struct ClassSpec {
    int members;
    int type = 0;
    std::string subtype = {};
  };

  // Fills the template of one lead of the class made for classes[index].
  using Shape = std::function<void(size_t index, const TBeatClass&, int lead, std::vector<double>& shape)>;

  static void sineShape(size_t, const TBeatClass& c, int lead, std::vector<double>& shape) {
    for (size_t j = 0; j < shape.size(); ++j)
      shape[j] = std::sin((lead + 1) * 6.283185307 * j / shape.size()) * (1 + c.getId() % 3);
  }

  explicit MemoryClassification(const std::vector<ClassSpec>& classes, int channels = 13,
                                const Shape& fill = sineShape)
      : signal(250, 2500, channels, 250), beats(&signal, 16) {
    useStartupLabels();
    store = std::make_unique<TRawFileBeatClassification>(&signal, &beats, (dir / "test.class").string(),
                                                         FileMode::create);
    for (size_t index = 0; index < classes.size(); ++index) {
      TBeatClass* c = store->createNewClass();
      c->setMembers(std::vector<int>(classes[index].members, 0));
      c->setLabel(classes[index].type, classes[index].subtype);
      std::vector<double> shape(c->getTemplateLength());
      for (int lead = 0; lead < channels; ++lead) {
        fill(index, *c, lead, shape);
        c->setTemplate(lead, shape.data());
      }
    }
  }
  TBeatClassification* get() { return store.get(); }

 private:
  TempDir dir;
  TBufferedSignal<short> signal;
  TBufferedBeatList beats;
  std::unique_ptr<TRawFileBeatClassification> store;
};
