#pragma once
// The current user's base folders for the files programs keep, after the XDG base
// directories: data under the data folder, settings under the configuration folder.
#include <filesystem>

std::filesystem::path userDataFolder();
std::filesystem::path userConfigFolder();
