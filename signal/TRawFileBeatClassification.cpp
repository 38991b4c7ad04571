/*
 * Keeps the classes of a study in a map by id, beside two fixed members for deleted and
 * unclassified beats. Opening parses the file record by record with RecordReader, checking each
 * size before allocating for it, then checks the members against the beat list. Edits change
 * memory alone until save() serialises the classes through RecordWriter, so reader and writer must
 * keep the same field order. The two match methods settle disagreements with the beat list: one
 * rewrites beat records from a fresh read of the file, the other moves beats between the classes
 * in memory.
 */
#include "TRawFileBeatClassification.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "CFile.h"
#include "ErgoError.h"
#include "TBeatList.h"
#include "TSignal.h"

namespace {

// Indexed by class type 0 to 4; decodeField must stay the inverse of this order.
const char* const typeLetters[] = {"%N", "%V", "%F", "%S", "%P"};

// `record` counts from 0 and the message from 1, so the first record is reported as "registro 1".
std::string damaged(const std::string& path, const std::string& what, int record) {
  return "TRawFileBeatClassification : archivo de clases dañado " + path + " (" + what + ", registro " +
         std::to_string(record + 1) + ")";
}

// Reads the records of one file, never past its end.
class RecordReader {
 public:
  // The size is measured once by seeking to the end, and the rewind puts the first read back at
  // byte 0. A failed ftell (-1) becomes 0, which reads as an empty file.
  explicit RecordReader(std::FILE* file) : file(file) {
    std::fseek(file, 0, SEEK_END);
    remaining = std::max(std::ftell(file), 0L);
    std::rewind(file);
  }

  long long left() const { return remaining; }
  // The next `size` bytes; false, reading nothing, when the file holds fewer.
  bool read(void* out, long long size) {
    // The size is compared first, so a request beyond the end leaves the file position alone.
    // `remaining` drops only after a full read.
    if (size > remaining || std::fread(out, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
      return false;
    remaining -= size;
    return true;
  }
  bool readInt(int32_t& v) {
    uint8_t b[4];
    if (!read(b, 4)) return false;
    // Assembled byte by byte, so the result does not depend on the host's byte order. The top byte
    // is made unsigned before its shift, which would otherwise run into the sign bit of an int; FF
    // FF FF FF gives -1.
    v = static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
  }
  bool readDoubles(double* out, long long count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 8);
    if (!read(bytes.data(), static_cast<long long>(bytes.size()))) return false;
    for (long long i = 0; i < count; ++i) {
      uint64_t bits = 0;
      // Runs from the last byte to the first, so that byte 7 ends up in the top eight bits.
      for (int k = 7; k >= 0; --k) bits = bits << 8 | bytes[static_cast<size_t>(i * 8 + k)];
      out[i] = std::bit_cast<double>(bits);
    }
    return true;
  }

 private:
  std::FILE* file;
  long long remaining;
};

// Collects one record in memory, so that save() can write it with a single fwrite and check a
// single length.
class RecordWriter {
 public:
  void putInt(int32_t v) {
    // The cast to unsigned makes the shifts plain bit moves for negative values too: -1 becomes
    // four FF bytes.
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
  }
  void putDouble(double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<uint8_t>(bits >> (8 * k)));
  }
  void putBytes(const char* data, size_t size) { bytes.insert(bytes.end(), data, data + size); }

