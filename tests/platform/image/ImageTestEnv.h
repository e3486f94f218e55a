#pragma once
// One initialisation of the picture library per test program, with its cache
// in a temporary folder; and a fresh folder for each test.
#include <filesystem>
#include <string>

#include "tests/support/TestFiles.h"

namespace twtest {

// The library's cache folder (initialises on first call).
const std::filesystem::path& ImageCacheDir();

// A TempDir that makes sure the library is ready, with path-typed access.
class TempFolder {
 public:
  TempFolder();
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  TempDir dir_;
  std::filesystem::path path_;
};

}  // namespace twtest
