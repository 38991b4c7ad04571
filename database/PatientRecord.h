#pragma once
// One entry of the patient index ("PATIENTS").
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
