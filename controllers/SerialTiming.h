#pragma once
// Internal. Time-outs and retry wait of the serial drivers. A read or a write gives up after
// the constant plus the per-byte time for each byte; tests shorten all three.
#include <chrono>

struct SerialTiming {
  std::chrono::milliseconds timeoutConstant{5000};
  std::chrono::milliseconds timeoutPerByte{100};
  std::chrono::milliseconds retryWait{500};
};

const SerialTiming& serialTiming();
void setSerialTiming(const SerialTiming& timing);

// Sleeps the retry wait that follows an attempt of a command.
void waitRetry();