  std::vector<uint8_t> bytes;
};

// The label field as written: type letters, then "/" and the subtype when there is one.
std::string fieldText(const TBeatClass& c) {
  // "%U" marks a class without a valid type; readAllClasses looks for this exact text to tell
  // whether labels were lost.
  if (c.getType() < 0 || c.getType() > 4) return "%U";
  std::string text = typeLetters[c.getType()];
  if (!c.getSubtype().empty()) text += "/" + c.getSubtype();
  // Cut to 63 characters so that the 64-byte field keeps its terminating zero. With "%V/" in
  // front, at most 60 characters of the subtype survive.
  return text.substr(0, TRawFileBeatClassification::labelFieldSize - 1);
}

// The type of a label field as read; `subtype` gets the text after the first '/' of a
// field in the letter form, when it has one.
int decodeField(const std::string& text, std::optional<std::string>& subtype) {
  // An empty optional means there was no slash, which differs from a slash followed by nothing.
  // "%S/x" gives type 3 and subtype "x"; "%U", a lone "%" and unknown letters give type 4, the
  // same as "%P".
  subtype.reset();
  if (!text.empty() && text[0] == '%') {
    const char letter = text.size() >= 2 ? text[1] : '\0';
    const size_t slash = text.find('/');
    if (slash != std::string::npos) subtype = text.substr(slash + 1);
    return letter == 'N' ? 0 : letter == 'V' ? 1 : letter == 'F' ? 2 : letter == 'S' ? 3 : 4;
  }
  // Fields without a leading "%" are compared with whole names and get no subtype; text that
  // matches none of the three gives type 4.
  if (TBeatClassification::sameLabel(text, "Normal")) return 0;
  if (TBeatClassification::sameLabel(text, "Ventricular")) return 1;
  if (TBeatClassification::sameLabel(text, "Supra ventricular")) return 3;
  return 4;
}

}  // namespace

TRawFileBeatClassification::TRawFileBeatClassification(TSignal* signal, TBeatList* beatList,
                                                       const std::string& path, FileMode mode)
    : TBeatClassification(signal, beatList),
      path(path),
      unclassified(TBeatClass::unclassifiedId, signal, beatList),
      deleted(TBeatClass::deletedId, signal, beatList) {
  if (mode == FileMode::open) {
    const CFile file(std::fopen(path.c_str(), "rb"));
    if (!file) throw fileError("error opening file", path, errno);
    readAllClasses(file.get());
  } else if (mode == FileMode::create) {
    // Opening with "wb+" leaves an empty file, which a later open reads as having no classes. The
    // handle is not kept, as save() works from the path.
    if (!CFile(std::fopen(path.c_str(), "wb+"))) throw fileError("error creating file", path, errno);
  } else {
    throw ErgoError("invalid open mode");
  }
}

