#pragma once
// Internal to the database: failures of the study file objects told with the file's name
// and the system's reason.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "ReplacingFile.h"
#include "StudyFileError.h"
#include "TextFormat.h"
#include "Translation.h"

// 0 when the file opens for reading and writing, else the system's reason. A file that
// opens but that its file object refuses has a damaged content.
inline int openError(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

// The failure again, naming the file: one that the system refused (`reason`, an errno value, not 0)
// is told in the current language with the system's reason; another keeps its text, followed by
// the file when it does not name it yet.
[[noreturn]] inline void namedRethrow(const ErgoError& error, const std::filesystem::path& file, int reason,
                                      FileAction action = FileAction::open) {
  if (reason) throw StudyFileError(file, fileErrorText(action, file, reason));
  const std::string text = error.what();
  if (text.find(file.filename().string()) != std::string::npos) throw StudyFileError(file, text);
  throw StudyFileError(file, text + ": \"" + file.string() + "\"");
}

// Runs a file object's constructor or a write through it; a failure names the file and
// the reason: the errno value the failing call left when writing or creating, else why
// the file does not open.
template <class Action>
auto named(const std::filesystem::path& file, bool writing, Action action) -> decltype(action()) {
  errno = 0;
  try {
    return action();
  } catch (const ErgoError& error) {
    if (writing) namedRethrow(error, file, errno, FileAction::create);
    namedRethrow(error, file, openError(file));
  }
}

// Refuses a file that is not the study's own, saying what disagrees.
[[noreturn]] inline void refuseStudyFile(const std::filesystem::path& file, int study,
                                         const std::string& what) {
  throw StudyFileError(file, i18n::substitute(i18n::_("El archivo \"%s\" no es del estudio %s: %s"),
                                              {file.string(), text::formatInt(study), what}));
}

// Refuses a study whose file is missing.
[[noreturn]] inline void refuseMissingFile(const std::filesystem::path& file, int study) {
  throw StudyFileError(file, i18n::substitute(i18n::_("Falta el archivo \"%s\" del estudio %s."),
                                              {file.string(), text::formatInt(study)}));
}

// Refuses a study one of whose files is a pipe, device or socket, which would be waited on or
// read without end.
inline void refuseSpecialFile(const std::filesystem::path& file, int study) {
  std::error_code unknown;
  const std::filesystem::file_status status = std::filesystem::status(file, unknown);
  if (unknown || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status) ||
      std::filesystem::is_directory(status))
    return;
  throw StudyFileError(file,
                       i18n::substitute(i18n::_("El archivo \"%s\" del estudio %s no es un archivo común."),
                                        {file.string(), text::formatInt(study)}));
}

// Runs a step of opening a study; a failure that does not name its file yet is blamed on
// the file given.
template <class Step>
void blaming(const std::filesystem::path& file, Step step) {
  try {
    step();
  } catch (const StudyFileError&) {
    throw;
  } catch (const std::exception& error) {
    throw StudyFileError(file, error.what());
  }
}
