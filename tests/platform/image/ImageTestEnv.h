#pragma once
// One initialisation of the picture library per test program, with its cache
// in a temporary folder; and a fresh folder for each test.
#include <filesystem>
#include <string>

namespace twtest {

// The library's cache folder (initialises on first call).
const std::filesystem::path& ImageCacheDir();

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace twtest
