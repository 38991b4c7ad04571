#pragma once
// Incremental filter from one signal into another: each process() filters every
// input sample that has arrived since the last call and appends the results to the
// output. Neither signal is owned.
class TSignal;

class TStreamFilter {
 public:
  virtual ~TStreamFilter() = default;
  virtual void process() = 0;

  void setInput(TSignal* signal) { input = signal; }
  void setOutput(TSignal* signal) { output = signal; }
  TSignal* getInput() const { return input; }
  TSignal* getOutput() const { return output; }
  // Output samples produced so far (the index of the next one).
  int getProcessed() const { return processed; }

 protected:
  TSignal* input = nullptr;
  TSignal* output = nullptr;
  int processed = 0;
};
