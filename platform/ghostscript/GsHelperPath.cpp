/*
 * Keeps an override path for the helper under a mutex and otherwise builds the path from the parts
 * folder.
 */
#include "GsHelperPath.h"

#include <mutex>

#include "platform/base/InstallLayout.h"

namespace tw {
namespace {

std::mutex gPathMutex;
std::string gPath;  // guarded by gPathMutex

}  // namespace

std::string GhostscriptHelperPath() {
  {
    std::lock_guard lock(gPathMutex);
    if (!gPath.empty()) return gPath;
  }
  const std::string dir = PartsDir();
  // An empty parts folder gives an empty path rather than a bare relative name.
  return dir.empty() ? std::string() : dir + "/" + kGsHelperName;
}

void SetGhostscriptHelperPath(const std::string& path) {
  std::lock_guard lock(gPathMutex);
  gPath = path;
}

}  // namespace tw
