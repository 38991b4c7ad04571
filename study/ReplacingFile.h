#pragma once
// A file written beside its target as "<name>.new", synced and then renamed over the
// target, so that the target is always either the old file or the complete new one.
// Used for every XML file of a study and of the database.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <pugixml.hpp>

class ReplacingFile : public pugi::xml_writer {
 public:
  // Creates "<target>.new"; raises a message naming the target and the system's reason.
  explicit ReplacingFile(const std::filesystem::path& target);
  // Removes the new file unless it was committed.
  ~ReplacingFile() override;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Keeps the first failure for commit().
  void write(const void* data, size_t size) override;
  // Syncs the new file and puts it in the target's place; a failure raises, naming the
  // target and the reason, and leaves the target as it was.
  void commit();

  // Writes the document in ISO-8859-1 in place of the file.
  static void save(const pugi::xml_document& document, const std::filesystem::path& file);
  static void saveBytes(std::string_view bytes, const std::filesystem::path& file);

 private:
  std::filesystem::path target;
  std::filesystem::path temporary;
  int fd = -1;
  int error = 0;
  bool committed = false;
};

enum class FileAction { open, read, create, lock };
// The failure to open, read or create the file (or to lock the folder) in the current language,
// naming it, then the system's text of the errno value (left out when 0).
std::string fileErrorText(FileAction action, const std::filesystem::path& file, int error);
// A descriptor of the file opened for reading; a pipe, device or socket in its place is
// refused at once (raising a message naming it), never waited on or read without end.
int openForReading(const std::filesystem::path& file);
// At most `limit` bytes from the start of the file (all of a shorter file); raises a message
// naming it and the reason when it cannot be read.
std::string readFileStart(const std::filesystem::path& file, size_t limit);
// The whole file, the same way.
std::string readWholeFile(const std::filesystem::path& file);
