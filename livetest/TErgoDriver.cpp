/*
 * Passes each notification through one shared loop over the observers, and keeps one atomic clear
 * flag per channel.
 */
#include "TErgoDriver.h"

namespace {

template <typename Call>
void tellEach(std::list<IErgoDriverObserver*>& observers, Call call) {
  for (auto it = observers.begin(); it != observers.end();) {
    // Advanced before the call: erasing a std::list element invalidates only the iterators to it,
    // so the loop survives an observer's own removal.
    auto observer = *it++;
    call(observer);
  }
}

}  // namespace

TErgoDriver::TErgoDriver(TSource* source, TSignal* signal)
    : source(source), signal(signal), clearFlags(static_cast<std::size_t>(signal->getChannelCount())) {}

void TErgoDriver::notifyData() {
  tellEach(observers, [this](IErgoDriverObserver* o) { o->onData(this); });
}

void TErgoDriver::notifyStop() {
  tellEach(observers, [this](IErgoDriverObserver* o) { o->onStop(this); });
}

void TErgoDriver::notifyError(const std::string& text) {
  tellEach(observers, [&](IErgoDriverObserver* o) { o->onError(this, text); });
}

void TErgoDriver::setClearFlag(int channel, std::uint8_t flag) {
  // A channel out of range is ignored here and reads as 0 in getClearFlag().
  if (channel >= 0 && channel < static_cast<int>(clearFlags.size())) clearFlags[channel] = flag;
}

std::uint8_t TErgoDriver::getClearFlag(int channel) const {
  return channel >= 0 && channel < static_cast<int>(clearFlags.size()) ? clearFlags[channel].load() : 0;
}
