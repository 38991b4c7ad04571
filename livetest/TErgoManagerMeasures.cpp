// TErgoManager: heart-rate, METS, ST and blood-pressure trends, per-stage means, METS
// of a stage (ACSM metabolic equations) and predicted heart rates.
#include <algorithm>
#include <cmath>

#include "PredictedHeartRates.h"
#include "TErgoManager.h"
#include "TErgoStudy.h"
#include "TTrend.h"

namespace {

constexpr double runningSpeed = 83.3333;  // m/min: from here on the running equation
constexpr double flatBelow = 0.02;        // mV from the lowest to the highest sample

void addPoint(TErgoStudy& study, const std::string& trend, double time, double value) {
  static_cast<TTrend*>(study.resultSet->getResult(trend))->add(time, value);
}

// Running mean over the values received so far.
void addToMean(double& mean, int& count, double value) {
  mean = (count * mean + value) / (count + 1);
  ++count;
}

}  // namespace

std::string TErgoManager::leadResult(const char* name, int lead) {
  return std::string(name) + "(" + std::to_string(lead) + ")";
}

TErgoManager::TAverager::TAverager(int capacity) : values(capacity, 0.0), capacity(capacity) {}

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
  if (heartRate > 0) addPoint(*study, "BPM_TREND", t, heartRate);
  addPoint(*study, "METS_TREND", t, getStageMETS(currentStage));
  for (int lead = 0; lead < beat.signal->getChannelCount(); ++lead) {
    const Vector average = averager->getAverage(lead);
    if (isFlat(average)) continue;  // a lead without signal measures nothing
    STMeasure st;
    if (automaticST) {
      st = measureDelineatedST(average, beat.getGlobalValue(TBeat::rrInterval));
      if (st.level) st.level = stLevelSmoothers[lead].add(*st.level);
      if (st.slope) st.slope = stSlopeSmoothers[lead].add(*st.slope);
    } else {
      st = measureFixedST(average);
    }
    if (st.level) {
      addPoint(*study, leadResult("STLEVEL_TREND", lead), t, *st.level);
      addToMean(stageSTLevel[lead], stageSTLevelCount[lead], *st.level);
    }
    if (st.slope) {
      addPoint(*study, leadResult("STSLOPE_TREND", lead), t, *st.slope);
      addToMean(stageSTSlope[lead], stageSTSlopeCount[lead], *st.slope);
    }
  }
  ++stageBeatCount;
}

TErgoManager::STMeasure TErgoManager::measureFixedST(const Vector& average) const {
  const int fiducial = averager->getFiducialOffset();
  const int iso = fiducial + stIsoOffset, j = fiducial + stJOffset, st = fiducial + stPointOffset;
  const auto inside = [&average](int i) { return i >= 0 && i < average.getSize(); };
  const double scale = stScale();
  STMeasure measure;
  if (!inside(iso) || !inside(j) || !inside(st)) return measure;
  measure.level = (average[st] - average[iso]) * scale;
  if (st > j) measure.slope = (average[st] - average[j]) * scale / study->signal->sampleToTime(st - j);
  return measure;
}

TErgoManager::STMeasure TErgoManager::measureDelineatedST(const Vector& average, double rr) {
  delineator->delineate(average, signal->getSampleRate(), averager->getFiducialOffset(),
                        signal->timeToSample(rr));
  const TBeatDelineator::Points& points = delineator->getPoints();
  STMeasure measure;
  if (points.qrsOnset == 0 || points.qrsEnd == 0) return measure;
  const int iso =
      points.pEnd ? (points.pEnd + points.qrsOnset) / 2 : points.qrsOnset - signal->timeToSample(0.01);
  const int st = points.qrsEnd + signal->timeToSample(0.01);
  const int slopePoint = points.qrsEnd + signal->timeToSample(0.08);
  const auto inside = [&average](int i) { return i >= 0 && i < average.getSize(); };
  const double scale = stScale();
  if (!inside(iso) || !inside(st) || !inside(slopePoint)) return measure;
  measure.level = (average[st] - average[iso]) * scale;
  measure.slope = slopePoint > st
                      ? (average[slopePoint] - average[st]) * scale / signal->sampleToTime(slopePoint - st)
                      : 0.0;
  return measure;
}

bool TErgoManager::isFlat(const Vector& average) const {
  if (average.getSize() == 0) return true;
  const double* begin = average.getData();
  const auto [low, high] = std::minmax_element(begin, begin + average.getSize());
  return (*high - *low) * study->signal->getLSB() < flatBelow;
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
  addPoint(*study, "DP_TREND", t, std::lround(heartRate) * systolic);
  stageMaxSystolic = std::max(stageMaxSystolic, systolic);
  stageMaxDiastolic = std::max(stageMaxDiastolic, diastolic);
}

double TErgoManager::getStageMETS(int stageIndex) {
  const TErgoProtocolStage& stage = *protocol.getStage(stageIndex);
  switch (protocol.getType()) {
    case TErgoProtocol::treadmill: {
      const double s = stage.getParameter("speed", "km/h") * 1000.0 / 60.0;
      const double g = stage.getParameter("incline", "%") * 0.01;
      const double vo2 = s < runningSpeed ? 0.1 * s + 3.5 + 1.8 * s * g : 0.2 * s + 3.5 + 0.9 * s * g;
      return vo2 / 3.5;
    }
    case TErgoProtocol::ergometer: {
      const double weight = studyNumber(*study, "patient/weight");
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
  return static_cast<int>(study->signal->sampleToTime(stPointOffset - stJOffset) * 1000.0);
}
