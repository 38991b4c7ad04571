#pragma once
// Internal to TVclErgoDriver: the acquisition thread. It starts the source, polls it every
// 10 ms, reads chunks of whole frames (more than 1/20 s and at most 1 s of them), zeroes
// the cleared channels and has the main thread append each chunk to the target signal
// and run OnData. A failing or short source ends it with OnStop, an exception with
// OnError ("Error: " and the exception's message, such as a study file's write failure
// raised in OnData); a requested end tells nobody. The source is stopped in every case.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TSignal.h"
#include "TSource.h"
#include "TWorkerThread.h"

class TVclErgoDriverThread : public TWorkerThread {
 public:
  using Handler = std::function<void()>;

  TVclErgoDriverThread(TSource* source, TSignal* signal,
                       const std::vector<std::atomic<std::uint8_t>>& clearFlags);
  ~TVclErgoDriverThread() override;

  // The failure message once OnError runs, translated where it has no message of its own; read on the main
  // thread (the translation catalogues are not shared with the worker).
  std::string getErrorText() const;

  // Run in the main thread; a handler not set is not called.
  Handler OnData;
  Handler OnStop;
  Handler OnError;

 protected:
  void execute() override;

 private:
  void acquire();
  void clearChannels(int frames);
  void run(const Handler& handler);

  TSource* source;                                           // borrowed
  TSignal* signal;                                           // borrowed
  const std::vector<std::atomic<std::uint8_t>>& clearFlags;  // the driver's
  std::vector<char> chunk;
  std::string errorText;
};
