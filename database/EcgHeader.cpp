// The XML text at the start of every sample file: the study, its patient and the
// layout of the samples.

#include <algorithm>

#include "ErgoError.h"
#include "FileFailure.h"
#include "ReplacingFile.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"
#include "TextFormat.h"
#include "XmlStore.h"
#include "XmlUtil.h"

namespace {

// Each key serves twice in buildEcgHeader: as the element's name under "patient" and, with
// "patient/" put before it, as the key of the study property read.
const char* const patientKeys[] = {"name",      "surname",  "gender",          "age",
                                   "weight",    "height",   "trainingZoneMax", "trainingZoneSubMax",
                                   "birthDate", "personID", "hospitalID",      "socialSecurity",
                                   "address",   "city",     "state",           "phoneNumber"};

}  // namespace

// The signal must be attached and the properties filled beforehand, since the channel layout comes
// from the one and the names from the other. Nothing is written here, so a caller can build the
// header before it touches a file.
std::string TVclErgoDatabase::buildEcgHeader(const TErgoStudy& study) {
  const auto property = [&](const std::string& key) {
    const auto found = study.properties.find(key);
    // A property that the study does not have reads as empty text and is no failure.
    return found == study.properties.end() ? std::string() : trimmed(found->second);
  };
  pugi::xml_document document;
  pugi::xml_node root = xmlstore::createRoot(document, "ergoFile", true);
  root.append_attribute("offsetToData") = text::formatInt(ecgHeaderSize).c_str();
  addTextElement(root, "studyID", text::formatInt(study.id));
  addTextElement(root, "patientID", text::formatInt(study.patientId));
  addTextElement(root, "institution", property("institutionName"));
  addTextElement(root, "doctorName", property("doctorName"));
  addTextElement(root, "referringDoctorName", property("referringDoctorName"));
  addTextElement(root, "studyDateTime", trimmed(study.studyDateTime));
  addTextElement(root, "recordingDateTime", trimmed(study.recordingDateTime));
  pugi::xml_node patient = root.append_child("patient");
  for (const char* key : patientKeys) addTextElement(patient, key, property(std::string("patient/") + key));

  const TSignal& signal = *study.signal;
  pugi::xml_node ecg = root.append_child("ecg");
  addTextElement(ecg, "sampleFormat", "signed short");
  addTextElement(ecg, "channels", text::formatInt(signal.getChannelCount()));
  addTextElement(ecg, "samplingRate", text::formatInt(signal.getSampleRate()));
  addTextElement(ecg, "resolution", text::formatInt(signal.getResolution()));
  pugi::xml_node gain = ecg.append_child("gain");
  gain.append_attribute("min") = text::formatFixed(signal.getMinimum(), 2).c_str();
  gain.append_attribute("max") = text::formatFixed(signal.getMaximum(), 2).c_str();
  pugi::xml_node channels = ecg.append_child("channelList");
  channels.append_attribute("count") = text::formatInt(signal.getChannelCount()).c_str();
  for (int i = 0; i < signal.getChannelCount(); ++i) {
    pugi::xml_node channel = channels.append_child("channel");
    channel.append_attribute("id") = text::formatInt(i).c_str();
    channel.append_attribute("name") = signal.getChannel(i)->getName().c_str();
  }

  std::string header = xmlstore::text(document);
  // One byte stays free for the terminator that writeEcgHeader adds: a text of ecgHeaderSize - 1
  // bytes still fits, while one of ecgHeaderSize would reach into the samples, which start at that
  // offset.
  if (header.size() >= ecgHeaderSize)
    throw ErgoError("TVclErgoDatabase::buildEcgHeader : la cabecera del estudio " +
                    text::formatInt(study.id) + " ocupa " +
                    text::formatInt(static_cast<long long>(header.size())) + " bytes y caben " +
                    text::formatInt(ecgHeaderSize - 1));
  return header;
}

void TVclErgoDatabase::writeEcgHeader(TRawFileSignal<short>& signal, const std::string& header) {
  // The entry kept for this path goes before the write, so that it does not outlast the old header
  // even when the write throws.
  recordedPatients.erase(signal.getPath());
  // The size counts the terminating zero, by which readEcgHeaderText finds the end of the text.
  named(signal.getPath(), true,
        [&] { signal.writeHeader(header.c_str(), static_cast<int>(header.size()) + 1); });
}

std::string TVclErgoDatabase::readEcgHeaderText(const std::filesystem::path& file) {
  std::string header = readFileStart(file, ecgHeaderSize);
  // Without a zero, find gives npos, the largest size_t, and the text keeps its full length; with
  // a zero at byte 120 it is cut to 120 bytes.
  header.resize(std::min(header.size(), header.find('\0')));
  return header;
}
