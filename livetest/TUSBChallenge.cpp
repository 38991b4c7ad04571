/*
 * Computes a keyed digit from a six-byte challenge and builds or checks the reply carrying it. The
 * constructor validates the key, so answer can divide by modulus and foldBase unchecked. reply and
 * accepts place the digit by the same rule and must change together.
 */
#include "TUSBChallenge.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <sstream>
#include <vector>

#include "ConfigReader.h"
#include "ErgoError.h"

namespace {

constexpr int answerPositions = 6;
constexpr int digits = 10;

// One word that is not wholly a 64-bit integer, such as "12x", empties the result, which the
// constructor then rejects by its size.
std::vector<std::int64_t> parseIntegers(const std::string& text) {
  std::vector<std::int64_t> values;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) return {};
    values.push_back(value);
  }
  return values;
}

bool isWeight(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

TUSBChallenge TUSBChallenge::fromSettings() {
  std::string key = readConfigString(settingKey, defaultKey);
  if (key.find_first_not_of(" \t") == std::string::npos) key = defaultKey;
  return TUSBChallenge(key);
}

TUSBChallenge::TUSBChallenge(const std::string& key) {
  auto values = parseIntegers(key);
  bool valid = values.size() == weights.size() + 2;
  for (std::size_t i = 0; valid && i < weights.size(); ++i) valid = isWeight(values[i]);
  // valid is tested first because values[6] and values[7] exist only in a full key. A fold base of
  // 1 would keep the loop in answer from ending.
  if (!valid || values[6] < 1 || values[7] < 2)
    throw ErgoError(std::string("TUSBChallenge : clave inválida en ") + settingKey);
  std::copy_n(values.begin(), weights.size(), weights.begin());
  modulus = values[6];
  foldBase = values[7];
}

int TUSBChallenge::answer(const Bytes& challenge) const {
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < challenge.size(); ++i)
    sum += weights[i] * static_cast<std::int8_t>(challenge[i]);
  std::int64_t rest = sum % modulus;
  // The remainder takes the sum's sign: -5 with modulus 7 leaves -5, which becomes 2.
  if (rest < 0) rest += modulus;
  std::int64_t folded = 0;
  // With base 16, a rest of 300 has the digits 1, 2 and 12; they add up to 15, so the answer is 5.
  for (; rest > 0; rest /= foldBase) folded += rest % foldBase;
  return static_cast<int>(folded % digits);
}

TUSBChallenge::Bytes TUSBChallenge::reply(const Bytes& challenge, std::mt19937& random) const {
  std::uniform_int_distribution<int> digit(0, digits - 1);
  Bytes bytes{};
  for (auto& b : bytes) b = static_cast<std::uint8_t>(digit(random));
  int value = answer(challenge);
  // Written after the random fill so that it survives; an answer of 8 goes to position 2.
  bytes[value % answerPositions] = static_cast<std::uint8_t>(value);
  return bytes;
}

bool TUSBChallenge::accepts(const Bytes& challenge, const Bytes& reply) const {
  int value = answer(challenge);
  return reply[value % answerPositions] == value;
}
