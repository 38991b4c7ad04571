/*
 * Creates a database in its own temporary folder and publishes it as `ergoDatabase`.
 */
#include "SceneDatabase.h"

SceneDatabase::SceneDatabase() : database(folder / "data", folder / "DB.ini") {
  ergoDatabase = &database;
}

SceneDatabase::~SceneDatabase() {
  ergoDatabase = nullptr;
}
