#pragma once
// Internal to the zip layer: file times in the MS-DOS form of zip members (date in the
// high 16 bits, time in the low 16 bits, two-second steps, local time).
#include <cstdint>
#include <string>

// The file's last-write time; false, leaving the value, when the file is not found.
bool GetFileDosDateTime(const std::string& path, uint32_t& dosDateTime);
// Sets the file's last-write time; the last-access time stays. Does nothing when the
// file cannot be reached.
void SetFileDosDateTime(const std::string& path, uint32_t dosDateTime);
