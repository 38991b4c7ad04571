#pragma once
// Internal to the file kinds: an open C stream, closed when the handle goes.
#include <cstdio>
#include <memory>

struct CFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using CFile = std::unique_ptr<std::FILE, CFileCloser>;
