/*
 * Reads a .mo file whole, checks its header and both tables against the image size, then copies
 * the pairs into a hash map for lookup. One damaged entry rejects the whole catalogue, so callers
 * get a complete one or none.
 */
#include "MoCatalogue.h"

#include <cstdint>
#include <fstream>
#include <system_error>

namespace i18n {

namespace {

constexpr std::uint32_t moMagic = 0x950412de;
constexpr std::uint32_t moMagicSwapped = 0xde120495;

class MoImage {
 public:
  MoImage(std::string_view image, bool swapped) : image_(image), swapped_(swapped) {}

  std::optional<std::uint32_t> word(std::uint64_t offset) const {
    // The offset is compared before the subtraction, which would otherwise wrap around for an
    // offset past the end.
    if (offset > image_.size() || image_.size() - offset < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      // Bytes are put together by shifts, so the host's own byte order does not matter: swapped
      // bytes 00 00 00 1C give 28.
      const auto byte = static_cast<std::uint8_t>(image_[offset + (swapped_ ? 3 - i : i)]);
      value |= std::uint32_t(byte) << (8 * i);
    }
    return value;
  }

  // Entry index of a table of (length, offset) pairs; the text up to its first NUL (the
  // singular of a plural entry).
  std::optional<std::string_view> text(std::uint32_t table, std::uint32_t index) const {
    // Computed in 64 bits so that a large index cannot wrap: table 28, index 2 has its length at
    // 44 and its offset at 48.
    const std::uint64_t entry = table + 8 * std::uint64_t(index);
    const auto length = word(entry), offset = word(entry + 4);
    if (!length || !offset) return std::nullopt;
    if (*offset > image_.size() || image_.size() - *offset < *length) return std::nullopt;
    const auto whole = image_.substr(*offset, *length);
    return whole.substr(0, whole.find('\0'));
  }

 private:
  std::string_view image_;
  bool swapped_;
};

}  // namespace

std::optional<MoCatalogue> MoCatalogue::parse(std::string_view image) {
  // Read as little-endian first; a big-endian file then shows the swapped constant, which selects
  // the byte order for the rest.
  const auto magic = MoImage(image, false).word(0);
  if (!magic || (*magic != moMagic && *magic != moMagicSwapped)) return std::nullopt;
  const MoImage mo(image, *magic == moMagicSwapped);
  const auto revision = mo.word(4), count = mo.word(8), originals = mo.word(12), translations = mo.word(16);
  if (!revision || !count || !originals || !translations) return std::nullopt;
  if ((*revision >> 16) > 1) return std::nullopt;
  // Both tables must fit before any entry is read, so a huge count costs nothing.
  const auto tableFits = [&](std::uint32_t table) {
    // Dividing the remaining room avoids overflow in count * 8: 100 bytes with a table at 28 leave
    // room for 9 entries.
    return table <= image.size() && (image.size() - table) / 8 >= *count;
  };
  if (!tableFits(*originals) || !tableFits(*translations)) return std::nullopt;
  MoCatalogue catalogue;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto original = mo.text(*originals, i), translation = mo.text(*translations, i);
    if (!original || !translation) return std::nullopt;
    // The empty id holds the catalogue's header, not a text. Empty translations are left out so
    // that find() returns nullptr for them.
    if (!original->empty() && !translation->empty())
      catalogue.texts_.insert_or_assign(std::string(*original), std::string(*translation));
  }
  return catalogue;
}

std::optional<MoCatalogue> MoCatalogue::load(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string image(size, '\0');
  // A file that became shorter after its size was taken fails here instead of being parsed with
  // zero padding.
  if (!in.read(image.data(), std::streamsize(size)) || in.gcount() != std::streamsize(size))
    return std::nullopt;
  return parse(image);
}

const std::string* MoCatalogue::find(std::string_view msgid) const {
  const auto found = texts_.find(msgid);
  return found == texts_.end() ? nullptr : &found->second;
}

}  // namespace i18n
