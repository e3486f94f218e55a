#pragma once
// Walks what was dropped on the extract target on its own thread, so a large
// folder never freezes the window, and keeps only archives from inside
// folders (files dropped themselves pass as they are: the user chose them).
// The result is posted to the window as UM_OPEN_FILES; when the window is
// gone by then, it is dropped. The owner's destructor stops every walk and
// joins it.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/WinTypes.h"

namespace tw::shell {

// The dropped paths with every folder replaced by the archives found under it
// (links are not followed); stops early, with what it has, when `stop` is set.
std::vector<std::wstring> CollectDroppedArchives(const std::vector<std::wstring>& dropped,
                                                 const std::atomic<bool>& stop);

class CDropWalker {
 public:
  CDropWalker() = default;
  CDropWalker(const CDropWalker&) = delete;
  CDropWalker& operator=(const CDropWalker&) = delete;
  ~CDropWalker();

  // Starts a walk whose result goes to `window` with `target` as lParam.
  void Start(std::vector<std::wstring> dropped, tw::HWND window, int target);

 private:
  struct Walk {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void ReapFinished();

  std::atomic<bool> stop_{false};
  std::vector<std::unique_ptr<Walk>> walks_;  // owned and joined by the window's thread
};

}  // namespace tw::shell
