/*
 * Checks the reading of .mo images in both byte orders, the refusal of damaged ones and the
 * loading from disk. The images are built by moImage from one sample, and the damage is done by
 * overwriting one word or cutting the end of a valid image.
 */
#include "MoCatalogue.h"

#include <gtest/gtest.h>

#include "MoImage.h"

using i18n::MoCatalogue;

namespace {

// The explicit lengths keep the NUL between singular and plural, where a plain literal would end:
// 6 + 1 + 7 = 14 and 4 + 1 + 5 = 10.
const std::vector<MoEntry> sample = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"Esfuerzo", "Exercise"},
    {"Recuperación", "Recovery"},
    {std::string("latido\0latidos", 14), std::string("beat\0beats", 10)},
    {"Reposo", ""},
};

TEST(MoCatalogue, ReadsBothByteOrders) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    const auto catalogue = MoCatalogue::parse(moImage(sample, bigEndian));
    ASSERT_TRUE(catalogue);
    ASSERT_TRUE(catalogue->find("Esfuerzo"));
    EXPECT_EQ(*catalogue->find("Esfuerzo"), "Exercise");
    EXPECT_EQ(*catalogue->find("Recuperación"), "Recovery");
    // A plural entry is found by its singular and gives the singular translation.
    EXPECT_EQ(*catalogue->find("latido"), "beat");
    // Empty translations and the header count as untranslated.
    EXPECT_FALSE(catalogue->find("Reposo"));
    EXPECT_FALSE(catalogue->find(""));
    // A mere beginning of an original is no match.
    EXPECT_FALSE(catalogue->find("Esfuerz"));
  }
}

TEST(MoCatalogue, RefusesDamagedImages) {
  const std::string valid = moImage(sample, false);
  ASSERT_TRUE(MoCatalogue::parse(valid));
  // Overwrites one word in a copy, lowest byte first, to match the little-endian image.
  const auto patched = [&](std::size_t offset, std::uint32_t value) {
    std::string image = valid;
    for (int i = 0; i < 4; ++i) image[offset + i] = char((value >> (8 * i)) & 0xff);
    return image;
  };
  // The step through uint8_t keeps a byte above 0x7f from spreading its sign over the higher bits.
  const auto word = [&](std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t(std::uint8_t(valid[offset + i])) << (8 * i);
    return value;
  };
  const std::uint32_t size = valid.size();
  // The header takes 28 bytes and each table entry 8, a length and then an offset. With five
  // entries the last translation's entry lies at 28 + 8 * 9 = 100.
  const std::uint32_t originals = 28, lastEntry = originals + 8 * (2 * sample.size() - 1);
  // Sums must not wrap: a table at 0xfffffff8 with 40 bytes would end at 32 in 32-bit arithmetic
  // and seem to fit.
  const struct {
    const char* what;
    std::string image;
  } cases[] = {
      {"empty", ""},
      {"shorter than the header", valid.substr(0, 19)},
      {"wrong magic", patched(0, 0x950412df)},
      {"unknown major revision", patched(4, 0x00020000)},
      {"count beyond the file", patched(8, 0xffffffff)},
      {"count one too many", patched(8, sample.size() + 1)},
      {"original table past the end", patched(12, size - 8)},
      {"translation table offset wraps", patched(16, 0xfffffff8)},
      {"string offset past the end", patched(originals + 4, size + 1)},
      {"string offset wraps with its length", patched(originals + 4, 0xfffffffe)},
      {"string length past the end", patched(originals, size)},
      {"last text runs one byte past the end", patched(lastEntry, size - word(lastEntry + 4) + 1)},
  };
  for (const auto& c : cases) EXPECT_FALSE(MoCatalogue::parse(c.image)) << c.what;
  // Every cut that loses more than the closing NUL of the last text is refused.
  for (std::size_t length = 0; length + 1 < valid.size(); ++length)
    EXPECT_FALSE(MoCatalogue::parse(valid.substr(0, length))) << length;
}

TEST(MoCatalogue, LoadsFilesAndRefusesMissingOnes) {
  TempDir folder;
  writeFile(folder / "a.mo", moImage(sample, true));
  const auto catalogue = MoCatalogue::load(folder / "a.mo");
  ASSERT_TRUE(catalogue);
  // Of the five entries, the header and the empty translation are not counted.
  EXPECT_EQ(catalogue->size(), 3u);
  EXPECT_FALSE(MoCatalogue::load(folder / "missing.mo"));
  EXPECT_FALSE(MoCatalogue::load(folder.path()));
}

}  // namespace
