#pragma once
// The values of a settings file read straight from the file, "section/key" -> text, and
// what changed between two readings. Header-only: its users link Qt Core.
#include <QSettings>
#include <QString>

#include <filesystem>
#include <map>
#include <string>

using SettingsValues = std::map<std::string, std::string>;

inline SettingsValues settingsSnapshot(const std::filesystem::path& file) {
  const QSettings store(QString::fromStdString(file.string()), QSettings::IniFormat);
  SettingsValues values;
  for (const QString& key : store.allKeys())
    values[key.toStdString()] = store.value(key).toString().toStdString();
  return values;
}

// The keys added or changed since `before`, with their new text; a removed key reads
// "<removed>".
inline SettingsValues settingsChanges(const SettingsValues& before, const SettingsValues& after) {
  SettingsValues changes;
  for (const auto& [key, value] : after) {
    const auto old = before.find(key);
    if (old == before.end() || old->second != value) changes[key] = value;
  }
  for (const auto& [key, value] : before)
    if (!after.contains(key)) changes[key] = "<removed>";
  return changes;
}
