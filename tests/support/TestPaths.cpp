/*
 * Finds the build tree by walking up from the running program's path to the first folder holding
 * CMakeCache.txt. It then reads the source tree from that cache's CMAKE_HOME_DIRECTORY entry. Each
 * result is computed once per process, and SourceDir depends on BinaryDir.
 */
#include "tests/support/TestPaths.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace twtest {
namespace fs = std::filesystem;

const std::string& BinaryDir() {
  static const std::string dir = [] {
    for (fs::path p = fs::read_symlink("/proc/self/exe").parent_path(); !p.empty(); p = p.parent_path()) {
      if (fs::exists(p / "CMakeCache.txt")) return p.string();
      // The parent of the root is the root, so without this check the loop would never end.
      if (p == p.root_path()) break;
    }
    throw std::runtime_error("no build tree above the test program");
  }();
  return dir;
}

const std::string& SourceDir() {
  static const std::string dir = [] {
    std::ifstream cache(BinaryDir() + "/CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);) {
      // An rfind from position 0 is a prefix test.
      if (line.rfind(key, 0) == 0) return line.substr(key.size());
    }
    throw std::runtime_error("the build tree names no source tree");
  }();
  return dir;
}

}  // namespace twtest
