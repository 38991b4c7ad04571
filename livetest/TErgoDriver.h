#pragma once
// Acquisition driver: moves the frames of a source into a target signal and tells its
// observers. One clear flag per channel of the signal: a non-zero flag makes that
// channel arrive as zeros, from the next chunk on.
#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "IErgoDriverObserver.h"
#include "TSignal.h"
#include "TSource.h"

class TErgoDriver {
 public:
  TErgoDriver(TSource* source, TSignal* signal);
  virtual ~TErgoDriver() = default;
  TErgoDriver(const TErgoDriver&) = delete;
  TErgoDriver& operator=(const TErgoDriver&) = delete;

  virtual void start() = 0;
  // Returns when acquisition has ended.
  virtual void stop() = 0;

  // Each tells every observer in list order; an observer may remove itself meanwhile.
  void notifyData();
  void notifyStop();
  void notifyError(const std::string& text);

  TSource* getSource() const { return source; }
  TSignal* getSignal() const { return signal; }
  void setClearFlag(int channel, std::uint8_t flag);
  std::uint8_t getClearFlag(int channel) const;

  std::list<IErgoDriverObserver*> observers;  // not owned

 protected:
  TSource* source;                                    // borrowed
  TSignal* signal;                                    // borrowed
  std::vector<std::atomic<std::uint8_t>> clearFlags;  // read by the acquisition thread
};
