// A sample file as the study opens it: its header text, the patient read from it, and
// samples of its first and last blocks.
#include <algorithm>
#include <exception>
#include <vector>

#include "FuzzDatabase.h"
#include "TRawFileSignal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = fuzz::writeInput("00000001.ecg", data, size);
  try {
    PatientRecord patient;
    fuzz::processDatabase().readPatientFromEcgHeader(file, patient);
  } catch (const std::exception&) {
  }
  try {
    TRawFileSignal<short> signal(file.string(), 13, 250, TVclErgoDatabase::ecgHeaderSize, FileMode::open);
    signal.readHeader();
    const int count = signal.getSampleCount();
    std::vector<double> samples(64);
    for (int channel = 0; channel < signal.getChannelCount(); ++channel) {
      const int n = std::min(count, 64);
      signal.getSamples(channel, 0, n, samples.data());
      signal.getSamples(channel, count - n, n, samples.data());
      if (count > 0) signal.getSample(channel, count - 1);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
