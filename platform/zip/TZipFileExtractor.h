#pragma once
// Reads a zip archive: its comment, its member names, and members extracted to files
// of the caller's choosing (member names are never used as paths here). Members are
// streamed in pieces of 16384 bytes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TZipFileExtractor {
 public:
  static constexpr size_t maxNameLength = 256;

  // What the archive's directory states of a member.
  struct FileSizes {
    uint64_t compressed = 0;
    uint64_t uncompressed = 0;
  };

  // Opens the archive and reads its directory and comment. Failures are told in the current
  // language, naming the archive: a file that does not open (with the system's reason), one that
  // is not a zip archive, one whose directory or comment cannot be read.
  explicit TZipFileExtractor(const std::string& archivePath);
  ~TZipFileExtractor();
  TZipFileExtractor(const TZipFileExtractor&) = delete;
  TZipFileExtractor& operator=(const TZipFileExtractor&) = delete;

  const std::string& GetComment() const { return comment; }
  int GetFileCount() const { return fileCount; }
  // The stored names of all members in archive order; the position stays.
  std::vector<std::string> GetFileNames();
  // The name of the member that ExtractNextFile extracts next, cut to 256 characters.
  std::string GetNextFilename();

  // The stated sizes of the member of that name (letter case not significant); none
  // when there is none. The position moves to that member.
  std::optional<FileSizes> GetFileSizes(const std::string& memberName);

  // Extraction writes the target anew, dated with the member's date, and never more
  // bytes than the directory states. It throws, naming the archive, when the member cannot be
  // read, and naming the member too when its data fail their check or come out shorter or
  // longer than stated; the part written stays at the target.
  // Extracts the member at the position and moves on; nothing once every member is out.
  void ExtractNextFile(const std::string& targetPath);
  // Extracts the member of that name (letter case not significant) and returns true;
  // false, creating nothing, when there is none. A target that cannot be written is named as
  // `shownTarget` when one is given (a file the user knows, not a working copy).
  bool LocateAndExtractFile(const std::string& memberName, const std::string& targetPath,
                            const std::string& shownTarget = {});

 private:
  struct ArchiveCloser {
    void operator()(void* archive) const;
  };

  std::string currentName();
  void extractCurrentFile(const std::string& targetPath, const std::string& shownTarget = {});
  [[noreturn]] void unreadable() const;
  [[noreturn]] void corrupted(const std::string& member) const;

  std::string archivePath;
  std::unique_ptr<void, ArchiveCloser> archive;
  int fileCount = 0;
  int current = 0;
  std::string comment;
};
