// Tests ended by a crash: stress_run is killed with SIGKILL at several moments of a ten-
// minute test. The study must reopen with every sample and beat it was handed up to then,
// and opening it for review must give it the after-test processing: its classes and
// analyses then equal those of the processing that follows a test that ends normally,
// over the same samples and beats.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "AfterTestProcessing.h"
#include "StartupLabels.h"
#include "TErgoStudy.h"
#include "TTrend.h"
#include "TValue.h"
#include "TValueArray.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

namespace {

constexpr int headerSize = TVclErgoDatabase::ecgHeaderSize;
constexpr int frameBytes = 13 * 2;
const char* const studyFiles[] = {".study", ".ecg", ".beats", ".class", ".averages", ".events", ".report"};

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long fileSize(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : 0;
}

// stress_run on the demonstration recording, ten minutes of the Bruce protocol.
pid_t startRun(const std::filesystem::path& data) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::freopen("/dev/null", "w", stdout);
    ::execl(ONDRELIX_STRESS_RUN, "stress_run", "--recording", ONDRELIX_SOURCE_DIR "/livetest/demo.ecg",
            "--protocol", "Bruce", "--data", data.c_str(), "--finish-at", "600", nullptr);
    ::_exit(127);
  }
  return child;
}

class InterruptedRun : public ::testing::Test {
 protected:
  InterruptedRun() { useStartupLabels(); }

  std::filesystem::path study(const std::filesystem::path& data, const char* extension) const {
    return data / (std::string("00000001") + extension);
  }

  // Every study file of the two folders, byte for byte.
  void expectSameStudyFiles(const std::filesystem::path& a, const std::filesystem::path& b) const {
    for (const char* extension : studyFiles) {
      SCOPED_TRACE(extension);
      EXPECT_TRUE(fileBytes(study(a, extension)) == fileBytes(study(b, extension)));
    }
  }

  // Opens the study for review, saves what its analyses found and closes it; the note.
  static std::string review(const std::filesystem::path& data) {
    TVclErgoDatabase database(data, data / "DB.ini");
    std::string note;
    TErgoStudy* study = openStudyForReview(database, 1, nullptr, note);
    EXPECT_NE(study, nullptr);
    if (!study) return note;
    EXPECT_EQ(study->status, TErgoStudy::processedStudy);
    database.saveStudy(*study);
    database.closeStudy(study);
    return note;
  }

  // The beats reach the recording's end, and the maxima are the stages' (the demonstration
  // recording beats at about 75 bpm).
  static void expectCompleted(const std::filesystem::path& data, size_t frames) {
    TVclErgoDatabase database(data, data / "DB.ini");
    TErgoStudy* study = database.openStudy(1);
    ASSERT_NE(study, nullptr);
    TBeat last;
    ASSERT_TRUE(study->beatList->getLast(last));
    EXPECT_GT(last.getMeasure(0, TBeat::fiducialTime), frames / 250.0 - 1.5);
    const auto& rates = static_cast<TValueArray*>(study->resultSet->getResult("BPM_PER_STAGE"))->values;
    if (!rates.empty()) {  // a stage was closed before the crash
      const double maxRate = static_cast<TValue*>(study->resultSet->getResult("MAX_BPM"))->value;
      EXPECT_EQ(maxRate, *std::max_element(rates.begin(), rates.end()));
      EXPECT_GT(maxRate, 60);
      EXPECT_GT(static_cast<TValue*>(study->resultSet->getResult("MAX_METS"))->value, 0);
    }
    database.closeStudy(study);
  }

