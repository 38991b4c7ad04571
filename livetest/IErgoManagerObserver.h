#pragma once
// Observer of the test engine, told in the main thread. The message texts are the
// Spanish message ids themselves, untranslated.
class TBeat;

class IErgoManagerObserver {
 public:
  // At the end of every data hand-over.
  virtual void onDataUpdated() = 0;
  // Every valid beat: before the protocol starts the detector's beat (live-signal
  // times), afterwards the recorded copy (recording times, id = its beat-file index).
  virtual void onBeat(TBeat* beat) = 0;
  virtual void onProtocolStarted() = 0;
  // At the end of every stage change, the closing of the last stage included.
  virtual void onStageChanged() = 0;
  virtual void onProtocolEnded() = 0;
  virtual void onMessage(const char* text) = 0;

 protected:
  ~IErgoManagerObserver() = default;
};
