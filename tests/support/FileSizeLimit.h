#pragma once
// A full disk without mounting one: `body` runs in a child process whose files may not
// grow past `limit` bytes, so that a write beyond it fails with EFBIG (SIGXFSZ ignored)
// and a write across it is cut at the limit. Returns what the body returned, or a note of
// how the child ended otherwise. Only for single-threaded test programs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <cstdio>
#include <functional>
#include <string>

inline std::string runWithFileSizeLimit(long limit, const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit size{};
    getrlimit(RLIMIT_FSIZE, &size);
    size.rlim_cur = static_cast<rlim_t>(limit);
    std::string result = setrlimit(RLIMIT_FSIZE, &size) == 0 ? body() : "no file-size limit";
    for (size_t at = 0; at < result.size();) {
      const ssize_t n = write(channel[1], result.data() + at, result.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(channel[1]);
  std::string result;
  char buffer[512];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
    result.append(buffer, static_cast<size_t>(n));
  close(channel[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return "no child";
  if (!WIFEXITED(status)) return "child ended by signal " + std::to_string(WTERMSIG(status));
  return result;
}
