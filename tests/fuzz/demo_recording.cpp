// The demonstration recording as the demonstration source reads it (13 leads at 250 Hz,
// 10-bit counts of a 2 mV full scale), replayed until the reader would first sleep.
#include <exception>
#include <stop_token>

#include "FuzzFolder.h"
#include "TSimRealTimeSourceDoubleReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = fuzz::writeInput("demo.ecg", data, size);
  TSourceBuffer queue;
  std::stop_source stop;
  try {
    TSimRealTimeSourceDoubleReader reader(queue, file.string(), {13, 250, 2.0, 2, 10, 0},
                                          [&stop](std::chrono::duration<double>) { stop.request_stop(); });
    reader.run(stop.get_token());
  } catch (const std::exception&) {
  }
  return 0;
}