  // A whole run into the folder.
  static void runToTheEnd(const std::filesystem::path& data) {
    int status = 0;
    ::waitpid(startRun(data), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  TempDir temp;
};

TEST_F(InterruptedRun, AKilledTestKeepsItsRecordingAndIsProcessedWhenOpened) {
  const std::filesystem::path whole = temp / "whole";
  ASSERT_NO_FATAL_FAILURE(runToTheEnd(whole));
  const std::string wholeSamples = fileBytes(study(whole, ".ecg")).substr(headerSize);
  TVclErgoDatabase wholeDatabase(whole, whole / "DB.ini");
  TErgoStudy* wholeStudy = wholeDatabase.openStudy(1);
  ASSERT_NE(wholeStudy, nullptr);

  for (double part : {0.2, 0.5, 0.8}) {
    SCOPED_TRACE(part);
    const std::filesystem::path killed = temp / ("killed" + std::to_string(static_cast<int>(part * 100)));
    const pid_t run = startRun(killed);
    int status = 0;
    const long killAt = headerSize + static_cast<long>(part * wholeSamples.size());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (fileSize(study(killed, ".ecg")) < killAt && std::chrono::steady_clock::now() < deadline &&
           ::waitpid(run, &status, WNOHANG) == 0)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(run, SIGKILL);
    ::waitpid(run, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended before it was killed";

    // Every whole frame recorded is the uninterrupted run's.
    const std::string samples = fileBytes(study(killed, ".ecg")).substr(headerSize);
    const size_t frames = samples.size() / frameBytes;
    ASSERT_GT(frames, 0u);
    ASSERT_LT(frames * frameBytes, wholeSamples.size());
    EXPECT_TRUE(samples.compare(0, frames * frameBytes, wholeSamples, 0, frames * frameBytes) == 0);

    // The test that ends normally over the same samples and beats: the processing that
    // follows the live part.
    const std::filesystem::path reference =
        temp / ("reference" + std::to_string(static_cast<int>(part * 100)));
    std::filesystem::copy(killed, reference);
    {
      TVclErgoDatabase database(reference, reference / "DB.ini");
      TErgoStudy* recorded = database.openStudy(1);
      ASSERT_NE(recorded, nullptr);
      completeInterruptedTest(*recorded);
      TErgoStudy* processed = processRecordedStudy(database, recorded, nullptr);
      ASSERT_NE(processed, nullptr);
      database.saveStudy(*processed);
      database.closeStudy(processed);
    }

    {
      TVclErgoDatabase database(killed, killed / "DB.ini");
      TErgoStudy* reopened = database.openStudy(1);
      ASSERT_NE(reopened, nullptr);
      EXPECT_EQ(reopened->status, TErgoStudy::newStudy);
      EXPECT_EQ(reopened->signal->getSampleCount(), static_cast<int>(frames));
      const int beats = reopened->beatList->getCount();
      EXPECT_GT(beats, 0);
      EXPECT_LT(beats, wholeStudy->beatList->getCount());
      for (int i = 0; i < beats; ++i) {
        TBeat beat, wholeBeat;
        ASSERT_TRUE(reopened->beatList->getBeat(i, beat));
        ASSERT_TRUE(wholeStudy->beatList->getBeat(i, wholeBeat));
        // The classification rewrote the whole run's beat records, which can take a
        // millisecond off their stored times.
        ASSERT_NEAR(beat.time, wholeBeat.time, 0.0011) << i;
        ASSERT_EQ(beat.valid, wholeBeat.valid) << i;
        ASSERT_NEAR(beat.getGlobalValue(TBeat::rrInterval), wholeBeat.getGlobalValue(TBeat::rrInterval),
                    0.0011)
            << i;
      }
      EXPECT_EQ(reopened->classification->getClassCount(), 0);
      database.closeStudy(reopened);
    }
    const std::string note = review(killed);
    EXPECT_NE(note.find("se interrumpió"), std::string::npos) << note;
    expectSameStudyFiles(killed, reference);
    EXPECT_GT(fileSize(study(killed, ".class")), 0);
    expectCompleted(killed, frames);

    // Processed once, the study opens for review as it is.
    const std::string processedFiles = fileBytes(study(killed, ".class"));
    EXPECT_EQ(review(killed), "");
    EXPECT_EQ(fileBytes(study(killed, ".class")), processedFiles);
  }
  wholeDatabase.closeStudy(wholeStudy);
}

// A processing that ended part way, and classes lost with a damaged class file: opening
// for review classifies the beats anew, into the classes a whole processing made.
TEST_F(InterruptedRun, OpeningForReviewRedoesAProcessingThatDidNotEnd) {
  const std::filesystem::path whole = temp / "whole";
  ASSERT_NO_FATAL_FAILURE(runToTheEnd(whole));
  const std::string classes = fileBytes(study(whole, ".class"));

  // Killed after the classes were written, before the study was marked processed.
  const std::filesystem::path unmarked = temp / "unmarked";
  std::filesystem::copy(whole, unmarked);
  std::string index = fileBytes(unmarked / "STUDIES");
  const size_t processed = index.find("PROCESSED_STUDY");
  ASSERT_NE(processed, std::string::npos);
  index.replace(processed, 15, "NEW_STUDY");
  std::ofstream(unmarked / "STUDIES", std::ios::binary) << index;
  EXPECT_NE(review(unmarked).find("se interrumpió"), std::string::npos);
  EXPECT_TRUE(fileBytes(study(unmarked, ".class")) == classes);

  const std::filesystem::path damaged = temp / "damaged";
  std::filesystem::copy(whole, damaged);
  std::ofstream(study(damaged, ".class"), std::ios::binary) << classes.substr(0, classes.size() / 2);
  EXPECT_NE(review(damaged).find("se habían perdido"), std::string::npos);
  EXPECT_TRUE(fileBytes(study(damaged, ".class")) == classes);
  EXPECT_TRUE(std::filesystem::exists(study(damaged, ".class.damaged")));
}

// The class file with every label of a class other than the fixed two written "%U", as the
// processing left it when the labels were written after the file.
std::string withoutLabels(std::string classes) {
  const auto number = [&](size_t at) {
    int32_t value = 0;
    std::memcpy(&value, classes.data() + at, sizeof value);
    return static_cast<long>(value);
  };
  constexpr long leads = 13;
  for (size_t at = 0; at + 72 <= classes.size();) {
    if (number(at) > 0) {
      std::fill_n(classes.begin() + static_cast<long>(at) + 4, 64, '\0');
      classes.replace(at + 4, 2, "%U");
    }
    const long members = number(at + 68), length = number(at + 72 + 4 * members);
    at += 92 + 4 * members + 8 * leads * length + 20 * leads;
  }
  return classes;
}

// Processing writes the labels with the classes, before the study is marked processed; a
// class file that cannot be written is told, and the study is processed again when opened.
// A processed study whose classes lost their labels is classified again when opened.
TEST_F(InterruptedRun, AStudyWhoseClassesDidNotReachTheDiskIsClassifiedAgain) {
  const std::filesystem::path whole = temp / "whole";
  ASSERT_NO_FATAL_FAILURE(runToTheEnd(whole));
  const std::string classes = fileBytes(study(whole, ".class"));
  ASSERT_NE(classes.find("%N"), std::string::npos);

  const std::filesystem::path unlabelled = temp / "unlabelled";
  std::filesystem::copy(whole, unlabelled);
  std::ofstream(study(unlabelled, ".class"), std::ios::binary) << withoutLabels(classes);
  EXPECT_NE(review(unlabelled).find("no se habían guardado"), std::string::npos);
  EXPECT_TRUE(fileBytes(study(unlabelled, ".class")) == classes);

  // Not yet processed, with a class file that cannot be written.
  const std::filesystem::path full = temp / "full";
  std::filesystem::copy(whole, full);
  std::string index = fileBytes(full / "STUDIES");
  index.replace(index.find("PROCESSED_STUDY"), 15, "NEW_STUDY");
  std::ofstream(full / "STUDIES", std::ios::binary) << index;
  std::filesystem::create_directory(study(full, ".class.new"));
  {
    TVclErgoDatabase database(full, full / "DB.ini");
    std::string note;
    try {
      openStudyForReview(database, 1, nullptr, note);
      ADD_FAILURE() << "the processing did not fail";
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find("00000001.class"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(database.isStudyOpen(1));
  }
  EXPECT_NE(fileBytes(full / "STUDIES").find("ACQUIRED_STUDY"), std::string::npos);
  std::filesystem::remove(study(full, ".class.new"));
  EXPECT_NE(review(full).find("no llegó al final"), std::string::npos);
  EXPECT_TRUE(fileBytes(study(full, ".class")) == classes);
}

// A test cut short, in a data folder that cannot be written: opening it for review is refused
// at its first save, naming the study document in the user's language, and no file changes.
TEST_F(InterruptedRun, ATestCutShortInAReadOnlyFolderIsRefusedNamingItsDocument) {
  const std::filesystem::path data = temp / "killed";
  const pid_t run = startRun(data);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (fileSize(study(data, ".ecg")) < headerSize + 60L * 250 * frameBytes &&
         std::chrono::steady_clock::now() < deadline && ::waitpid(run, &status, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ::kill(run, SIGKILL);
  ::waitpid(run, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
  { TVclErgoDatabase settle(data, data / "DB.ini"); }  // leftovers of the kill cleaned
  const std::string beats = fileBytes(study(data, ".beats"));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path()))
    std::filesystem::permissions(
        entry.path(), entry.is_directory() ? std::filesystem::perms(0755) : std::filesystem::perms(0644));
  for (const auto& entry : std::filesystem::directory_iterator(data))
    std::filesystem::permissions(entry.path(), std::filesystem::perms(0444));
  std::filesystem::permissions(data, std::filesystem::perms(0555));
  std::filesystem::permissions(temp.path(), std::filesystem::perms(0755));
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
        TVclErgoDatabase database(data, data / "DB.ini");
        std::string note;
        try {
          openStudyForReview(database, 1, nullptr, note);
        } catch (const std::exception& error) {
          std::cerr << error.what();
          std::_Exit(
              std::string(error.what())
                      .starts_with("No se puede crear el archivo \"" + study(data, ".study").string() + "\".")
                  ? 0
                  : 1);
        }
        std::_Exit(2);
      },
      ::testing::ExitedWithCode(0), "");
  std::filesystem::permissions(data, std::filesystem::perms(0755));
  EXPECT_TRUE(fileBytes(study(data, ".beats")) == beats);
}

// The test's end reaches the disk before its processing: a class file that cannot be written
// leaves every stage and the whole trend, and the next opening processes them without
// completing the test again.
TEST_F(InterruptedRun, AProcessingThatFailsLeavesTheWholeTest) {
  const std::filesystem::path whole = temp / "whole";
  ASSERT_NO_FATAL_FAILURE(runToTheEnd(whole));
  const std::filesystem::path failed = temp / "failed";
  std::filesystem::create_directories(study(failed, ".class.new"));
  int status = 0;
  ::waitpid(startRun(failed), &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "the processing did not fail";
  std::filesystem::remove(study(failed, ".class.new"));

  const auto measure = [](const std::filesystem::path& data, int& stages, int& trend, int& beats) {
    TVclErgoDatabase database(data, data / "DB.ini");
    TErgoStudy* opened = database.openStudy(1);
    ASSERT_NE(opened, nullptr);
    stages = opened->protocol->getStageCount();
    trend = static_cast<TTrend*>(opened->resultSet->getResult("BPM_TREND"))->getCount();
    beats = opened->beatList->getCount();
    database.closeStudy(opened);
  };
  int stages = 0, trend = 0, beats = 0, wholeStages = 0, wholeTrend = 0, wholeBeats = 0;
  ASSERT_NO_FATAL_FAILURE(measure(whole, wholeStages, wholeTrend, wholeBeats));
  ASSERT_NO_FATAL_FAILURE(measure(failed, stages, trend, beats));
  EXPECT_EQ(stages, wholeStages);
  EXPECT_EQ(trend, wholeTrend);
  EXPECT_EQ(beats, wholeBeats);
  EXPECT_NE(fileBytes(failed / "STUDIES").find("ACQUIRED_STUDY"), std::string::npos);

  const std::string note = review(failed);
  EXPECT_NE(note.find("no llegó al final"), std::string::npos) << note;
  EXPECT_TRUE(fileBytes(study(failed, ".class")) == fileBytes(study(whole, ".class")));
  EXPECT_TRUE(fileBytes(study(failed, ".beats")) == fileBytes(study(whole, ".beats")));
}

}  // namespace
