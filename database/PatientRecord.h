#pragma once
// One entry of the patient index ("PATIENTS").
#include <cstddef>
#include <cstdint>

#include "FixedText.h"

struct PatientRecord {
  int32_t id = 0;
  FixedText<50> name;
  FixedText<50> surname;
  FixedText<10> gender;
  FixedText<16> birthDate;
  FixedText<50> personID;
  FixedText<50> hospitalID;
  FixedText<50> socialSecurity;
  FixedText<50> address;
  FixedText<50> city;
  FixedText<50> state;
  FixedText<50> phoneNumber;

  friend bool operator==(const PatientRecord&, const PatientRecord&) = default;
};

// The characters of each text that a study's save keeps in the patient record: fewer than
// most fields hold.
namespace patientkept {

inline constexpr size_t name = 39;
inline constexpr size_t surname = 39;
inline constexpr size_t gender = 9;
inline constexpr size_t birthDate = 15;
inline constexpr size_t personID = 19;
inline constexpr size_t hospitalID = 19;
inline constexpr size_t socialSecurity = 29;
inline constexpr size_t address = 39;
inline constexpr size_t city = 39;
inline constexpr size_t state = 39;
inline constexpr size_t phoneNumber = 29;

}  // namespace patientkept
