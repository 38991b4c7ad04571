#pragma once
// Writes a list of files and a comment as one new zip archive: each file becomes a
// member named by its file name alone, deflated at zlib's default level and dated with
// the file's last-write time. Files are streamed in pieces of 16384 bytes.
#include <string>
#include <vector>

class TZipFileCreator {
 public:
  void SetComment(const std::string& text) { comment = text; }
  // The file is not read before SaveToFile; the same path may be added twice.
  void AddFile(const std::string& path) { files.push_back(path); }
  // Writes the archive, replacing any file at the path. Failures are told in the current
  // language, naming the archive that cannot be made or completed, or the input file that
  // cannot be read, with the system's reason; an archive left unfinished is removed.
  void SaveToFile(const std::string& archivePath);

 private:
  std::vector<std::string> files;
  std::string comment;
};