void TRawFileBeatClassification::readAllClasses(std::FILE* file) {
  RecordReader in(file);
  const int leads = signal->getChannelCount();
  std::set<int> seen;
  size_t unlabelled = 0;
  // An empty file skips the loop. Otherwise records must fill the file exactly: leftover bytes are
  // taken as another record and fail if they are too few.
  for (int record = 0; in.left() > 0; ++record) {
    int32_t id = 0;
    char field[labelFieldSize];
    int32_t memberCount = 0;
    if (!in.readInt(id) || !in.read(field, labelFieldSize) || !in.readInt(memberCount))
      throw ErgoError(damaged(path, "registro incompleto", record));
    if (!seen.insert(id).second)
      throw ErgoError(damaged(path, "clase " + std::to_string(id) + " repetida", record));
    // The field is turned into a string as zero-terminated text below, so a missing zero would let
    // that run past the array.
    if (!std::memchr(field, '\0', labelFieldSize))
      throw ErgoError(damaged(path, "etiqueta sin terminar", record));
    // Checked before the vector is sized, so a corrupt count cannot ask for a huge allocation. The
    // extra 4 is the template length that follows: 3 members need 16 bytes left.
    if (memberCount < 0 || 4LL * memberCount + 4 > in.left())
      throw ErgoError(damaged(path, "cantidad de latidos inválida", record));

    // createClass also raises highestId, so classes made after loading get ids above those in the
    // file.
    TBeatClass* target = id == TBeatClass::deletedId        ? &deleted
                         : id == TBeatClass::unclassifiedId ? &unclassified
                                                            : createClass(id);
    std::optional<std::string> subtype;
    const int type = decodeField(field, subtype);
    if (subtype) addSubtypeLabel(type, *subtype);
    target->setLabel(type, subtype.value_or(std::string()));
    // The raw text is compared because decoding gives "%U" and "%P" the same type. The fixed
    // classes are left out, since save() writes "%U" for them in any case.
    if (target != &deleted && target != &unclassified && std::string(field) == "%U") ++unlabelled;

    std::vector<int> members(static_cast<size_t>(memberCount));
    for (int& member : members) {
      int32_t v = 0;
      in.readInt(v);
      member = v;
    }
    target->setMembers(std::move(members));

    int32_t length = 0;
    in.readInt(length);
    // Bytes after the templates: RR sum, one QRS width sum per lead, RR deviation sum, one
    // reserved double per lead and one polarity per lead. Two leads give 8 + 16 + 8 + 16 + 8 = 56;
    // with a length of 100 the record needs 1600 + 56 bytes more.
    const long long tail = 8 + 8LL * leads + 8 + 8LL * leads + 4LL * leads;
    if (length < 0 || 8LL * leads * length + tail > in.left())
      throw ErgoError(damaged(path, "longitud de plantilla inválida", record));
    std::vector<double> sums(static_cast<size_t>(length));
    std::vector<double> own(static_cast<size_t>(target->getTemplateLength()));
    for (int lead = 0; lead < leads; ++lead) {
      in.readDoubles(sums.data(), length);
      // The stored length may differ from the one the class uses. The common part is copied and
      // the rest stays zero: 3 stored values in a template of 5 give a, b, c, 0, 0. Clearing per
      // lead keeps the previous lead's values out.
      std::fill(own.begin(), own.end(), 0.0);
      std::copy_n(sums.begin(), std::min(sums.size(), own.size()), own.begin());
      target->setTemplate(lead, own.data());
    }

    std::vector<double> values(static_cast<size_t>(leads + 2));
    in.readDoubles(values.data(), leads + 2);
    target->setRRSum(values[0]);
    for (int lead = 0; lead < leads; ++lead) target->setQrsWidthSum(lead, values[1 + lead]);
    target->setRRDeviationSum(values[1 + leads]);
    // Read to move past the reserved block; the values are overwritten without being used, so this
    // must come after the sums above are stored.
    in.readDoubles(values.data(), leads);  // reserved
    for (int lead = 0; lead < leads; ++lead) {
      int32_t polarity = 0;
      in.readInt(polarity);
      target->setPolaritySum(lead, polarity);
    }
  }
  unlabelledFile = !classes.empty() && unlabelled == classes.size();
  // One flag per beat, shared by the checks of deleted, unclassified and ordinary classes, so a
  // beat held by two of them is caught whichever they are.
  std::vector<bool> member(static_cast<size_t>(beatList->getCount()));
  const auto check = [&](const TBeatClass& beatClass) {
    for (const int beat : beatClass.getMembers()) {
      if (beat < 0 || beat >= beatList->getCount() || member[static_cast<size_t>(beat)])
        throw FileMismatch("TRawFileBeatClassification : " + path + ": el latido " + std::to_string(beat) +
                           " no está en la lista de latidos o está en dos clases");
      member[static_cast<size_t>(beat)] = true;
    }
  };
  check(deleted);
  check(unclassified);
  for (const auto& [id, beatClass] : classes) check(*beatClass);
}

