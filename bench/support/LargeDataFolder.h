#pragma once
// The study and patient indexes of a data folder holding `count` studies, study i of patient
// i, each study of 13 leads at 250 Hz with a 2,000-character conclusion; `fill` sets the
// rest of each pair, the protocol type included. With `recordings`, each study also gets its
// sample file: the 4,096-byte header naming its patient, without samples. Header-only: its
// users link the database library.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "TVclErgoDatabase.h"
#include "XmlStore.h"

inline void writeRecordingHeader(const std::filesystem::path& data, const PatientRecord& patient) {
  pugi::xml_document document;
  pugi::xml_node root = xmlstore::createRoot(document, "ergoFile", true);
  root.append_attribute("offsetToData") = TVclErgoDatabase::ecgHeaderSize;
  root.append_child("studyID").text() = patient.id;
  root.append_child("patientID").text() = patient.id;
  TVclErgoDatabase::writePatientRecord(root.append_child("patient"), patient);
  std::string header = xmlstore::text(document);
  header.resize(TVclErgoDatabase::ecgHeaderSize, '\0');
  char name[16];
  std::snprintf(name, sizeof name, "%08d.ecg", patient.id);
  std::ofstream(data / name, std::ios::binary) << header;
}

inline void writeLargeDataFolder(const std::filesystem::path& data, int count,
                                 const std::function<void(int id, StudyRecord&, PatientRecord&)>& fill,
                                 bool recordings = false) {
  std::filesystem::create_directories(data);
  pugi::xml_document studies;
  pugi::xml_node studyTable = xmlstore::createRoot(studies, "studyTable", true);
  pugi::xml_document patients;
  pugi::xml_node patientTable = xmlstore::createRoot(patients, "patientTable", true);
  for (int id = 1; id <= count; ++id) {
    StudyRecord study;
    study.id = study.patientId = id;
    study.ECGSampleFormat = "signed short";
    study.ECGSamplingRate = "250";
    study.ECGChannels = "13";
    study.institutionName = "Clínica del Sur";
    study.conclusion = std::string(1990, 'c') + " número " + std::to_string(id);
    PatientRecord patient;
    patient.id = id;
    fill(id, study, patient);
    pugi::xml_node element = studyTable.append_child("study");
    TVclErgoDatabase::writeStudyRecord(element, study);
    element.append_child("protocol").append_attribute("type") = study.protocolType.c_str();
    TVclErgoDatabase::writePatientRecord(patientTable.append_child("patient"), patient);
    if (recordings) writeRecordingHeader(data, patient);
  }
  xmlstore::save(studies, data / "STUDIES");
  xmlstore::save(patients, data / "PATIENTS");
}
