#pragma once
// A database fixture with recorded studies: a record as the new-study action fills it,
// the beat-type texts set as at start-up, and helpers that add samples and beats.
#include <map>
#include <string>

#include "AcquisitionRecord.h"
#include "DatabaseFixture.h"
#include "StartupLabels.h"
#include "TBeatClassification.h"
#include "TErgoStudy.h"

class StudyFixture : public DatabaseFixture {
 protected:
  StudyFixture() { useStartupLabels(); }

  static StudyRecord acquisition() {
    StudyRecord record = acquisitionRecord();
    record.patientAge = "63";
    record.patientWeight = "81.5";
    record.institutionName = "Clínica Norte";
    record.doctorName = "  Dra. Ruiz ";
    record.conclusion = "Prueba negativa";
    return record;
  }

  static PatientRecord patient(const std::string& name) {
    PatientRecord p;
    p.name = name;
    p.surname = "Peña";
    p.gender = "Femenino";
    p.city = "Rosario";
    return p;
  }

  // The new-study action's two calls: the patient, then the study.
  TErgoStudy* newStudy(TVclErgoDatabase& database, const std::string& patientName = "José",
                       StudyRecord record = acquisition()) {
    PatientRecord p = patient(patientName);
    database.addPatient(p);
    return database.createStudy(record);
  }

  // Appends frames whose samples tell channel and frame apart.
  static void appendSamples(TErgoStudy& study, int frames, int first = 0) {
    const int channels = study.signal->getChannelCount();
    std::vector<std::vector<short>> data(channels, std::vector<short>(frames));
    std::vector<const short*> pointers;
    for (int c = 0; c < channels; ++c) {
      for (int i = 0; i < frames; ++i) data[c][i] = sampleAt(c, first + i);
      pointers.push_back(data[c].data());
    }
    study.signal->appendChannels(pointers.data(), frames);
  }

  static short sampleAt(int channel, int frame) {
    return static_cast<short>((frame * 7 + channel * 1000) % 4000 - 2000);
  }

  // Beats every 0.8 s with their RR, R-wave time in lead 0 and class.
  static void addBeats(TErgoStudy& study, int count, int classId = 0) {
    for (int i = 0; i < count; ++i) {
      TBeat beat(i, study.signal);
      beat.time = 0.5 + 0.8 * i;
      beat.duration = 0.1;
      beat.setGlobalValue(TBeat::rrInterval, 0.8);
      beat.setMeasure(0, TBeat::rWaveTime, beat.time);
      beat.classId = classId;
      study.beatList->addBeat(beat);
    }
  }

  std::map<std::string, std::string> folderContents() const {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder()))
      contents[entry.path().lexically_relative(dataFolder()).string()] =
          entry.is_regular_file() ? read(entry.path().lexically_relative(dataFolder()).string()) : "<folder>";
    return contents;
  }
};
