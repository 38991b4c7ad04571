/*
 * Stores beats as fixed-size records, beat i at byte i * recordSize, so an index is also a file
 * position. Reads and writes share the one `record` buffer, which each operation fills before
 * using it.
 */
#include "TRawFileBeatList.h"

#include <cerrno>

#include "ErgoError.h"
#include "TSignal.h"

namespace {
constexpr int16_t absentSlope = -10000;
}

TRawFileBeatList::TRawFileBeatList(TSignal* signal, const std::string& path, FileMode mode)
    : signal(signal),
      path(path),
      recordSize(TBeatRecord::sizeFor(signal->getChannelCount())),
      record(recordSize),
      codec(signal->getChannelCount(), absentSlope) {
  if (mode == FileMode::open) {
    file = openExisting(path);
    if (!file) throw fileError("error opening file", path, errno);
    std::fseek(file.get(), 0, SEEK_END);
    // The division drops an incomplete record at the end: 1050 bytes with records of 100 give 10
    // beats, and the next one added starts at byte 1000.
    count = static_cast<int>(std::ftell(file.get()) / recordSize);
  } else if (mode == FileMode::create) {
    file = openFile(path, "wb+");
    if (!file) throw fileError("error creating file", path, errno);
  } else {
    throw ErgoError("invalid open mode");
  }
}

bool TRawFileBeatList::readRecord(int i) {
  if (i < 0 || i >= count) return false;
  std::fseek(file.get(), static_cast<long>(i) * recordSize, SEEK_SET);
  const size_t read = std::fread(record.data(), 1, record.size(), file.get());
  // After a short read the rest is zeroed, or bytes of the previously handled record would remain.
  std::fill(record.begin() + static_cast<long>(read), record.end(), 0);
  return true;
}

void TRawFileBeatList::writeRecord(long offset, const char* operation) {
  errno = 0;
  if (std::fseek(file.get(), offset, SEEK_SET) == 0 &&
      std::fwrite(record.data(), 1, record.size(), file.get()) == record.size() &&
      std::fflush(file.get()) == 0 && !isRemoved(file.get()))
    return;
  // Saved before the cleanup calls below can change it.
  const int error = errno;
  std::clearerr(file.get());
  // A record added in part is cut off: the file ends with its last whole record.
  const long end = static_cast<long>(count) * recordSize;
  // Applies only to additions; a failed update lies before `end` and cuts nothing.
  if (offset >= end && fileSize(file.get()) > end) cutFile(file.get(), end);
  throw fileError(std::string("TRawFileBeatList::") + operation + " : error writing file", path, error);
}

bool TRawFileBeatList::getBeat(int i, TBeat& out) {
  if (!readRecord(i)) return false;
  out = TBeat(i, signal);
  codec.unpack(record, out);
  return true;
}

int TRawFileBeatList::addBeat(const TBeat& beat) {
  codec.pack(beat, record);
  writeRecord(static_cast<long>(count) * recordSize, "addBeat");
  // Raised only after the write succeeded, so a throw leaves the count as it was.
  return count++;
}

void TRawFileBeatList::updateBeat(const TBeat& beat) {
  if (beat.id < 0 || beat.id >= count) return;
  codec.pack(beat, record);
  writeRecord(static_cast<long>(beat.id) * recordSize, "updateBeat");
}

void TRawFileBeatList::setClassId(int i, int classId, const char* operation) {
  // The stored record is read first so that its other fields are written back unchanged.
  if (!readRecord(i)) return;
  TBeatRecord::setClassId(record, classId);
  writeRecord(static_cast<long>(i) * recordSize, operation);
}

void TRawFileBeatList::deleteBeat(int i) {
  // The record stays in place, so the indices of later beats do not shift.
  setClassId(i, -1, "deleteBeat");
}

void TRawFileBeatList::restoreBeat(int i) {
  // The beat returns as unclassified; its former class is not remembered.
  setClassId(i, 0, "restoreBeat");
}
