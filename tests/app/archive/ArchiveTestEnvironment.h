#pragma once
// Points the user's folders at a fresh temporary folder for one test.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/fixtures/archive/ArchiveFixtures.h"

namespace tw::testing {

class UserFolders {
 public:
  UserFolders() {
    setenv("HOME", root_.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    std::filesystem::create_directories(root_ / "Desktop");
  }
  const TempFolder& Root() const { return root_; }
  std::string DataTemp() const { return root_ / "data/TWZip/temp"; }

 private:
  TempFolder root_;
};

}  // namespace tw::testing
