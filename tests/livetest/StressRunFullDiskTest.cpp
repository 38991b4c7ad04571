// stress_run on a full disk: the tool runs in a child process whose files may not grow
// past a limit (SIGXFSZ ignored, so that a write beyond it fails with EFBIG and a write
// across it is cut at the limit). The limit holds the catalogues and the study document
// as created, and lets the sample file take its header and 700 frames and a half: the
// tool must name the sample file and the reason and end with a failure status, not wait
// for ever, and the sample file must end with a whole frame.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"

namespace {

using ::testing::HasSubstr;

struct ChildRun {
  bool ended = false;  // within the time allowed
  int status = -1;     // exit status, -1 when ended by a signal
  std::string out, err;
};

// Runs the program with `arguments` under the file-size limit, for at most `allowed`.
ChildRun runWithFileSizeLimit(const std::vector<std::string>& arguments, long limit,
                              std::chrono::seconds allowed) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit size{};
    getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = static_cast<rlim_t>(limit);
    if (setrlimit(RLIMIT_FSIZE, &size) == 0) execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  ChildRun run;
  const auto deadline = std::chrono::steady_clock::now() + allowed;
  pollfd streams[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[] = {&run.out, &run.err};
  for (int open = 2; open > 0;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(streams, 2, static_cast<int>(left.count())) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(streams[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(streams[i].fd);
        streams[i].fd = -1;
        --open;
      }
    }
    run.ended = open == 0;
  }
  if (!run.ended) kill(child, SIGKILL);
  for (const pollfd& stream : streams)
    if (stream.fd >= 0) close(stream.fd);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(StressRunFullDisk, NamesTheSampleFileAndEndsWithAFailure) {
  TempDir temp;
  const auto data = temp / "data";
  constexpr long header = 4096, frame = 26;
  const ChildRun run =
      runWithFileSizeLimit({ONDRELIX_STRESS_RUN, "--recording", ONDRELIX_SOURCE_DIR "/livetest/demo.ecg",
                            "--protocol", "Bruce", "--data", data.string(), "--finish-at", "60"},
                           header + 700 * frame + frame / 2, std::chrono::seconds(60));
  ASSERT_TRUE(run.ended) << "stress_run did not end; it wrote:\n" << run.out << run.err;
  EXPECT_EQ(run.status, 1);
  const auto samples = data / "00000001.ecg";
  EXPECT_THAT(run.err, HasSubstr("error writing file " + samples.string() + ": File too large")) << run.out;
  const auto size = static_cast<long>(std::filesystem::file_size(samples));
  EXPECT_GT(size, header);
  EXPECT_EQ((size - header) % frame, 0) << "a partial frame at the end";
}

}  // namespace