void TRawFileBeatClassification::save() {
  // The new file is written, flushed, synced and closed before the rename, so `path` names either
  // the old content or a complete new one.
  const std::string fresh = path + ".new";
  constexpr const char* failure = "TRawFileBeatClassification::save : error writing file";
  errno = 0;
  std::FILE* file = std::fopen(fresh.c_str(), "wb");
  if (!file) throw fileError(failure, fresh, errno);
  const int leads = signal->getChannelCount();
  bool written = true;
  auto write = [&](const TBeatClass& c) {
    RecordWriter out;
    out.putInt(c.getId());
    // Zero-filled, which both pads the field and terminates the text copied into it.
    char field[labelFieldSize] = {};
    // The fixed classes are never labelled: what they read back as is not written again.
    const std::string text = &c == &deleted || &c == &unclassified ? "%U" : fieldText(c);
    std::memcpy(field, text.data(), text.size());
    out.putBytes(field, labelFieldSize);
    out.putInt(c.getMemberCount());
    for (const int member : c.getMembers()) out.putInt(member);
    out.putInt(c.getTemplateLength());
    for (int lead = 0; lead < leads; ++lead)
      for (int i = 0; i < c.getTemplateLength(); ++i) out.putDouble(c.getTemplateSum(lead)[i]);
    out.putDouble(c.getRRSum());
    for (int lead = 0; lead < leads; ++lead) out.putDouble(c.getQrsWidthSum(lead));
    out.putDouble(c.getRRDeviationSum());
    for (int lead = 0; lead < leads; ++lead) out.putDouble(0.0);
    for (int lead = 0; lead < leads; ++lead) out.putInt(c.getPolaritySum(lead));
    // Once a write has failed, `written` stays false and later records are not written, so errno
    // is not disturbed by further attempts.
    written = written && std::fwrite(out.bytes.data(), 1, out.bytes.size(), file) == out.bytes.size();
  };
  write(deleted);
  write(unclassified);
  for (const auto& [id, c] : classes) write(*c);
  written = written && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  // errno is saved before fclose, which may change it. fclose stands first in the next expression
  // so that the file is closed even after a failed write; its own error is used only when none was
  // noted before.
  int error = written ? 0 : errno;
  written = std::fclose(file) == 0 && written;
  if (!written && !error) error = errno;

  std::error_code renamed;
  if (written) std::filesystem::rename(fresh, path, renamed);
  if (!written || renamed) {
    std::error_code ignored;
    std::filesystem::remove(fresh, ignored);
    // A failed rename is reported against the final path, a failed write against the ".new" file,
    // which has been removed by then.
    throw written ? fileError(failure, path, renamed.value()) : fileError(failure, fresh, error);
  }
}

TBeatClass* TRawFileBeatClassification::getClass(int id) {
  // Looked up with find, as operator[] would insert an empty slot that the loops over `classes`
  // would then dereference.
  const auto found = classes.find(id);
  return found == classes.end() ? nullptr : found->second.get();
}

TBeatClass* TRawFileBeatClassification::createClass(int id) {
  std::unique_ptr<TBeatClass>& slot = classes[id];
  if (!slot) slot = std::make_unique<TBeatClass>(id, signal, beatList);
  // highestId is not lowered when a class goes, so createNewClass does not hand out its id again:
  // with 7 deleted as the highest, the next is 8.
  highestId = std::max(highestId, id);
  return slot.get();
}

TBeatClass* TRawFileBeatClassification::createNewClass() {
  return createClass(highestId + 1);
}

void TRawFileBeatClassification::mergeClasses(int into, int from) {
  TBeatClass* target = getClass(into);
  TBeatClass* source = getClass(from);
  // Merging a class into itself must stop here, or the erase below would destroy the class just
  // merged. After a merge, pointers to `from` are dangling.
  if (!target || !source || target == source) return;
  target->merge(*source);
  classes.erase(from);
}

void TRawFileBeatClassification::deleteClass(int id) {
  // Destroys the object, so pointers from getClass or the iteration become invalid; an unknown id
  // does nothing.
  classes.erase(id);
}

TBeatClass* TRawFileBeatClassification::firstClass() {
  cursor = classes.empty() ? 0 : classes.begin()->first;
  return nextClass();
}

