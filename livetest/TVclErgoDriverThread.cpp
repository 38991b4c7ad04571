/*
 * Moves frames from the source to the signal. On the worker thread acquire polls, reads into chunk
 * and blanks flagged channels, then has the main thread append the chunk through run. synchronize
 * blocks until that call is done, so chunk needs no lock. Exceptions thrown there return to the
 * worker, where execute reports them and stops the source.
 */
#include "TVclErgoDriverThread.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Translation.h"

namespace {

constexpr int bytesPerSample = 2;  // the target signal holds 16-bit samples
constexpr auto pollInterval = std::chrono::milliseconds(10);
constexpr const char* unspecifiedError = i18n::N_("Error no especificado de la aplicación");

}  // namespace

TVclErgoDriverThread::TVclErgoDriverThread(TSource* source, TSignal* signal,
                                           const std::vector<std::atomic<std::uint8_t>>& clearFlags)
    : source(source), signal(signal), clearFlags(clearFlags) {}

// Waits here and not just in the base class, because the running thread uses members that are
// destroyed before the base.
TVclErgoDriverThread::~TVclErgoDriverThread() {
  terminate();
  waitFor();
}

void TVclErgoDriverThread::execute() {
  try {
    acquire();
  } catch (const std::exception& e) {
    errorText = std::string("Error: ") + e.what();
  } catch (...) {
    errorText = unspecifiedError;
  }
  // Empty means that acquire finished and has already stopped the source.
  if (errorText.empty()) return;
  // An exception from OnError is swallowed so that the source is still stopped.
  try {
    run(OnError);
  } catch (...) {
  }
  source->stop();
}

std::string TVclErgoDriverThread::getErrorText() const {
  return errorText == unspecifiedError ? i18n::_(unspecifiedError) : errorText;
}

void TVclErgoDriverThread::acquire() {
  const int channels = signal->getChannelCount();
  const int frameSize = channels * bytesPerSample;
  // At 250 frames/s this is 12, so reading starts at 13 waiting frames and takes at most 250.
  const int minimumChunk = signal->getSampleRate() / 20;
  const int maximumChunk = signal->getSampleRate();
  chunk.assign(static_cast<std::size_t>(maximumChunk) * frameSize, 0);
  bool shortRead = false;
  source->start();
  while (!isTerminated() && source->isHealthy()) {
    int frames = source->available() / frameSize;
    if (frames <= minimumChunk) {
      std::this_thread::sleep_for(pollInterval);
      continue;
    }
    frames = std::min(frames, maximumChunk);
    const int bytes = frames * frameSize;
    if (source->read(chunk.data(), bytes) < bytes) {
      shortRead = true;
      break;
    }
    clearChannels(frames);
    run([this, bytes] { signal->appendData(chunk.data(), static_cast<unsigned>(bytes)); });
    run(OnData);
  }
  // Health is asked before stop, since a stopped source reports itself unhealthy.
  if (!source->isHealthy() || shortRead) run(OnStop);
  source->stop();
}

void TVclErgoDriverThread::clearChannels(int frames) {
  const int channels = static_cast<int>(clearFlags.size());
  for (int c = 0; c < channels; ++c) {
    if (clearFlags[c] == 0) continue;
    // With 13 channels, channel 2 of frame 1 starts at byte (13 + 2) * 2 = 30.
    for (int f = 0; f < frames; ++f)
      std::fill_n(chunk.begin() + (static_cast<std::ptrdiff_t>(f) * channels + c) * bytesPerSample,
                  bytesPerSample, 0);
  }
}

void TVclErgoDriverThread::run(const Handler& handler) {
  if (handler) synchronize(handler);
}
