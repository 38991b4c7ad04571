// The live test window's process killed (SIGKILL) in the middle of a recorded test: the
// study reopens with every sample written up to then and its beats, and opening it for
// review gives it its classes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "AfterTestProcessing.h"
#include "StartupLabels.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

namespace {

// A file that does not exist yet counts as 0 bytes, so polling can begin before the window has
// created it.
long fileSize(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : 0;
}

TEST(KilledWindow, AStudyRecordedInTheWindowSurvivesTheKillAndIsProcessedWhenOpened) {
  useStartupLabels();
  TempDir temp;
  const std::filesystem::path data = temp / "data";
  const pid_t window = ::fork();
  // The child becomes the window program with its output discarded. If execl fails, _exit ends the
  // child without running the test program's exit handlers.
  if (window == 0) {
    ::freopen("/dev/null", "w", stdout);
    ::freopen("/dev/null", "w", stderr);
    ::execl(ONDRELIX_LIVE_WINDOW, "live_window", "--speed", "20", "--seconds", "1200", "--data", data.c_str(),
            nullptr);
    ::_exit(127);
  }
  constexpr long headerSize = TVclErgoDatabase::ecgHeaderSize;
  constexpr long frameBytes = 13 * 2;
  // 90 x 250 x 26 = 585000 bytes after the header.
  const long killAt = headerSize + 90L * 250 * frameBytes;  // 90 s of recording
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  int status = 0;
  // waitpid with WNOHANG returns 0 while the window runs, so the loop also stops if the window
  // ends by itself; status then holds a normal exit and the assertion below fails.
  while (fileSize(data / "00000001.ecg") < killAt && std::chrono::steady_clock::now() < deadline &&
         ::waitpid(window, &status, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ::kill(window, SIGKILL);
  ::waitpid(window, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the window ended before it was killed";

  // The division drops a frame cut short by the kill, leaving whole frames to compare with the
  // reopened signal.
  const long samplesOnDisk = (fileSize(data / "00000001.ecg") - headerSize) / frameBytes;
  ASSERT_GE(samplesOnDisk, 90L * 250);
  TVclErgoDatabase database(data, data / "DB.ini");
  std::string note;
  TErgoStudy* study = openStudyForReview(database, 1, nullptr, note);
  ASSERT_NE(study, nullptr);
  EXPECT_FALSE(note.empty());
  EXPECT_EQ(study->signal->getSampleCount(), samplesOnDisk);
  // At least 90 s were recorded, so this asks for roughly one beat per second.
  EXPECT_GT(study->beatList->getCount(), 90);
  EXPECT_GT(study->classification->getClassCount(), 0);
  EXPECT_EQ(study->status, TErgoStudy::processedStudy);
  database.closeStudy(study);
}

}  // namespace
