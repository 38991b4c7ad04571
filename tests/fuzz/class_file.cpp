// A class file of a 13-lead study over an empty beat file: read, walked, matched to the beats,
// saved back.
#include <exception>

#include "RawSignal.h"
#include "TRawFileBeatClassification.h"
#include "TRawFileBeatList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TRawFileSignal<short>& signal = fuzz::processSignal();
  static TRawFileBeatList beats(&signal, (fuzz::processFolder() / "00000001.beats").string(),
                                FileMode::create);
  const std::filesystem::path file = fuzz::writeInput("00000001.class", data, size);
  try {
    TRawFileBeatClassification classes(&signal, &beats, file.string(), FileMode::open);
    for (TBeatClass* c = classes.firstClass(); c; c = classes.nextClass()) {
      c->getTemplate(0);
      c->getMeanRR();
    }
    classes.countBeats("");
    classes.matchClassesToBeats();
    classes.save();
  } catch (const std::exception&) {
  }
  return 0;
}
