// TErgoManager: heart-rate, METS, ST and blood-pressure trends, per-stage means, METS
// of a stage (ACSM metabolic equations) and predicted heart rates.
#include <algorithm>
#include <cmath>
#include <utility>

#include "PredictedHeartRates.h"
#include "TErgoManager.h"
#include "TErgoStudy.h"
#include "TTrend.h"

namespace {

// A speed of 5 km/h converts to 83.33333... m/min, just above this constant, so a stage at exactly
// 5 km/h already uses the running equation.
constexpr double runningSpeed = 83.3333;  // m/min: from here on the running equation

void addPoint(TErgoStudy& study, const std::string& trend, double time, double value) {
  static_cast<TTrend*>(study.resultSet->getResult(trend))->add(time, value);
}

std::vector<double> samples(const Vector& v) {
  return {v.getData(), v.getData() + v.getSize()};
}

}  // namespace

std::string TErgoManager::leadResult(const char* name, int lead) {
  return std::string(name) + "(" + std::to_string(lead) + ")";
}

TErgoManager::TAverager::TAverager(int capacity) : values(capacity, 0.0), capacity(capacity) {}

// The ring overwrites its oldest value once full; until then only the slots filled so far are
// averaged. With a capacity of 3, adding 1, 2, 3 and 10 returns 1, 1.5, 2 and 5, as the 10
// replaces the 1. The capacity must be above zero, or the modulo divides by zero.
double TErgoManager::TAverager::add(double value) {
  values[next] = value;
  next = (next + 1) % capacity;
  if (count < capacity) ++count;
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += values[i];
  return sum / count;
}

void TErgoManager::updateTrends(const TBeat& beat) {
  const double t = beat.time;
  // An unknown rate (0) leaves a gap in the trend instead of a false zero.
  if (heartRate > 0) addPoint(*study, "BPM_TREND", t, heartRate);
  addPoint(*study, "METS_TREND", t, getStageMETS(currentStage));
  std::vector<Vector> averages;
  for (int lead = 0; lead < beat.signal->getChannelCount(); ++lead)
    averages.push_back(averager->getAverage(lead));
  stPoints = findSTPoints(averages, beat.getGlobalValue(TBeat::rrInterval));
  // The beat's RR is the time it stands for in the stage's ST means; a negative one counts as no
  // time.
  const double span = std::max(0.0, beat.getGlobalValue(TBeat::rrInterval));
  // When no points were found the loop does not run, so this beat adds nothing to the ST trends or
  // the stage means.
  for (int lead = 0; stPoints && lead < static_cast<int>(averages.size()); ++lead) {
    STMeasure st = measureST(averages[lead], *stPoints);
    // A lead that gives no value (no signal) needs no error.
    const auto error = st.level || st.slope ? AveragedBeatST::levelError(averager->getAveragedSegments(lead),
                                                                         *stPoints, signal->getSampleRate())
                                            : std::nullopt;
    // The error comes in signal counts and is scaled to millimetres before the comparison. A
    // measure without an error estimate counts as precise.
    const bool precise = !error || *error * stScale() <= StageSTMean::leastPrecise;
    // Smoothing comes before the two uses below, so the trend and the stage mean receive the same
    // value.
    if (automaticST) {
      if (st.level) st.level = stLevelSmoothers[lead].add(*st.level);
      if (st.slope) st.slope = stSlopeSmoothers[lead].add(*st.slope);
    }
    if (st.level) {
      addPoint(*study, leadResult("STLEVEL_TREND", lead), t, *st.level);
      stageSTLevel[lead].add(*st.level, precise, span);
    }
    if (st.slope) {
      addPoint(*study, leadResult("STSLOPE_TREND", lead), t, *st.slope);
      stageSTSlope[lead].add(*st.slope, precise, span);
    }
  }
  ++stageBeatCount;
}

std::optional<AveragedBeatST::Points> TErgoManager::findSTPoints(const std::vector<Vector>& averages,
                                                                 double rr) const {
  // Flat leads are left out of the search but not of the measuring loop, where measureST returns
  // nothing for them.
  std::vector<std::vector<double>> withSignal;
  for (const Vector& average : averages)
    if (std::vector<double> beat = samples(average); !AveragedBeatST::flat(beat, study->signal->getLSB()))
      withSignal.push_back(std::move(beat));
  auto points = AveragedBeatST::find(withSignal, signal->getSampleRate(), averager->getFiducialOffset(),
                                     signal->timeToSample(rr), stAfterJ);
  // The whole offsets are added to freshly found points on each call, so a caliper moved once
  // stays moved for the following beats.
  if (points) *points = {points->pq + stIsoOffset, points->j + stJOffset, points->st + stPointOffset};
  return points;
}

