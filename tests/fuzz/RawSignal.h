#pragma once
// Internal to the fuzz targets: a sample file of 13 leads at 250 Hz, made once per
// process, that fixes the record layout of the beat and class files read.
#include "FuzzFolder.h"
#include "StartupLabels.h"
#include "TRawFileSignal.h"

namespace fuzz {

inline TRawFileSignal<short>& processSignal() {
  static TRawFileSignal<short> signal = [] {
    useStartupLabels();
    return TRawFileSignal<short>((processFolder() / "signal.ecg").string(), 13, 250, 4096, FileMode::create);
  }();
  return signal;
}

}  // namespace fuzz
