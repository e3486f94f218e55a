#pragma once
// Progress on the main window's launcher entry. One process-wide instance:
// the main window's creator sets the window after showing it, and the
// file-loading dialog reports through it.
#include <memory>

#include "platform/ui/host/TaskbarProgress.h"
#include "platform/win/WinTypes.h"

namespace tw::core {

class CTaskbarHelper {
 public:
  static CTaskbarHelper& Instance();

  // Prepares the launcher connection once; later calls change nothing.
  void Init();
  void SetWindow(tw::HWND window);
  // At or past the total the progress disappears.
  void SetProgress(unsigned long long done, unsigned long long total);
  void ClearProgress();
  // Clears the progress and forgets the window (the main window's destructor).
  void Release();

  const tw::ui::TaskbarProgress* Progress() const { return taskbarList.get(); }

 private:
  CTaskbarHelper() = default;

  std::unique_ptr<tw::ui::TaskbarProgress> taskbarList;
  tw::HWND window{};
};

}  // namespace tw::core
