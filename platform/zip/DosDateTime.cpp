/*
 * Converts between a file's last-write time and the packed local date and time of MS-DOS, reading
 * with stat and storing with utimensat. Seconds are halved when packed, so a round trip can lose
 * one second.
 */
#include "DosDateTime.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace {

constexpr int firstDosYear = 1980;
// The year has seven bits counted from 1980: 1980 + 127 = 2107.
constexpr int lastDosYear = 2107;

}  // namespace

bool GetFileDosDateTime(const std::string& path, uint32_t& dosDateTime) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  std::tm local{};
  if (!::localtime_r(&status.st_mtime, &local)) return false;
  const int year = local.tm_year + 1900;
  // 15 March 2024 packs as 44 << 9 | 3 << 5 | 15 = 22639. Years outside the range do not fit and
  // are replaced below.
  uint32_t date = static_cast<uint32_t>((year - firstDosYear) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  uint32_t time = static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  if (year < firstDosYear) {  // the first and the last moment the form holds
    date = 1 << 5 | 1;
    time = 0;
  } else if (year > lastDosYear) {
    date = (lastDosYear - firstDosYear) << 9 | 12 << 5 | 31;
    time = 23 << 11 | 59 << 5 | 29;
  }
  dosDateTime = date << 16 | time;
  return true;
}

void SetFileDosDateTime(const std::string& path, uint32_t dosDateTime) {
  const uint32_t date = dosDateTime >> 16;
  const uint32_t time = dosDateTime & 0xFFFF;
  std::tm local{};
  local.tm_year = static_cast<int>(date >> 9) + firstDosYear - 1900;
  local.tm_mon = static_cast<int>(date >> 5 & 0x0F) - 1;
  local.tm_mday = static_cast<int>(date & 0x1F);
  local.tm_hour = static_cast<int>(time >> 11);
  local.tm_min = static_cast<int>(time >> 5 & 0x3F);
  local.tm_sec = static_cast<int>(time & 0x1F) * 2;
  // Lets mktime decide whether daylight saving applied on that date; a fixed 0 would shift summer
  // times by an hour.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  // mktime could not express the time, so the file keeps the one it has.
  if (seconds == -1) return;
  // Linux keeps a creation (birth) time but offers no call to set it: only the
  // last-write time takes the member's date.
  const struct timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, {.tv_sec = seconds, .tv_nsec = 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}
