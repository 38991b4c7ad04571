// A study's events file: read, walked, saved back.
#include <exception>

#include "RawSignal.h"
#include "TXmlFileErgoEventList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TRawFileSignal<short>& signal = fuzz::processSignal();
  const std::filesystem::path file = fuzz::writeInput("00000001.events", data, size);
  try {
    TXmlFileErgoEventList events(&signal, file.string(), FileMode::open);
    // The count is asked again before each step, and the event fetched is dropped. An exception in
    // the constructor or in this walk skips the save below.
    for (int i = 0; i < events.getCount(); ++i) events.getEvent(i);
    events.save();
  } catch (const std::exception&) {
  }
  return 0;
}
