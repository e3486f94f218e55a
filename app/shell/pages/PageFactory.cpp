/*
 * Keeps a map from module index to page creator, guarded by one mutex. The main window calls
 * CreatePage for each module, and HasPageCreator decides which tiles are offered.
 */
#include "app/shell/pages/PageFactory.h"

#include <map>
#include <mutex>

using namespace tw::ui;

namespace tw::shell {

namespace {

std::mutex gMutex;
std::map<int, PageCreator>& Creators() {
  // A function-local static, so the map is constructed on its first use.
  static std::map<int, PageCreator> creators;
  return creators;
}

}  // namespace

bool RegisterPageCreator(int module, PageCreator creator) {
  if (module < kFirstModule || module > kLastModule || !creator) return false;
  std::lock_guard lock(gMutex);
  Creators()[module] = std::move(creator);
  return true;
}

void UnregisterPageCreator(int module) {
  std::lock_guard lock(gMutex);
  Creators().erase(module);
}

bool HasPageCreator(int module) {
  std::lock_guard lock(gMutex);
  return Creators().count(module) != 0;
}

std::unique_ptr<ICompressPart> CreatePage(int module, SDlgMain& main, tw::ui::SWindow* part) {
  PageCreator creator;
  {
    std::lock_guard lock(gMutex);
    auto it = Creators().find(module);
    if (it == Creators().end()) return nullptr;
    // The creator is copied and then called outside the lock. A creator may therefore register or
    // unregister creators itself without deadlocking, and a concurrent unregister cannot destroy
    // it mid-call.
    creator = it->second;
  }
  return creator(main, part);
}

}  // namespace tw::shell
