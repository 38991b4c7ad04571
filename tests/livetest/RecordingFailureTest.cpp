// A study file that cannot be written during a test, as on a full disk: the recording
// stops at the failing hand-over, acquisition ends, and the failure reaches the engine's
// observers as its message, naming the file and the system's reason.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "MainThread.h"
#include "SystemReason.h"
#include "WfdbCountSource.h"

namespace {

using ::testing::HasSubstr;

enum Phase { rest = 0, exercise = 1 };

// Points every descriptor of this process that is open on `file` at /dev/full, so that
// the next write to it fails with ENOSPC; how many it replaced.
int fillDiskUnder(const std::filesystem::path& file) {
  const auto wanted = std::filesystem::canonical(file);
  const int full = open("/dev/full", O_RDWR | O_CLOEXEC);
  int replaced = 0;
  std::vector<int> descriptors;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == wanted && !error)
      descriptors.push_back(std::stoi(entry.path().filename().string()));
  }
  for (const int fd : descriptors) replaced += dup2(full, fd) == fd ? 1 : 0;
  close(full);
  return replaced;
}

// The events file is saved whole at each stage change: a folder in its place refuses it.
int blockEventsFile(const std::filesystem::path& file) {
  std::filesystem::remove(file);
  return std::filesystem::create_directory(file) ? 1 : 0;
}

struct FailingFile {
  const char* name;
  int (*fail)(const std::filesystem::path&);
  std::string reason;  // the system's, in the user's language for the XML files
};

void PrintTo(const FailingFile& file, std::ostream* out) {
  *out << file.name;
}

class RecordingFailure : public EngineTest, public ::testing::WithParamInterface<FailingFile> {
 protected:
  // Queues `seconds` more of the synthetic ECG for the driver thread.
  void put(double seconds) {
    static const SyntheticEcg ecg(13, SyntheticEcg::Options{.rr = 0.8, .rrVariation = 0.02});
    const long end = queued + static_cast<long>(seconds * rate);
    std::vector<char> bytes;
    for (; queued < end; ++queued)
      for (int c = 0; c < 13; ++c) {
        const short count = WfdbCountSource::toCounts(ecg.millivolts(c, static_cast<double>(queued) / rate));
        bytes.push_back(static_cast<char>(count & 0xFF));
        bytes.push_back(static_cast<char>(count >> 8 & 0xFF));
      }
    source.putBytes(bytes);
  }
  bool handedOver() const { return engine->signal->getSampleCount() == queued; }

  long queued = 0;
};

std::vector<std::string> messagesOf(const std::vector<std::string>& events) {
  std::vector<std::string> messages;
  for (const std::string& event : events)
    if (event.rfind("message: ", 0) == 0) messages.push_back(event);
  return messages;
}

TEST_P(RecordingFailure, StopsTheRecordingWithTheFileAndTheReason) {
  Watchdog watchdog(60s, "recording failure");
  const std::filesystem::path file = temp / GetParam().name;
  log.startAtFirstBeat = true;
  log.logData = true;
  // The first stage change comes 10 s into the recording, after the failure.
  TErgoManager& e = startEngine(makeProtocol(0, 0, {{rest, 10}, {exercise, 60, 3}}));
  while (beats->getCount() == 0 && queued < 20 * rate) {
    put(0.5);
    ASSERT_TRUE(processEventsUntil([&] { return handedOver(); }));
  }
  ASSERT_TRUE(e.protocolRunning);
  ASSERT_GT(samples->getSampleCount(), 0);
  ASSERT_LT(samples->getDuration(), 8.0);

  ASSERT_EQ(GetParam().fail(file), 1);
  put(10);
  ASSERT_TRUE(processEventsUntil([&] { return !messagesOf(log.events).empty(); }));
  ASSERT_TRUE(processEventsUntil([&] { return source.stops == 1; }));
  const std::vector<std::string> messages = messagesOf(log.events);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0], HasSubstr("message: Error: "));
  EXPECT_THAT(messages[0], HasSubstr(file.string()));
  EXPECT_THAT(messages[0], HasSubstr(GetParam().reason));
  EXPECT_EQ(log.events.back(), messages[0]) << "a hand-over after the failure";

  // Nothing more is handed over or recorded.
  const int live = e.signal->getSampleCount();
  const int recorded = samples->getSampleCount();
  const int recordedBeats = beats->getCount();
  put(2);
  processEventsFor(100ms);
  EXPECT_EQ(e.signal->getSampleCount(), live);
  EXPECT_EQ(samples->getSampleCount(), recorded);
  EXPECT_EQ(beats->getCount(), recordedBeats);
  e.stop();
  EXPECT_EQ(source.stops, 1);
}

INSTANTIATE_TEST_SUITE_P(StudyFiles, RecordingFailure,
                         ::testing::Values(FailingFile{"1.ecg", fillDiskUnder, std::strerror(ENOSPC)},
                                           FailingFile{"1.beats", fillDiskUnder, std::strerror(ENOSPC)},
                                           FailingFile{"1.averages", fillDiskUnder, std::strerror(ENOSPC)},
                                           FailingFile{"1.events", blockEventsFile,
                                                       i18n::systemReason(EISDIR)}),
                         [](const ::testing::TestParamInfo<FailingFile>& info) {
                           std::string name = info.param.name;
                           return name.substr(name.find('.') + 1);
                         });

}  // namespace
