/*
 * Checks what a scan of a folder makes of good, damaged and unrelated files. The test fills a
 * temporary folder, with header() giving the XML text and writeRecording() padding it to the 4096
 * bytes before the samples, and then builds a RecordingScan, which does its work in the
 * constructor, so the folder must be complete by then. Files end in found(), in passedOver() with
 * a reason, or in neither; both lists are compared by position and follow the file names.
 */
#include "RecordingScan.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ErgoError.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

// A sample file: the header text, zero bytes up to 4096, then a few samples.
void writeRecording(const fs::path& file, const std::string& header) {
  std::string bytes = header;
  // The zero bytes end the header text, so a reader can tell where the XML stops before the
  // samples begin.
  bytes.resize(4096, '\0');
  bytes += std::string(26, '\x01');
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string header(const std::string& patient, const std::string& date) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ergoFile version=\"1\"><studyID>3</studyID>" +
         patient + date + "</ergoFile>";
}

TEST(RecordingScan, ListsRecordingsAndPassesOverDamagedOnesWithoutStopping) {
  TempDir folder;
  // \xE9 is "é" in ISO-8859-1, the encoding the header declares; the scan must give it back as
  // UTF-8.
  writeRecording(folder / "a-bueno.ecg",
                 header("<patient><name>Ana</name><surname>P\xE9rez</surname></patient>",
                        "<recordingDateTime>20240311093005</recordingDateTime>"));
  writeRecording(folder / "b-dañado.ecg", "<ergoFile><patient><name>Ana</name></ergoF");
  writeRecording(folder / "c-sin-fecha.ecg", header("<patient><name>Eva</name></patient>",
                                                    "<recordingDateTime>00000000000000</recordingDateTime>"));
  writeRecording(folder / "d-sin-nombre.ecg", header("<patient><surname>G\xF3mez</surname></patient>", ""));
  writeRecording(folder / "e-otro.ecg", "<otherFile><patient><name>X</name></patient></otherFile>");
  // A blank date counts as no date and the file is listed, while the fourteen zeros of
  // c-sin-fecha.ecg are an invalid date and it is not.
  writeRecording(folder / "f-vacio.ecg", header("", "<recordingDateTime> </recordingDateTime>"));
  writeRecording(folder / "g-mes13.ecg", header("", "<recordingDateTime>20241301000000</recordingDateTime>"));
  writeRecording(folder / "h-otro.txt", header("<patient><name>Ana</name></patient>", ""));
  fs::create_directory(folder / "i-carpeta.ecg");
  std::ofstream(folder / "j-cero.ecg");
  fs::create_symlink(folder / "no-existe.ecg", folder / "k-enlace-roto.ecg");
  // Spaces fill the header to exactly 4096 bytes, so no zero byte ends it; the reader must stop at
  // that size and not run into the samples.
  std::string unterminated = header("<patient><name>Luis</name></patient>", "");
  unterminated += std::string(4096 - unterminated.size(), ' ');
  std::ofstream(folder / "l-sin-cero.ecg", std::ios::binary) << unterminated << "\x01\x02";
  fs::create_symlink("/proc/self/mem", folder / "m-ilegible.ecg");  // opens, but reading at 0 fails

  const RecordingScan scan(folder.path());
  // Four files are listed and five passed over; the other root element, the .txt file, the folder
  // and the broken link appear in neither list.
  ASSERT_EQ(scan.found().size(), 4u);
  EXPECT_EQ(scan.found()[0].fileName, "a-bueno.ecg");
  EXPECT_EQ(scan.found()[0].patient, "Ana Pérez");
  ASSERT_TRUE(scan.found()[0].recorded);
  const RecordingScan::DateTime& when = *scan.found()[0].recorded;
  EXPECT_EQ(std::vector<int>({when.year, when.month, when.day, when.hour, when.minute, when.second}),
            std::vector<int>({2024, 3, 11, 9, 30, 5}));
  EXPECT_EQ(scan.found()[1].fileName, "d-sin-nombre.ecg");
  // The space between name and surname stays when the name is missing, but "Luis", without a
  // surname, gets none after it.
  EXPECT_EQ(scan.found()[1].patient, " Gómez");
  EXPECT_FALSE(scan.found()[1].recorded);
  EXPECT_EQ(scan.found()[2].fileName, "f-vacio.ecg");
  EXPECT_EQ(scan.found()[2].patient, "");
  EXPECT_FALSE(scan.found()[2].recorded);
  EXPECT_EQ(scan.found()[3].fileName, "l-sin-cero.ecg");
  EXPECT_EQ(scan.found()[3].patient, "Luis");

  using Reason = RecordingScan::Reason;
  const std::vector<std::tuple<std::string, Reason, std::string>> passedOver = {
      {"b-dañado.ecg", Reason::damagedHeader, ""},
      {"c-sin-fecha.ecg", Reason::invalidDate, "00000000000000"},
      {"g-mes13.ecg", Reason::invalidDate, "20241301000000"},
      {"j-cero.ecg", Reason::damagedHeader, ""},
      {"m-ilegible.ecg", Reason::unreadable, "No se puede leer"},
  };
  ASSERT_EQ(scan.passedOver().size(), passedOver.size());
  for (size_t i = 0; i < passedOver.size(); ++i) {
    EXPECT_EQ(scan.passedOver()[i].fileName, std::get<0>(passedOver[i]));
    EXPECT_EQ(scan.passedOver()[i].reason, std::get<1>(passedOver[i]));
    // An empty expected detail is found in whatever text there is, so those rows check the name
    // and the reason only.
    EXPECT_NE(scan.passedOver()[i].detail.find(std::get<2>(passedOver[i])), std::string::npos)
        << scan.passedOver()[i].detail;
  }
}

TEST(RecordingScan, RecordingTimesAreWholeValidDates) {
  // The valid rows are a leap day and year 1. The others break one rule each: 29 February in a
  // common year, zero month and day, hour 24, minute 60, 13 or 15 digits, 14 characters with
  // dashes, and 31 April.
  const std::pair<const char*, bool> cases[] = {
      {"20240229235959", true},  {"20230229120000", false},  {"00000000000000", false},
      {"00010101000000", true},  {"20240311240000", false},  {"20240311236000", false},
      {"2024031109300", false},  {"202403110930000", false}, {"2024-3-1109300", false},
      {"20240431120000", false},
  };
  for (const auto& [digits, valid] : cases)
    EXPECT_EQ(RecordingScan::parseDateTime(digits).has_value(), valid) << digits;
}

TEST(RecordingScan, AFolderThatCannotBeListedRaises) {
  TempDir folder;
  EXPECT_THROW(RecordingScan(folder / "no-existe"), ErgoError);
}

}  // namespace
