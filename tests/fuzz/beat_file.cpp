// A beat file of a 13-lead study: every record read back, the searches by time at a few
// moments, and a beat written in time order.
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
    TBeat found;
    for (const double t : {0.0, 0.5, 3.0, 60.0, 4000.0}) {
      beats.findBeatAt(t, found);
      beats.findFirstBeatAfter(t, found);
      beats.findLastBeatBefore(t, found);
    }
    TBeat added(0, &signal);
    added.time = 1.0;
    beats.addBeatInTimeOrder(added);
  } catch (const std::exception&) {
  }
  return 0;
}
