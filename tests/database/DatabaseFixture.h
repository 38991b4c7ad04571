/*
 * Gives a test its own folders and one database at a time, which open() closes and makes anew, so
 * that a second call acts as a program restart on the same files.
 */
#pragma once
// A database on a temporary data folder and settings file, with file helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "TVclErgoDatabase.h"
#include "TempDir.h"

class DatabaseFixture : public ::testing::Test {
 protected:
  std::filesystem::path dataFolder() const { return temp / "data"; }
  std::filesystem::path settingsFile() const { return temp / "config" / "DB.ini"; }
  std::filesystem::path path(const std::string& name) const { return dataFolder() / name; }

  TVclErgoDatabase& open() {
    // Closed first: a plain assignment would build the new database while the old one still
    // exists.
    db.reset();
    db = std::make_unique<TVclErgoDatabase>(dataFolder(), settingsFile());
    return *db;
  }

  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream bytes;
    // A missing file reads as an empty string.
    bytes << in.rdbuf();
    return bytes.str();
  }

  void write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(dataFolder());
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

  // Declared before db, so the database is destroyed before its folder.
  TempDir temp;
  std::unique_ptr<TVclErgoDatabase> db;
};
