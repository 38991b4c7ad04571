/*
 * Creates real archives in a temporary folder with TZipFileCreator and reads them back with
 * TZipFileExtractor: names, sizes, dates, comment and contents. The failure tests compare whole
 * Spanish messages, including the path and the system's reason. For damaged archives a good one is
 * written first, then cut short or patched at fixed offsets of the zip headers, and the test looks
 * at both the message and what was left on disk.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ErrorText.h"
#include "TZipFileCreator.h"
#include "TZipFileExtractor.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so tests that care whether a file exists ask fs::exists
// as well.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Makes the folders on the way. The stream is a temporary that closes at the end of the statement,
// so the file is complete on return.
void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes that deflate poorly enough to need several 16384-byte pieces.
std::string noise(size_t size) {
  std::string bytes(size, '\0');
  unsigned state = 12345;
  // Takes bits 16 to 23 of the state, because the lowest bits of such a generator repeat after a
  // few steps and would compress well. Unsigned overflow wraps by definition, and the fixed start
  // value gives the same bytes on every run.
  for (char& c : bytes) c = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
  return bytes;
}

// memcpy allows any offset, aligned or not. The value is taken in the machine's byte order, which
// matches the zip fields on a little-endian machine; four bytes must be left from the offset on.
uint32_t le32(const std::string& bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

void putLe32(std::string& bytes, size_t at, uint32_t value) {
  std::memcpy(bytes.data() + at, &value, 4);
}

// Changes one 32-bit field of the first member in its local and its central header
// (offsets 14/16 crc, 18/20 compressed size, 22/24 size).
void patchFirstMember(const fs::path& archive, size_t localOffset, uint32_t (*change)(uint32_t)) {
  std::string bytes = readFile(archive);
  const size_t local = bytes.find("PK\x03\x04");
  const size_t central = bytes.find("PK\x01\x02");
  // ASSERT leaves only this helper, not the calling test, which then goes on with the archive
  // unpatched.
  ASSERT_NE(local, std::string::npos);
  ASSERT_NE(central, std::string::npos);
  putLe32(bytes, local + localOffset, change(le32(bytes, local + localOffset)));
  // The central header has one more two-byte field near its start, so the crc at 14 in the local
  // header is at 16 here. Both copies are changed alike, so the headers still agree with each
  // other and only the data contradict them.
  putLe32(bytes, central + localOffset + 2, change(le32(bytes, central + localOffset + 2)));
  writeFile(archive, bytes);
}

// archive() is the same path throughout a test, so each successful save replaces the archive
// before it.
class ZipFile : public ::testing::Test {
 protected:
  fs::path archive() const { return temp / "archive.zip"; }

  // A single-member archive of `size` noisy bytes.
  void writeArchive(size_t size) {
    writeFile(temp / "in" / "00000012.ecg", noise(size));
    TZipFileCreator creator;
    creator.AddFile((temp / "in" / "00000012.ecg").string());
    creator.SaveToFile(archive().string());
  }

  TempDir temp;
};

// Members are stored by bare name, so the two "00000012.ecg" from different folders both stay. A
// lookup by name ignores case and returns the first of them, the big one; the walk reaches the
// second too.
TEST_F(ZipFile, RoundTripByBareNameWithCommentAndDates) {
  // 100000 bytes are more than six pieces of 16384, so copying has to loop and finish with a
  // partial piece.
  const std::string big = noise(100000);
  writeFile(temp / "a" / "00000012.ecg", big);
  writeFile(temp / "b" / "00000012.ecg", "second");
  writeFile(temp / "a" / "00000012.events", "");
  // Thirty days back, so the time of extraction can't pass for the stored date.
  const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(30 * 24);
  fs::last_write_time(temp / "a" / "00000012.ecg", stamp);

  TZipFileCreator creator;
  creator.SetComment("[ergoArchive]\nStudyID=12\n \n");
  for (const char* name : {"a/00000012.ecg", "b/00000012.ecg", "a/00000012.events"})
    creator.AddFile((temp / name).string());
  creator.SaveToFile(archive().string());

  TZipFileExtractor extractor(archive().string());
  EXPECT_EQ(extractor.GetComment(), "[ergoArchive]\nStudyID=12\n \n");
  EXPECT_EQ(extractor.GetFileCount(), 3);
  EXPECT_EQ(extractor.GetFileNames(),
            (std::vector<std::string>{"00000012.ecg", "00000012.ecg", "00000012.events"}));

  const auto sizes = extractor.GetFileSizes("00000012.ECG");
  ASSERT_TRUE(sizes);
  EXPECT_EQ(sizes->uncompressed, big.size());
  EXPECT_GT(sizes->compressed, big.size() / 2);  // noise barely deflates
  EXPECT_FALSE(extractor.GetFileSizes("00000013.ecg"));

  EXPECT_TRUE(extractor.LocateAndExtractFile("00000012.ECG", (temp / "out.ecg").string()));
  EXPECT_EQ(readFile(temp / "out.ecg"), big);
  const auto extracted = fs::last_write_time(temp / "out.ecg");
  // Zip keeps times in steps of two seconds.
  EXPECT_LE(std::chrono::abs(extracted - stamp), std::chrono::seconds(2));
  EXPECT_FALSE(extractor.LocateAndExtractFile("00000013.ecg", (temp / "none").string()));
  EXPECT_FALSE(fs::exists(temp / "none"));

  // The walk starts at the first member and ignores the located one.
  std::vector<std::string> walked;
  // Five rounds for three members: the last two calls find nothing left and must create no file.
  // GetNextFilename only names the coming member; ExtractNextFile moves on to the one after.
  for (int i = 0; i < 5; ++i) {
    const fs::path target = temp / ("next" + std::to_string(i));
    if (i < 3) walked.push_back(extractor.GetNextFilename());
    extractor.ExtractNextFile(target.string());
    EXPECT_EQ(fs::exists(target), i < 3);
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"00000012.ecg", "00000012.ecg", "00000012.events"}));
  EXPECT_EQ(readFile(temp / "next1"), "second");
  EXPECT_EQ(readFile(temp / "next2"), "");
}

// An archive without members is still valid and can carry a comment; a comment never set reads as
// an empty string.
TEST_F(ZipFile, EmptyListAndMissingComment) {
  TZipFileCreator commented;
  commented.SetComment("[ergoArchive]\n \n");
  commented.SaveToFile(archive().string());
  TZipFileExtractor withComment(archive().string());
  EXPECT_EQ(withComment.GetFileCount(), 0);
  EXPECT_TRUE(withComment.GetFileNames().empty());
  EXPECT_EQ(withComment.GetComment(), "[ergoArchive]\n \n");

  TZipFileCreator().SaveToFile(archive().string());
  EXPECT_EQ(TZipFileExtractor(archive().string()).GetComment(), "");
}

// Failures are told in the user's language, naming the file, with the system's reason.
TEST_F(ZipFile, FailuresOfTheWriter) {
  const fs::path nowhere = temp / "no" / "such" / "a.zip";
  EXPECT_EQ(
      errorText([&] { TZipFileCreator().SaveToFile(nowhere.string()); }),
      "No se puede crear el archivo \"" + nowhere.string() + "\". No existe el archivo o el directorio");

  writeFile(temp / "present", "x");
  TZipFileCreator creator;
  // The readable file comes first, so the failure concerns a later member of the list.
  creator.AddFile((temp / "present").string());
  creator.AddFile((temp / "missing").string());
  EXPECT_EQ(errorText([&] { creator.SaveToFile(archive().string()); }),
            "No se puede abrir el archivo \"" + (temp / "missing").string() +
                "\". No existe el archivo o el directorio");
  EXPECT_FALSE(fs::exists(archive()));  // no unfinished archive stays

  TZipFileCreator longComment;
  // The zip format stores the comment's length in 16 bits, at most 65535, so 70000 characters
  // don't fit.
  longComment.SetComment(std::string(70000, 'x'));
  EXPECT_EQ(errorText([&] { longComment.SaveToFile(archive().string()); }),
            "No se puede escribir el archivo \"" + archive().string() +
                "\": su lista de estudios es demasiado larga.");
}

// Text that isn't a zip and an archive cut in half are refused on opening. The patched archives
// open normally and fail only when the member is extracted.
TEST_F(ZipFile, DamagedArchivesAreReportedNeverExtractedAsGood) {
  const std::string notZip =
      "El archivo \"" + archive().string() + "\" no es un archivo zip que se pueda leer.";
  const std::string damaged = "El archivo \"" + archive().string() + "\" está dañado: ";
  const std::string unreadable = damaged + "su contenido zip no se puede leer.";
  const std::string corrupted = damaged + "\"00000012.ecg\" no sale entero o no pasa su comprobación.";
  EXPECT_EQ(errorText([&] { TZipFileExtractor{(temp / "ninguno.zip").string()}; }),
            "No se puede abrir el archivo \"" + (temp / "ninguno.zip").string() +
                "\". No existe el archivo o el directorio");
  writeFile(archive(), "this is not a zip file");
  EXPECT_EQ(errorText([&] { TZipFileExtractor{archive().string()}; }), notZip);

  writeArchive(50000);
  std::string cut = readFile(archive());
  // The central directory is at the end of a zip, so the first half has none.
  writeFile(archive(), cut.substr(0, cut.size() / 2));
  EXPECT_EQ(errorText([&] { TZipFileExtractor{archive().string()}; }), notZip);

  // The field is an offset in the local header, as patchFirstMember expects. The error is a
  // reference to one of the strings above, which must outlive the table.
  struct Damage {
    size_t field;
    uint32_t (*change)(uint32_t);
    const std::string& error;
    bool whole;  // the member's data come out complete before the check fails
  };
  // The member holds 50000 bytes. With 50100 stated, all its data come out before the check fails;
  // with 49900 stated, the output can't be whole. Halving the compressed size cuts the stream
  // itself, hence the other message.
  const Damage damages[] = {
      {14, [](uint32_t crc) { return crc ^ 1u; }, corrupted, true},
      {18, [](uint32_t size) { return size / 2; }, unreadable, false},   // data cut short
      {22, [](uint32_t size) { return size + 100; }, corrupted, true},   // stated longer
      {22, [](uint32_t size) { return size - 100; }, corrupted, false},  // stated shorter
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.field);
    // Each round starts from a fresh archive, so the damages don't add up.
    writeArchive(50000);
    patchFirstMember(archive(), damage.field, damage.change);
    TZipFileExtractor extractor(archive().string());
    EXPECT_EQ(errorText([&] { extractor.LocateAndExtractFile("00000012.ecg", (temp / "out").string()); }),
              damage.error);
    EXPECT_EQ(fs::exists(temp / "out") && fs::file_size(temp / "out") == 50000, damage.whole);
    if (fs::exists(temp / "out")) {
      // GetFileSizes reports the patched size, so a member stated as 49900 bytes may not write
      // more than that.
      EXPECT_LE(fs::file_size(temp / "out"), extractor.GetFileSizes("00000012.ecg")->uncompressed);
    }
    // A file left here would make the next round see output that it didn't write.
    fs::remove(temp / "out");
  }
}

}  // namespace