TBeatClass* TRawFileBeatClassification::nextClass() {
  // The position is an id and not an iterator, so the class just returned may be deleted during a
  // walk. With ids 2, 5 and 9, the cursor after 2 is 3 and lower_bound finds 5. It is a long long
  // so that the step past INT32_MAX does not overflow; that value also marks the end, until
  // firstClass restarts.
  const auto next = cursor > INT32_MAX ? classes.end() : classes.lower_bound(static_cast<int>(cursor));
  if (next == classes.end()) {
    cursor = static_cast<long long>(INT32_MAX) + 1;
    return nullptr;
  }
  cursor = static_cast<long long>(next->first) + 1;
  return next->second.get();
}

void TRawFileBeatClassification::matchBeatsToFile() {
  std::unique_ptr<TRawFileBeatClassification> stored;
  try {
    // A second object reads the file afresh, because the classes in memory hold the edits that
    // failed to be saved.
    stored = std::make_unique<TRawFileBeatClassification>(signal, beatList, path, FileMode::open);
  } catch (const std::exception&) {
    return;  // the save's own failure is the one told
  }
  TBeat beat;
  const auto match = [&](const TBeatClass& beatClass) {
    for (const int member : beatClass.getMembers())
      if (beatList->getBeat(member, beat) && beat.classId != beatClass.getId()) {
        // Only records that disagree are written, as each update is a write to the beat list.
        beat.classId = beatClass.getId();
        beatList->updateBeat(beat);
      }
  };
  // A beat that the file holds in no class leaves the class it joined.
  for (int i = 0; beatList->getBeat(i, beat); ++i)
    if (beat.classId > 0 && !stored->getClass(beat.classId)) {
      beat.classId = 0;
      beatList->updateBeat(beat);
    }
  match(*stored->getDeletedClass());
  match(*stored->getUnclassifiedClass());
  for (TBeatClass* beatClass = stored->firstClass(); beatClass; beatClass = stored->nextClass())
    match(*beatClass);
}

int TRawFileBeatClassification::matchClassesToBeats() {
  // getClass does not know the two fixed classes, so their ids are resolved here.
  const auto classOf = [this](int id) {
    return id == TBeatClass::deletedId        ? &deleted
           : id == TBeatClass::unclassifiedId ? &unclassified
                                              : getClass(id);
  };
  // The class the file holds each beat in.
  std::map<int, int> holder;
  const auto hold = [&](const TBeatClass& beatClass) {
    for (const int member : beatClass.getMembers()) holder[member] = beatClass.getId();
  };
  hold(deleted);
  hold(unclassified);
  for (const auto& [id, beatClass] : classes) hold(*beatClass);

  int moved = 0;
  std::set<int> emptied;
  TBeat beat;
  for (int i = 0; beatList->getBeat(i, beat); ++i) {
    const auto held = holder.find(i);
    // Ids below -1 count as deleted, and positive ids without a class as unclassified.
    int wanted = std::max(beat.classId, TBeatClass::deletedId);
    if (wanted > 0 && !getClass(wanted)) wanted = TBeatClass::unclassifiedId;
    // A held beat is left alone only if its class, the wanted class and the id in its record all
    // agree. A record carrying 9 with no class 9 wants 0; even if already unclassified, it is
    // removed, added again and counted.
    if (held == holder.end() ? wanted == TBeatClass::deletedId
                             : held->second == wanted && wanted == beat.classId)
      continue;
    if (held != holder.end()) {
      TBeatClass* from = classOf(held->second);
      from->removeBeat(i);
      // Only classes that lose their last beat here are noted; one that was empty from the start
      // stays. If a later beat joins a noted class, it is taken off the list again.
      if (from->getMemberCount() == 0 && held->second > 0) emptied.insert(held->second);
    }
    classOf(wanted)->addBeat(i);
    emptied.erase(wanted);
    ++moved;
  }
  // Erased after the loop, because a later beat may still want a class that is empty for the
  // moment.
  for (const int id : emptied) classes.erase(id);
  return moved;
}
