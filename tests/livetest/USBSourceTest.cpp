/*
 * Exercises the USB signal source against a simulated amplifier, from decoding raw words up to
 * acquisition through the driver. Pure functions come first: word decoding, lead building and the
 * challenge arithmetic. The device tests then hand a SimulatedAmplifier to a TUSBSource and keep a
 * raw pointer to it, so they can steer and question the amplifier while the source owns it.
 * Samples and stop notices are awaited with processEventsUntil, because they arrive while
 * acquisition runs. The challenge key comes through a process-wide ConfigReader, which a test
 * replaces for the length of a scope.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ConfigReader.h"
#include "ErgoError.h"
#include "MainThread.h"
#include "SimulatedAmplifier.h"
#include "TBufferedSignal.h"
#include "TUSBSource.h"
#include "TUSBSourceReader.h"
#include "TVclErgoDriver.h"

namespace {

// Ten raw channels become thirteen leads: three limb leads, three augmented leads computed from
// them, V1 to V6 and CM5.
constexpr int leads = 13;
constexpr int frameBytes = leads * 2;

// Waits for the given number of whole frames and returns their samples in lead order. A wait that
// fails is recorded with EXPECT, since ASSERT cannot be used in a function that returns a value.
std::vector<std::int16_t> readFrames(TSource& source, int frames) {
  std::vector<char> bytes(static_cast<std::size_t>(frames) * frameBytes);
  EXPECT_TRUE(processEventsUntil([&] { return source.available() >= static_cast<int>(bytes.size()); }));
  source.read(bytes.data(), static_cast<int>(bytes.size()));
  std::vector<std::int16_t> samples;
  // Samples arrive low byte first. Going through unsigned char keeps a low byte of 0x80 or more
  // from spreading its sign over the high one: 0xD4, 0xFE gives 0xFED4, which is -300.
  for (std::size_t i = 0; i < bytes.size(); i += 2)
    samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                static_cast<unsigned char>(bytes[i + 1]) << 8));
  return samples;
}

// Installs itself as the program's ConfigReader while it lives and answers only the challenge key
// setting. The destructor leaves no reader installed rather than the previous one, so two of these
// must not overlap.
class Settings : public ConfigReader {
 public:
  explicit Settings(std::string challengeKey) : challengeKey(std::move(challengeKey)) {
    setConfigReader(this);
  }
  ~Settings() override { setConfigReader(nullptr); }
  std::string getConfigString(const std::string& key) override {
    return key == TUSBChallenge::settingKey ? challengeKey : "";
  }

 private:
  std::string challengeKey;
};

const std::vector<SimulatedAmplifier::RawFrame> quiet = {SimulatedAmplifier::RawFrame(10, 0)};

}  // namespace

// The value is the low two bits of the high byte followed by the low byte, minus 512; the other
// high bits do not count. For 0x91, 0x80 that is 256 + 128 - 512 = -128.
TEST(USBSourceFrames, DecodesRawWords) {
  struct Case {
    std::uint8_t high, low;
    int value;
  };
  const Case cases[] = {
      {0x02, 0x00, 0}, {0x00, 0x00, -512}, {0x13, 0xFF, 511}, {0x0E, 0x00, 0}, {0x91, 0x80, -128}};
  for (const auto& c : cases) EXPECT_EQ(TUSBSourceReader::decodeWord(c.high, c.low), c.value) << int(c.high);
}

// I, II and III are the first three raw channels negated. From them aVR = -(I + II) / 2, aVL = (I
// - III) / 2 and aVF = (II + III) / 2. In the fourth case aVF would be 512 and is held at 511,
// while a plain negated lead may reach 512.
TEST(USBSourceFrames, NegatesAndDerivesTheLimbLeads) {
  struct Case {
    int raw0, raw1, raw2;  // before negation
    int i, ii, iii, aVR, aVL, aVF;
  };
  const Case cases[] = {
      {-300, -400, 0, 300, 400, 0, -350, 150, 200},
      {-300, 0, 300, 300, 0, -300, -150, 300, -150},
      {-1, -2, 0, 1, 2, 0, -1, 0, 1},  // -1.5 truncates toward zero
      {0, -512, -512, 0, 512, 512, -256, -256, 511},
      {-512, -512, 511, 512, 512, -511, -512, 511, 0},
  };
  for (const auto& c : cases) {
    TUSBSourceReader::RawFrame raw{c.raw0, c.raw1, c.raw2, 1, 2, 3, 4, 5, 6, 7};
    auto frame = TUSBSourceReader::buildLeads(raw);
    EXPECT_EQ((std::array<int, 6>{frame[0], frame[1], frame[2], frame[3], frame[4], frame[5]}),
              (std::array<int, 6>{c.i, c.ii, c.iii, c.aVR, c.aVL, c.aVF}))
        << c.raw0 << " " << c.raw1 << " " << c.raw2;
    // V1-V6 negated, CM5 as it comes.
    EXPECT_EQ((std::array<int, 7>{frame[6], frame[7], frame[8], frame[9], frame[10], frame[11], frame[12]}),
              (std::array<int, 7>{-1, -2, -3, -4, -5, -6, 7}));
  }
}

TEST(USBChallenge, AnswersWithTheKeyOfTheSetting) {
  TUSBChallenge rule(TUSBChallenge::defaultKey);
  const auto& challenge = SimulatedAmplifier::challenge;
  // The fixed seed makes the filler digits, and so any failure, repeatable.
  std::mt19937 random(7);
  for (int i = 0; i < 20; ++i) {
    auto reply = rule.reply(challenge, random);
    EXPECT_TRUE(rule.accepts(challenge, reply));
    for (auto byte : reply) EXPECT_LE(byte, 9);
    // The answer sits at position answer % 6 and the other bytes are random digits, so changing
    // this one byte must spoil the reply.
    reply[rule.answer(challenge) % 6] ^= 1;
    EXPECT_FALSE(rule.accepts(challenge, reply));
  }
  // sum = 1 x 1 + 2 x (-1) = -1, mod 7 = 6; digits of 6 in base 2 (110) sum to 2.
  EXPECT_EQ(TUSBChallenge("1 2 0 0 0 0 7 2").answer({1, 255, 9, 9, 9, 9}), 2);

  // A key is six weights, a modulus and a base. Refused here are too few or too many numbers, a
  // modulus of 0, a base of 1, a word that is no number and a value of 2^32, too large for 32
  // bits.
  for (const char* bad : {"", "1 2 3 4 5 6 7", "1 2 3 4 5 6 0 10", "1 2 3 4 5 6 7 1", "1 2 3 4 5 x 7 10",
                          "1 2 3 4 5 6 7 10 11", "4294967296 2 3 4 5 6 7 10"})
    EXPECT_THROW(TUSBChallenge{bad}, ErgoError) << bad;

  {
    // The inner scope ends this reader before the next one is installed; its destructor would
    // otherwise remove the newer one.
    Settings settings("1 2 0 0 0 0 7 2");
    EXPECT_EQ(TUSBChallenge::fromSettings().answer({1, 255, 9, 9, 9, 9}), 2);
  }
  Settings empty("");
  EXPECT_EQ(TUSBChallenge::fromSettings().answer(challenge), rule.answer(challenge));
}

TEST(USBSourceDevice, ProbesTheRateTheAmplifierConfirms) {
  struct Case {
    int amplifierRate;
    int extraCharacterReplies;
    int rate;
    int probes;
  };
  // Three probes go to each of 300000, 250000 and 230400 in that order, so an amplifier at 250000
  // answers the fourth. After nine failures the source stays at 750000. A reply with an extra
  // character counts as a failed probe: one costs a retry, three use up the tries at the right
  // rate.
  const Case cases[] = {
      {300000, 0, 300000, 1}, {250000, 0, 250000, 4}, {230400, 0, 230400, 7},
      {115200, 0, 750000, 9}, {300000, 1, 300000, 2}, {300000, 3, 750000, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amplifierRate);
    auto owned = std::make_unique<SimulatedAmplifier>(c.amplifierRate, quiet);
    auto* amplifier = owned.get();
    amplifier->setExtraCharacterReplies(c.extraCharacterReplies);
    TUSBSource source(std::move(owned));
    EXPECT_EQ(amplifier->baudRate(), c.rate);
    EXPECT_EQ(amplifier->probeCount(), c.probes);
    EXPECT_EQ(source.getChannelCount(), 13);
    EXPECT_EQ(source.getSampleRate(), 250);
    EXPECT_EQ(source.getBytesPerSample(), 2);
    EXPECT_EQ(source.getBitsPerSample(), 10);
  }
}

TEST(USBSourceDevice, AnAbsentAmplifierIsRefused) {
  auto amplifier = std::make_unique<SimulatedAmplifier>(300000, quiet);
  amplifier->setAbsent();
  try {
    // The constructor itself must throw, so a caller never holds a source without a device.
    TUSBSource source(std::move(amplifier));
    FAIL() << "opened an absent amplifier";
  } catch (const ErgoError& e) {
    EXPECT_STREQ(e.what(), "No se pudo abrir el dispositivo USB (verifique que se encuentre conectado)");
  }
}

TEST(USBSourceDevice, AnswersTheChallengeAndDeliversTheAmplifierLeads) {
  const std::vector<SimulatedAmplifier::RawFrame> raw = {
      {-300, -400, 0, 10, 20, 30, 40, 50, 60, 70},
      {-512, 511, -1, -10, -20, -30, -40, -50, -60, -70},
  };
  const std::vector<std::int16_t> expected = {
      300, 400,  0, -350, 150, 200,  -10, -20, -30, -40, -50, -60, 70,
      512, -511, 1, 0,    255, -255, 10,  20,  30,  40,  50,  60,  -70,
  };
  auto owned = std::make_unique<SimulatedAmplifier>(250000, raw);
  auto* amplifier = owned.get();
  // The stream starts in the middle of a frame: a low byte, then channels 5 to 9.
  amplifier->setStreamPrefix({0x07, 0x52, 0x00, 0x62, 0x00, 0x72, 0x00, 0x82, 0x00, 0x92, 0x00});
  TUSBSource source(std::move(owned));
  source.start();
  // The amplifier repeats its two raw frames, so four frames show the sequence twice. A wrong
  // alignment after the partial frame would shift the samples from the first one on.
  auto samples = readFrames(source, 4);
  EXPECT_TRUE(amplifier->answerAccepted());
  EXPECT_TRUE(source.isHealthy());
  EXPECT_EQ(std::vector<std::int16_t>(samples.begin(), samples.begin() + 2 * leads), expected);
  EXPECT_EQ(std::vector<std::int16_t>(samples.begin() + 2 * leads, samples.end()), expected);
  source.stop();
  EXPECT_EQ(amplifier->stopCount(), 1);
}

TEST(USBSourceDevice, AnAmplifierWithAnotherKeyRefusesTheAnswerAndFallsSilent) {
  // A key whose answer differs but sits at the same position, so no random digit can match.
  const auto& challenge = SimulatedAmplifier::challenge;
  int expected = TUSBChallenge(TUSBChallenge::defaultKey).answer(challenge);
  std::string otherKey;
  // Tries moduli from 2 up, with equal weights and base 10, until the answer is wrong but falls on
  // the same position modulo 6.
  for (int modulus = 2; otherKey.empty() && modulus < 1000; ++modulus) {
    std::string key = "1 1 1 1 1 1 " + std::to_string(modulus) + " 10";
    int answer = TUSBChallenge(key).answer(challenge);
    if (answer != expected && answer % 6 == expected % 6) otherKey = key;
  }
  ASSERT_FALSE(otherKey.empty());
  // The other key is given to the source; the simulated amplifier goes on expecting the answer of
  // the default key.
  Settings settings(otherKey);
  auto owned = std::make_unique<SimulatedAmplifier>(300000, quiet);
  auto* amplifier = owned.get();
  TUSBSource source(std::move(owned));
  source.start();
  EXPECT_TRUE(processEventsUntil([&] { return !source.isHealthy(); }));
  EXPECT_FALSE(amplifier->answerAccepted());
}

namespace {

// Counts what the driver reports and notes the moment of the stop inside the callback, so the
// measured delay leaves out the test's own waiting loop.
struct StopWatcher : IErgoDriverObserver {
  void onData(TErgoDriver*) override { ++chunks; }
  void onStop(TErgoDriver*) override {
    ++stops;
    stoppedAt = std::chrono::steady_clock::now();
  }
  void onError(TErgoDriver*, const std::string& text) override { errors.push_back(text); }

  int chunks = 0;
  int stops = 0;
  std::chrono::steady_clock::time_point stoppedAt;
  std::vector<std::string> errors;
};

}  // namespace

TEST(USBSourceDevice, AnUnpluggedOrSilentAmplifierEndsAcquisitionWithinTheReadTimeOut) {
  for (bool unplug : {true, false}) {
    SCOPED_TRACE(unplug ? "unplugged" : "silent");
    auto owned = std::make_unique<SimulatedAmplifier>(300000, quiet);
    auto* amplifier = owned.get();
    TUSBSource source(std::move(owned));
    TBufferedSignal<short> signal(1024, 20480, 13, 250);
    TVclErgoDriver driver(&source, &signal);
    StopWatcher watcher;
    driver.observers.push_back(&watcher);
    driver.start();
    // Two chunks show that data is flowing before the failure is provoked.
    ASSERT_TRUE(processEventsUntil([&] { return watcher.chunks >= 2; }));
    auto failedAt = std::chrono::steady_clock::now();
    if (unplug)
      amplifier->unplug();
    else
      amplifier->silence();
    ASSERT_TRUE(processEventsUntil([&] { return watcher.stops == 1; }));
    // The allowance is the device's read time-out in milliseconds plus half a second for the stop
    // to reach the observer.
    EXPECT_LT(watcher.stoppedAt - failedAt, std::chrono::milliseconds(TUSBErgoDevice::readTimeout + 500));
    driver.stop();
    // A lost amplifier ends as a stop and an unhealthy source, without an onError call.
    EXPECT_TRUE(watcher.errors.empty());
    EXPECT_FALSE(source.isHealthy());
  }
}

TEST(USBSourceDevice, WithoutAConverterAttachedTheAmplifierIsNotFound) {
  try {
    // The default constructor looks for real hardware, so this test needs a machine with no
    // converter plugged in.
    TUSBSource source;
    FAIL() << "found an amplifier";
  } catch (const ErgoError& e) {
    EXPECT_STREQ(e.what(), "No se pudo abrir el dispositivo USB (verifique que se encuentre conectado)");
  }
}
