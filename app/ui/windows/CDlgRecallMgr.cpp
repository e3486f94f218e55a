#include "app/ui/windows/CDlgRecallMgr.h"

#include <algorithm>

#include "app/ui/windows/WindowBaseCore.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"

CDlgRecallMgr& CDlgRecallMgr::Instance() {
  // Never destroyed: dialogs may end during static destruction.
  static auto* instance = new CDlgRecallMgr();
  return *instance;
}

void EnableHostWindow(tw::HWND window, bool enable) {
  if (!tw::IsWindow(window)) return;
  if (tw::GetWindowThreadProcessId(window, nullptr) == tw::GetCurrentThreadId()) {
    if (auto* host = tw::ui::SHostWnd::FromHwnd(window)) host->EnableWindow(enable);
    return;
  }
  tw::PostMessage(window, kWmEnable, enable ? 1 : 0, 0);
}

std::vector<tw::HWND> CDlgRecallMgr::LiveOwners() {
  // Handles are never reused, so a dead one only needs dropping.
  std::erase_if(ownerWindows_, [](tw::HWND h) { return !tw::IsWindow(h); });
  return ownerWindows_;
}

void CDlgRecallMgr::AddOwnerWindow(tw::HWND window) {
  if (!window) return;
  bool disable = false;
  {
    std::lock_guard lock(mutex_);
    if (std::find(ownerWindows_.begin(), ownerWindows_.end(), window) != ownerWindows_.end()) return;
    ownerWindows_.push_back(window);
    disable = !dialogs_.empty();
  }
  if (disable) EnableHostWindow(window, false);
}

void CDlgRecallMgr::AddDialog(IDlgRecall* dialog) {
  if (!dialog) return;
  std::vector<tw::HWND> owners;
  {
    std::lock_guard lock(mutex_);
    dialogs_.push_back(dialog);
    owners = LiveOwners();
  }
  for (tw::HWND h : owners) EnableHostWindow(h, false);
}

void CDlgRecallMgr::RemoveDialog(IDlgRecall* dialog) {
  std::vector<IDlgRecall*> later;
  std::vector<tw::HWND> owners;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find(dialogs_.begin(), dialogs_.end(), dialog);
    if (it == dialogs_.end()) return;
    later.assign(it + 1, dialogs_.end());
    dialogs_.erase(it, dialogs_.end());
    if (dialogs_.empty()) owners = LiveOwners();
  }
  for (auto r = later.rbegin(); r != later.rend(); ++r) {
    if (tw::IsWindow((*r)->GetHwnd())) (*r)->Close();
  }
  for (tw::HWND h : owners) EnableHostWindow(h, true);
}

tw::HWND CDlgRecallMgr::GetParentWindow() {
  std::vector<tw::HWND> candidates;
  {
    std::lock_guard lock(mutex_);
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) candidates.push_back((*it)->GetHwnd());
    auto owners = LiveOwners();
    candidates.insert(candidates.end(), owners.rbegin(), owners.rend());
  }
  for (tw::HWND h : candidates) {
    if (h && tw::IsWindowVisible(h) && !tw::IsIconic(h)) return h;
  }
  return nullptr;
}

size_t CDlgRecallMgr::DialogCount() {
  std::lock_guard lock(mutex_);
  return dialogs_.size();
}

bool CDlgRecallMgr::IsListed(const IDlgRecall* dialog) {
  std::lock_guard lock(mutex_);
  return std::find(dialogs_.begin(), dialogs_.end(), dialog) != dialogs_.end();
}
