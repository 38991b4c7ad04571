#pragma once
// A database in a temporary folder, installed as `ergoDatabase` for the scene's lifetime.
#include <filesystem>

#include "TVclErgoDatabase.h"
#include "TempDir.h"

class SceneDatabase {
 public:
  SceneDatabase();
  ~SceneDatabase();
  SceneDatabase(const SceneDatabase&) = delete;
  SceneDatabase& operator=(const SceneDatabase&) = delete;

  // A file of the temporary folder.
  std::filesystem::path path(const char* name) const { return folder / name; }

 private:
  TempDir folder;

 public:
  TVclErgoDatabase database;
};
