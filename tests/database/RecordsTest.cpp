/*
 * Fixes how the text fields of the records cut and convert what is assigned to them, and how wide
 * they are. Text goes in as UTF-8 and str() gives UTF-8 back, but the width counts characters, one
 * of which is always kept free.
 */
#include <gtest/gtest.h>

#include "PatientRecord.h"
#include "StudyRecord.h"

namespace {

TEST(FixedText, CutsToTheWidthLessOneCharacter) {
  StudyRecord record;
  record.comments = std::string(250, 'x');
  EXPECT_EQ(record.comments.str().size(), 99u);
  // 99 characters are the most a width of 100 holds, so this text comes back uncut.
  record.comments = std::string(99, 'x');
  EXPECT_EQ(record.comments.str().size(), 99u);
  record.conclusion = std::string(conclusionWidth + 10, 'x');
  EXPECT_EQ(record.conclusion.str().size(), conclusionWidth - 1);
}

TEST(FixedText, KeepsIso88591TextOnCharacterBoundaries) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The gender field has a width of 10, so at most nine characters return. "12345678é" is nine
  // characters but ten bytes, which shows that bytes are not what is counted. A character outside
  // ISO-8859-1 becomes a single "?", as the emoji show, and so does a byte that is not valid
  // UTF-8.
  const Case cases[] = {
      {"Muñoz", "Muñoz"},
      {"ñññññññññññ", "ñññññññññ"},  // nine characters fit a width of 10
      {"Ωmega", "?mega"},            // outside ISO-8859-1
      {"a€b", "a?b"},
      {"x\xff\xfey", "x??y"},       // not UTF-8
      {"12345678é0", "12345678é"},  // cut before the multibyte character's end
      {"\xc3", "?"},                // truncated sequence
      {"😀😀😀😀😀😀😀😀😀😀😀", "?????????"},
  };
  for (const Case& c : cases) {
    PatientRecord record;
    record.gender = c.in;
    EXPECT_EQ(record.gender.str(), c.out) << c.in;
  }
}

TEST(Records, FieldWidths) {
  StudyRecord s;
  // These are checked when the file is compiled; the records serve only to name the field types.
  static_assert(sizeof(s.id) == 4 && sizeof(s.patientId) == 4 && sizeof(s.status) == 4);
  static_assert(decltype(s.studyDateTime)::width == 16 && decltype(s.recordingDateTime)::width == 16);
  static_assert(decltype(s.ECGSampleFormat)::width == 50 && decltype(s.ECGSamplingRate)::width == 10);
  static_assert(decltype(s.ECGChannels)::width == 10 && decltype(s.ECGResolution)::width == 10);
  static_assert(decltype(s.ECGGainMin)::width == 10 && decltype(s.ECGGainMax)::width == 10);
  static_assert(decltype(s.patientAge)::width == 10 && decltype(s.patientTrainingZoneSubMax)::width == 10);
  static_assert(decltype(s.institutionName)::width == 50 && decltype(s.referringDoctorName)::width == 50);
  static_assert(decltype(s.treatment)::width == 100 && decltype(s.comments)::width == 100);
  static_assert(decltype(s.conclusion)::width == conclusionWidth && decltype(s.protocolType)::width == 20);
  PatientRecord p;
  static_assert(decltype(p.name)::width == 50 && decltype(p.gender)::width == 10);
  static_assert(decltype(p.birthDate)::width == 16 && decltype(p.phoneNumber)::width == 50);
  SUCCEED();
}

}  // namespace
