#pragma once
// One entry of the study index ("STUDIES"), also the record part of a study document.
#include <cstdint>

#include "FixedText.h"

inline constexpr size_t conclusionWidth = size_t{1} << 20;

struct StudyRecord {
  int32_t id = 0;
  int32_t patientId = 0;
  int32_t status = 0;  // 0 new, 1 acquired, 2 processed
  FixedText<16> studyDateTime;
  FixedText<16> recordingDateTime;
  FixedText<50> ECGSampleFormat;
  FixedText<10> ECGSamplingRate;
  FixedText<10> ECGChannels;
  FixedText<10> ECGResolution;
  FixedText<10> ECGGainMin;
  FixedText<10> ECGGainMax;
  FixedText<10> patientAge;
  FixedText<10> patientWeight;
  FixedText<10> patientHeight;
  FixedText<10> patientTrainingZoneMax;
  FixedText<10> patientTrainingZoneSubMax;
  FixedText<50> institutionName;
  FixedText<50> doctorName;
  FixedText<50> referringDoctorName;
  FixedText<100> treatment;
  FixedText<100> indication;
  FixedText<100> comments;
  // The written conclusion (RTF) is kept whole; the bound only guards against damaged files.
  FixedText<conclusionWidth> conclusion;
  FixedText<20> protocolType;

  friend bool operator==(const StudyRecord&, const StudyRecord&) = default;
};
