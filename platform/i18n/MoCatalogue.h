#pragma once
// One GNU .mo catalogue in memory: message id to translation, both UTF-8.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace i18n {

class MoCatalogue {
 public:
  // The pairs of a .mo image in either byte order; nullopt when any table, offset or length
  // lies outside the image or the magic number is wrong.
  static std::optional<MoCatalogue> parse(std::string_view image);
  // The catalogue of a file; nullopt when it cannot be read or is damaged.
  static std::optional<MoCatalogue> load(const std::filesystem::path& path);

  // The translation of msgid, or nullptr when it has none (missing or empty).
  const std::string* find(std::string_view msgid) const;
  std::size_t size() const { return texts_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> texts_;
};

}  // namespace i18n
