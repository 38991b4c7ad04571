/*
 * Loads the whole file, then walks it as 16-bit words, low byte first. The upper six bits of a
 * word are a type and the lower ten a value. Ordinary types append an annotation, while the
 * special ones move the time or amend the annotation appended last. A zero word or a truncated
 * file ends the walk, keeping what was read.
 */
#include "WfdbAnnotation.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

enum : int { Skip = 59, Num = 60, Sub = 61, Chn = 62, Aux = 63 };

}  // namespace

bool WfdbAnnotation::isBeat() const {
  return (code >= 1 && code <= 13) || code == 25 || code == 30 || code == 34 || code == 35 || code == 38 ||
         code == 41;
}

std::vector<WfdbAnnotation> readWfdbAnnotations(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot open");
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::vector<WfdbAnnotation> annotations;
  std::size_t at = 0;
  auto word = [&](unsigned& w) {
    if (at + 2 > bytes.size()) return false;
    w = bytes[at] | bytes[at + 1] << 8;
    at += 2;
    return true;
  };
  long time = 0;
  int number = 0, channel = 0;
  unsigned w = 0;
  while (word(w) && w != 0) {
    int type = w >> 10;
    int value = w & 0x3FF;
    if (type == Skip) {
      unsigned high = 0, low = 0;
      // The 32-bit interval is stored high half first; the cast lets it be negative.
      if (!word(high) || !word(low)) break;
      time += static_cast<int>(high << 16 | low);
    } else if (type == Num) {
      // Number and channel also carry over to later annotations, whereas subtype and aux apply to
      // one alone.
      number = value;
      if (!annotations.empty()) annotations.back().number = number;
    } else if (type == Sub) {
      if (!annotations.empty()) annotations.back().subtype = value;
    } else if (type == Chn) {
      channel = value;
      if (!annotations.empty()) annotations.back().channel = channel;
    } else if (type == Aux) {
      if (at + value > bytes.size()) break;
      if (!annotations.empty()) annotations.back().aux.assign(bytes.begin() + at, bytes.begin() + at + value);
      // Text is padded to an even length: 5 bytes take up 6, which keeps the next word aligned.
      at += value + (value & 1);
    } else {
      // Times are differences from the previous one: the word 0x0412 is type 1, 18 samples later.
      time += value;
      WfdbAnnotation annotation;
      annotation.sample = time;
      annotation.code = type;
      annotation.number = number;
      annotation.channel = channel;
      annotations.push_back(annotation);
    }
  }
  return annotations;
}
