/*
 * Keeps a protocol's stages in a vector and answers time queries by adding up durations from the
 * first stage. No start time is stored, so an inserted, deleted or resized stage shows in the next
 * query.
 */
#include "TErgoProtocol.h"

#include <algorithm>
#include <utility>

TErgoProtocolStage* TErgoProtocol::getStage(int index) {
  return const_cast<TErgoProtocolStage*>(std::as_const(*this).getStage(index));
}

const TErgoProtocolStage* TErgoProtocol::getStage(int index) const {
  index = std::max(index, 0);
  if (index >= getStageCount()) return nullptr;
  return &stages[index];
}

TErgoProtocolStage* TErgoProtocol::insertStage(int index) {
  index = std::clamp(index, 0, getStageCount());
  // Built as a separate object first, because the insertion may move the vector's elements.
  TErgoProtocolStage stage = index < getStageCount() ? stages[index] : TErgoProtocolStage();
  return &*stages.insert(stages.begin() + index, std::move(stage));
}

void TErgoProtocol::deleteStage(int index) {
  if (index < 0 || index >= getStageCount()) return;
  stages.erase(stages.begin() + index);
}

int TErgoProtocol::countStagesInPhase(int phase) const {
  return static_cast<int>(std::ranges::count(stages, phase, &TErgoProtocolStage::getPhase));
}

int TErgoProtocol::getStageIndexAt(double time) const {
  // Written as a negation so that NaN is rejected along with negative times.
  if (!(time >= 0)) return -1;
  double start = 0;
  for (int i = 0; i < getStageCount(); ++i) {
    // With stages of 180 and 120 seconds, 180 gives index 1 and 300 gives -1.
    if (time < start + stages[i].getDuration()) return i;
    start += stages[i].getDuration();
  }
  return -1;
}

double TErgoProtocol::getStageStartTime(int index) const {
  if (index < 0 || index >= getStageCount()) return 0;
  double start = 0;
  for (int i = 0; i < index; ++i) start += stages[i].getDuration();
  return start;
}
