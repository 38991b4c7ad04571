// A beat file of a 13-lead study: every record read back.
#include <exception>

#include "RawSignal.h"
#include "TBeat.h"
#include "TRawFileBeatList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TRawFileSignal<short>& signal = fuzz::processSignal();
  const std::filesystem::path file = fuzz::writeInput("00000001.beats", data, size);
  try {
    TRawFileBeatList beats(&signal, file.string(), FileMode::open);
    for (int i = 0; i < beats.getCount(); ++i) {
      TBeat beat(i, &signal);
      beats.getBeat(i, beat);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
