#pragma once
// File kind of TBeatList: the study's beat file, one packed record per beat, the record
// number being the beat's id. Deleting a beat is a class change; records are never removed.
// FileMode::open opens an existing file (for reading alone when it cannot be written),
// FileMode::create creates or truncates. Failures raise a message naming the file and the system's reason;
// a beat whose record could not be added whole leaves no part of it in the file.
#include <cstdint>
#include <string>
#include <vector>

#include "CFile.h"
#include "FileMode.h"
#include "TBeatList.h"
#include "TBeatRecord.h"

class TSignal;

class TRawFileBeatList : public TBeatList {
 public:
  // The signal (not owned) fixes the channel count of the records.
  TRawFileBeatList(TSignal* signal, const std::string& path, FileMode mode);

  int getCount() const override { return count; }
  // Reads into a cleared beat.
  bool getBeat(int i, TBeat& out) override;
  int addBeat(const TBeat& beat) override;
  void updateBeat(const TBeat& beat) override;
  void deleteBeat(int i) override;
  void restoreBeat(int i) override;

  int getRecordSize() const { return recordSize; }

 private:
  bool readRecord(int i);
  void writeRecord(long offset, const char* operation);
  void setClassId(int i, int classId, const char* operation);

  TSignal* signal;
  std::string path;
  CFile file;
  int count = 0;
  int recordSize;
  std::vector<uint8_t> record;
  TBeatRecord codec;
};
