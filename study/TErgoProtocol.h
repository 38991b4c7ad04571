#pragma once
// A test protocol: type, mode, auto-print flag, name and the stages in running order.
// A study's protocol records the stages actually run, so time 0 is the protocol start.
#include <array>
#include <string>
#include <vector>

#include "TErgoProtocolStage.h"

class TErgoProtocol {
 public:
  // Type codes, as stored.
  enum Type { treadmill = 0, ergometer = 1, ecg = 2, generic = 3 };
  // The types as study records and the protocol catalogue store them, by type code.
  static constexpr std::array<const char*, 4> typeTexts = {"TREADMILL", "ERGOMETER", "ECG", "GENERIC"};
  // The stored text of a type code; a single blank for a code without one.
  static const char* typeText(int type) {
    return type >= 0 && type < static_cast<int>(typeTexts.size()) ? typeTexts[type] : " ";
  }

  TErgoProtocol() = default;

  int getType() const { return type; }
  void setType(int value) { type = value; }
  int getMode() const { return mode; }
  void setMode(int value) { mode = value; }
  bool getAutoPrint() const { return autoPrint; }
  void setAutoPrint(bool value) { autoPrint = value; }
  const std::string& getName() const { return name; }
  void setName(const std::string& text) { name = text; }

  int getStageCount() const { return static_cast<int>(stages.size()); }
  // The stage at the index (a negative index gives stage 0), or null when the protocol
  // has no stage there. Valid until the next insertion, deletion, clearing or assignment.
  TErgoProtocolStage* getStage(int index);
  const TErgoProtocolStage* getStage(int index) const;
  // Inserts at the index clamped to 0..count. Below the old count the returned stage
  // holds a copy of the stage that moved up; at the end it is a default stage.
  TErgoProtocolStage* insertStage(int index);
  void deleteStage(int index);  // an index out of range changes nothing
  void clearStages() { stages.clear(); }

  int countStagesInPhase(int phase) const;
  // Index of the stage running at `time` seconds from the start, or -1. The end of a
  // stage belongs to the next one.
  int getStageIndexAt(double time) const;
  // Seconds from the start at which the stage begins; 0 for an index out of range.
  double getStageStartTime(int index) const;

 private:
  int type = treadmill;  // a Type code
  int mode = 0;          // 0 by stages, 1 ramp
  bool autoPrint = false;
  std::string name;
  std::vector<TErgoProtocolStage> stages;
};
