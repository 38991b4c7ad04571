#pragma once
// Answer to the amplifier's start challenge. The answer is the weighted sum of the six
// challenge bytes (each a signed 8-bit value), reduced by a modulus to 0..modulus-1 and
// folded to one digit: the sum of its digits in the fold base, modulo 10. The reply is
// six digit bytes: the answer at position answer mod 6, random digits elsewhere.
// The weights, the modulus and the fold base are a key agreed with the amplifier's
// firmware; the setting "adquisition/usbChallenge" holds them as eight integers.
#include <array>
#include <cstdint>
#include <random>
#include <string>

class TUSBChallenge {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  static constexpr const char* settingKey = "adquisition/usbChallenge";
  static constexpr const char* defaultKey = "40503 -27183 31415 16180 -14142 17320 65521 16";

  // The key of the setting, or the default key when the setting is empty.
  static TUSBChallenge fromSettings();
  // Six 32-bit weights, the modulus (at least 1) and the fold base (at least 2),
  // separated by blanks; throws ErgoError for any other text.
  explicit TUSBChallenge(const std::string& key);

  int answer(const Bytes& challenge) const;
  Bytes reply(const Bytes& challenge, std::mt19937& random) const;
  bool accepts(const Bytes& challenge, const Bytes& reply) const;

 private:
  std::array<std::int64_t, 6> weights{};
  std::int64_t modulus = 1;
  std::int64_t foldBase = 10;
};
