/*
 * Sorts the recordings of a folder into those to list and those passed over. The constructor
 * gathers the paths first, then hands them in order to scanFile, which reads one header, parses it
 * and adds at most one entry to one of the two lists. A header that fails to read or parse ends
 * only its own file, while a failed listing of the folder throws out of the constructor.
 */
#include "RecordingScan.h"

#include <algorithm>
#include <chrono>

#include "ErgoError.h"
#include "SystemReason.h"
#include "TVclErgoDatabase.h"
#include "XmlStore.h"
#include "XmlUtil.h"

RecordingScan::RecordingScan(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // With an error code the iterator does not throw on a failed step, so the loop stops on the code
  // and the test after it tells a broken listing from a finished one.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error))
    if (entry->is_regular_file() && entry->path().extension() == ".ecg") files.push_back(entry->path());
  if (error)
    throw ErgoError("RecordingScan : no se pudo leer la carpeta \"" + folder.string() +
                    "\": " + i18n::systemReason(error.value()));
  // Directory iteration has no specified order; the paths share one folder, so sorting them orders
  // by file name.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) scanFile(file);
}

void RecordingScan::scanFile(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  std::string header;
  try {
    header = TVclErgoDatabase::readEcgHeaderText(file);
  } catch (const ErgoError& error) {
    passedOver_.push_back({name, Reason::unreadable, error.what()});
    return;
  }
  pugi::xml_document document;
  try {
    xmlstore::parse(header, document);
  } catch (const XmlParseError&) {
    passedOver_.push_back({name, Reason::damagedHeader, {}});
    return;
  }
  const pugi::xml_node root = document.document_element();
  // Well-formed XML with another root enters neither list, so no reason is recorded for it.
  if (std::string_view(root.name()) != "ergoFile") return;

  Found found{name, {}, {}};
  const pugi::xml_node patient = root.child("patient");
  found.patient = elementText(patient.child("name"));
  if (const pugi::xml_node surname = patient.child("surname")) found.patient += " " + elementText(surname);
  if (const pugi::xml_node recorded = root.child("recordingDateTime")) {
    const std::string digits = trimmed(elementText(recorded));
    // A blank time leaves `recorded` empty and the file is still listed; only text that
    // parseDateTime refuses passes it over.
    if (!digits.empty()) {
      found.recorded = parseDateTime(digits);
      if (!found.recorded) {
        passedOver_.push_back({name, Reason::invalidDate, digits});
        return;
      }
    }
  }
  found_.push_back(std::move(found));
}

std::optional<RecordingScan::DateTime> RecordingScan::parseDateTime(std::string_view digits) {
  // Checking length and digits first lets `field` cut and convert without further tests.
  if (digits.size() != 14 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const auto field = [&](size_t at, size_t length) {
    int value = 0;
    for (const char c : digits.substr(at, length)) value = value * 10 + (c - '0');
    return value;
  };
  const DateTime read{field(0, 4), field(4, 2), field(6, 2), field(8, 2), field(10, 2), field(12, 2)};
  const std::chrono::year_month_day date{std::chrono::year(read.year),
                                         std::chrono::month(static_cast<unsigned>(read.month)),
                                         std::chrono::day(static_cast<unsigned>(read.day))};
  // The calendar check refuses "20230229101500", as 2023 has no 29 February. std::chrono accepts
  // year 0, so that needs its own test.
  if (read.year < 1 || !date.ok() || read.hour > 23 || read.minute > 59 || read.second > 59)
    return std::nullopt;
  return read;
}
