#pragma once
// One heartbeat as a value: position and length in time, whole-beat values, up to 17
// measures for each of up to 16 leads (each with a presence flag), its class and validity.
#include <array>

class TSignal;

class TBeat {
 public:
  static constexpr int globalValueCount = 3;
  static constexpr int measureCount = 17;
  static constexpr int maxChannels = 16;

  // Whole-beat values.
  enum GlobalValue { rrInterval = 0, meanRR = 1, heartRate = 2 };
  // Per-lead measures: 0-5 are times in s from the recording start.
  enum Measure {
    fiducialTime = 0,
    pWaveTime,
    qWaveTime,
    rWaveTime,
    sWaveTime,
    tWaveTime,
    qrsPolarity,
    pPolarity,
    tPolarity,
    detectionLead,
    spareValue,
    stLevel,
    stSlope,
    qrsWidth,
    qrsAmplitude,
    prInterval,
    qtInterval
  };

  TBeat() = default;
  TBeat(int id, TSignal* signal) : id(id), signal(signal) {}

  void setId(int newId, TSignal* newSignal) {
    id = newId;
    signal = newSignal;
  }

  // Stored value whether present or not; 0.0 for an index outside 0..2.
  double getGlobalValue(int i) const;
  // Stores and marks present; an index outside 0..2 is ignored.
  void setGlobalValue(int i, double v);

  // The measure calls need a signal, a channel below its channel count and m in 0..16:
  // otherwise hasMeasure is false, getMeasure 0.0 and setMeasure does nothing.
  bool hasMeasure(int channel, int m) const;
  double getMeasure(int channel, int m) const;
  void setMeasure(int channel, int m, double v);

  // Moves `time` and every present time measure (0-5) of the signal's channels by dt.
  void shiftTime(double dt);

  int id = 0;
  TSignal* signal = nullptr;  // not owned
  double time = 0.0;
  double duration = 0.0;
  std::array<double, globalValueCount> globalValues{-1.0, -1.0, -1.0};
  std::array<bool, globalValueCount> globalPresent{};
  std::array<std::array<double, measureCount>, maxChannels> measures = filledMeasures();
  std::array<std::array<bool, measureCount>, maxChannels> measurePresent{};
  int classId = 0;
  bool valid = true;

 private:
  static std::array<std::array<double, measureCount>, maxChannels> filledMeasures();
  bool inRange(int channel, int m) const;
};