TErgoManager::STMeasure TErgoManager::measureST(const Vector& average,
                                                const AveragedBeatST::Points& points) const {
  const std::vector<double> beat = samples(average);
  STMeasure measure;
  if (AveragedBeatST::flat(beat, study->signal->getLSB())) return measure;
  const AveragedBeatST::Measure m = AveragedBeatST::measure(beat, points, signal->getSampleRate());
  if (m.level) measure.level = *m.level * stScale();
  if (m.slope) measure.slope = *m.slope * stScale();
  return measure;
}

// The caliper indexes both tables unchecked, so it must be 0, 1 or 2. The offset serves the beats
// to come and the stored points move at once; the next search starts from unshifted points, so the
// step is not applied twice.
void TErgoManager::moveSTCaliper(int caliper, int step) {
  int* offsets[] = {&stIsoOffset, &stJOffset, &stPointOffset};
  *offsets[caliper] += step;
  if (!stPoints) return;
  int* points[] = {&stPoints->pq, &stPoints->j, &stPoints->st};
  *points[caliper] += step;
}

// Millimetres at 10 mm/mV per count of the study's signal.
double TErgoManager::stScale() const {
  return 10.0 * study->signal->getLSB();
}

void TErgoManager::addBloodPressure(double systolic, double diastolic) {
  if (!protocolRunning) return;
  const double t = study->signal->getDuration();
  addPoint(*study, "SYS_BP_TREND", t, systolic);
  addPoint(*study, "DIA_BP_TREND", t, diastolic);
  // The rate is rounded before multiplying, as in the per-stage product: 149.6 with a systolic of
  // 180 gives 150 * 180 = 27000.
  if (heartRate > 0) addPoint(*study, "DP_TREND", t, std::lround(heartRate) * systolic);
  stageMaxSystolic = std::max(stageMaxSystolic, systolic);
  stageMaxDiastolic = std::max(stageMaxDiastolic, diastolic);
}

double TErgoManager::getStageMETS(int stageIndex) {
  const TErgoProtocolStage& stage = *protocol.getStage(stageIndex);
  switch (protocol.getType()) {
    case TErgoProtocol::treadmill: {
      // The equations take m/min and a fraction: 2.7 km/h at 10 % is s = 45 and g = 0.1, so 4.5 +
      // 3.5 + 8.1 = 16.1, or 4.6 METS.
      const double s = stage.getParameter("speed", "km/h") * 1000.0 / 60.0;
      const double g = stage.getParameter("incline", "%") * 0.01;
      const double vo2 = s < runningSpeed ? 0.1 * s + 3.5 + 1.8 * s * g : 0.2 * s + 3.5 + 0.9 * s * g;
      return vo2 / 3.5;
    }
    case TErgoProtocol::ergometer: {
      const double weight = studyNumber(*study, "patient/weight");
      // At 100 W and 75 kg this is (14.4 + 7) / 3.5, about 6.1 METS. Without a weight the result
      // is 0, which avoids the division.
      return weight > 0 ? (10.8 * stage.getParameter("workload", "watts") / weight + 7.0) / 3.5 : 0.0;
    }
    default:
      return 0.0;
  }
}

double TErgoManager::getPredictedMaxHR() {
  return predictedMaxHeartRate(*study);
}

double TErgoManager::getPredictedSubMaxHR() {
  return predictedSubMaxHeartRate(*study);
}

int TErgoManager::getSTMeasureOffsetMs() const {
  // The distance runs from the moved J to the moved ST point, so the ISO caliper has no part in
  // it. If 0.08 s is 20 samples at 250 per second, an ST offset of 3 and a J offset of -2 give 25
  // samples, or 100 ms.
  const int apart = study->signal->timeToSample(stAfterJ) + stPointOffset - stJOffset;
  return static_cast<int>(study->signal->sampleToTime(apart) * 1000.0);
}
