/*
 * Maps registry-style keys to INI files and moves text between them and the program through
 * QSettings. A caller turns a key into a path with fileForKey, which starts from root(), and
 * builds an object on that path. Values cross between UTF-8 std::string and QString in both
 * directions. readList is built on read, so list items are treated just like single values. The
 * folder override is shared by the whole process and affects only paths computed after it is set.
 */
#include "IniSettings.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>

#include "ErgoError.h"
#include "TextFormat.h"
#include "UserFolders.h"

namespace {

// Empty means no override. The function-local static is created on first use, so setRoot works at
// any point of start-up.
std::filesystem::path& rootOverride() {
  static std::filesystem::path folder;
  return folder;
}

QString qstr(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString qkey(std::string_view section, std::string_view key) {
  return qstr(section) + u'/' + qstr(key);
}

// A hand-edited value with unquoted commas comes back as a list: a comma between digits
// was a decimal comma ("1,5"), any other joins words ("Lima, Perú").
QString joinedAtCommas(const QStringList& items) {
  const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  QString text = items.value(0);
  for (qsizetype i = 1; i < items.size(); ++i) {
    // Each join is judged on its own: the items "1", "5", "mm" give "1,5, mm".
    const bool decimal =
        !text.isEmpty() && isDigit(text.back()) && !items[i].isEmpty() && isDigit(items[i].front());
    text += decimal ? QStringLiteral(",") : QStringLiteral(", ");
    text += items[i];
  }
  return text;
}

}  // namespace

IniSettings::IniSettings(const std::filesystem::path& file)
    : file_(file),
      store_(std::make_unique<QSettings>(QString::fromStdString(file.string()), QSettings::IniFormat)) {}

IniSettings::~IniSettings() = default;

std::filesystem::path IniSettings::root() {
  if (!rootOverride().empty()) return rootOverride();
  return userConfigFolder();
}

void IniSettings::setRoot(const std::filesystem::path& folder) {
  rootOverride() = folder;
}

std::filesystem::path IniSettings::fileForKey(std::string_view registryKey) {
  std::filesystem::path file = root();
  std::string_view rest = registryKey;
  constexpr std::string_view software = "Software\\";
  // The prefix match is exact, case included: "Software\A\B" gives <root>/A/B.ini, while a key
  // without the prefix keeps its first part as a folder.
  if (rest.substr(0, software.size()) == software) rest.remove_prefix(software.size());
  while (!rest.empty()) {
    const size_t cut = rest.find('\\');
    file /= std::string(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  // Appends to the last component, where /= would start a new one; a dot already in the name is
  // kept.
  file += ".ini";
  return file;
}

std::optional<std::string> IniSettings::read(std::string_view section, std::string_view key) const {
  const QVariant value = store_->value(qkey(section, key));
  if (!value.isValid()) return std::nullopt;
  if (value.typeId() == QMetaType::QStringList) return joinedAtCommas(value.toStringList()).toStdString();
  return value.toString().toStdString();
}

IniSettings::List IniSettings::readList(std::string_view section, std::string_view countKey,
                                        std::string_view itemKey, int limit) const {
  // A length that is absent or does not parse counts as 0 and gives an empty list.
  const long long stored = text::parseInt(read(section, countKey).value_or("0")).value_or(0);
  List list;
  list.cut = stored > limit;
  // With a stored length of 5 and a limit of 3, items 0 to 2 are read and `cut` is true. A
  // negative length reads nothing.
  for (long long i = 0; i < std::min<long long>(stored, limit); ++i) {
    const std::string text = read(section, std::string(itemKey) + std::to_string(i)).value_or("");
    if (!text.empty()) list.texts.push_back(text);
  }
  return list;
}

void IniSettings::write(std::string_view section, std::string_view key, std::string_view value) {
  store_->setValue(qkey(section, key), qstr(value));
  // setValue only changes memory; sync writes the file, so the status is asked for afterwards.
  store_->sync();
  if (store_->status() != QSettings::NoError)
    throw ErgoError("Cannot write settings file \"" + file_.string() + "\"");
}
