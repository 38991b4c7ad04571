// The ECG strip over the stored study of MIT-BIH record 119 (bigeminy; its two leads
// are the first two of the study): ECG paper at 25 mm/s and 10 mm/mV with 1 mm dots and
// the caliper, the detail at 50 mm/s with dotted 1 mm lines, RR texts, wave points and a
// selected beat, and all 13 leads at full-screen size.
#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>

#include <algorithm>
#include <stdexcept>

#include "Scene.h"
#include "SceneSupport.h"
#include "StartupLabels.h"
#include "TBeatClassification.h"
#include "TErgoStudy.h"
#include "TLinearEcgDisplay.h"
#include "TRawFileBeatClassification.h"
#include "TRawFileBeatList.h"
#include "TRawFileSignal.h"
#include "TVclErgoDatabase.h"

namespace {

// The recording start "yyyymmddhhnnss" as a day value.
double recordingStart(const std::string& stamp) {
  const QDateTime start = QDateTime::fromString(QString::fromStdString(stamp), "yyyyMMddHHmmss");
  if (!start.isValid()) return 0.0;
  return QDate(1899, 12, 30).daysTo(start.date()) + start.time().msecsSinceStartOfDay() / 86400000.0;
}

// Whether beat i is a valid beat of the basic type `type`.
bool isOfType(OpenedStudy& study, int i, int type) {
  TBeat beat;
  if (!study->beatList->getBeat(i, beat) || !beat.valid) return false;
  const TBeatClass* beatClass = study->classification->getClass(beat.classId);
  return beatClass && study->classification->findBasicType(beatClass->getLabel()) == type;
}

// A strip of `leads` on the study with the beat colours the ECG view sets per basic type.
std::unique_ptr<TLinearEcgDisplay> strip(OpenedStudy& study, QSize size, const std::vector<int>& leads) {
  auto display = std::make_unique<TLinearEcgDisplay>();
  display->setAttribute(Qt::WA_DontShowOnScreen);
  display->resize(size);
  display->show();
  display->setSignal(study->signal);
  display->setBeatList(study->beatList);
  display->setBeatClassification(study->classification);
  display->setSignalStart(recordingStart(study->recordingDateTime));
  const long typeColors[] = {0x000000, 0x0000FF, 0x008000, 0xC00000, 0x800080};
  for (int type = 0; type < TBeatClassification::basicTypeCount; ++type)
    display->setColorCode(*TBeatClassification::getBasicTypeLabel(type), typeColors[type]);
  for (int c = 0; c < study->signal->getChannelCount(); ++c)
    display->setVisibleChannel(c, std::find(leads.begin(), leads.end(), c) != leads.end());
  return display;
}

void mouse(QWidget* widget, QEvent::Type type, QPoint at) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// 2 s before the first run of three ventricular beats each after one other beat
// (bigeminy) from 60 s on; 60 s when there is none.
double bigeminyStart(OpenedStudy& study) {
  TBeat beat;
  for (int i = 0; study->beatList->getBeat(i, beat); ++i)
    if (beat.time >= 60.0 && isOfType(study, i, 1) && isOfType(study, i + 2, 1) && isOfType(study, i + 4, 1))
      return beat.time - 2.0;
  return 60.0;
}

const SceneRegistration paper("ecg-strip", [](const SceneContext& context) {
  OpenedStudy study(context.mitdb119);
  auto display = strip(study, QSize(1500, 820), {0, 1});
  display->setStartTime(bigeminyStart(study));
  // A caliper over one RR interval of the first lead, held while the picture is taken.
  mouse(display.get(), QEvent::MouseButtonPress, QPoint(300, 120));
  mouse(display.get(), QEvent::MouseMove, QPoint(420, 60));
  return display->grab().toImage();
});

const SceneRegistration detail("ecg-strip-detail", [](const SceneContext& context) {
  OpenedStudy study(context.mitdb119);
  auto display = strip(study, QSize(1500, 820), {0, 1});
  display->setViewTime(6);     // 5 mm squares of 50 px: dotted 1 mm lines
  display->setWidthUnit(0.5);  // 50 mm/s
  display->setSelectMode(true);
  const double start = bigeminyStart(study);
  display->setStartTime(start);
  TBeat beat;
  if (study->beatList->findFirstBeatAfter(start + 1.9, beat)) display->setSelectedBeatId(beat.id);
  display->setFocus();
  return display->grab().toImage();
});

const SceneRegistration allLeads("ecg-strip-13-leads", [](const SceneContext& context) {
  OpenedStudy study(context.mitdb119);
  std::vector<int> leads(study->signal->getChannelCount());
  for (int c = 0; c < static_cast<int>(leads.size()); ++c) leads[c] = c;
  auto display = strip(study, QSize(1920, 1080), leads);
  display->setStartTime(bigeminyStart(study));
  return display->grab().toImage();
});

}  // namespace
