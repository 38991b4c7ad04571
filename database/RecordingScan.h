#pragma once
// The recordings of a folder as the import lists them: every ".ecg" file whose header's
// root is "ergoFile", in name order, with its patient and recording time. A file that
// does not read, whose header is not XML or whose recording time is no date and time
// ("00000000000000") is passed over and kept with the reason, and the scan goes on.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RecordingScan {
 public:
  // The 14 digits "yyyymmddhhnnss" of a header, read as fields.
  struct DateTime {
    int year, month, day, hour, minute, second;
  };
  struct Found {
    std::string fileName;  // with its extension, without the folder
    // "patient" / "name", a blank and "patient" / "surname", each part only when present.
    std::string patient;
    // None when the header has no recording time or an empty one.
    std::optional<DateTime> recorded;
  };
  enum class Reason { unreadable, damagedHeader, invalidDate };
  struct PassedOver {
    std::string fileName;
    Reason reason;
    std::string detail;  // the system's message for an unreadable file, the date text for a date
  };

  // Scans the folder; one that cannot be listed raises, naming it and the reason.
  explicit RecordingScan(const std::filesystem::path& folder);

  const std::vector<Found>& found() const { return found_; }
  const std::vector<PassedOver>& passedOver() const { return passedOver_; }

  // The date and time of 14 digits making a valid date (year from 1) and time; none
  // otherwise.
  static std::optional<DateTime> parseDateTime(std::string_view digits);

 private:
  void scanFile(const std::filesystem::path& file);

  std::vector<Found> found_;
  std::vector<PassedOver> passedOver_;
};
