#pragma once
// A dataset whose records the program supplies: the engine calls First, then asks
// CheckEOF before each record and calls Next after it. A dataset may be run several times
// in one preparation (each First restarts it).
#include <functional>
#include <string>

class TfrUserDataset {
 public:
  explicit TfrUserDataset(std::string name) : Name(std::move(name)) {}

  std::string Name;
  std::function<void(TfrUserDataset& sender)> OnFirst;
  std::function<void(TfrUserDataset& sender)> OnNext;
  std::function<void(TfrUserDataset& sender, bool& eof)> OnCheckEOF;

  void First() {
    if (OnFirst) OnFirst(*this);
  }
  void Next() {
    if (OnNext) OnNext(*this);
  }
  // A dataset without an end-of-data handler has no record.
  bool Eof() {
    bool eof = !OnCheckEOF;
    if (OnCheckEOF) OnCheckEOF(*this, eof);
    return eof;
  }
};
