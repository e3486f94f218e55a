/*
 * Keeps the process-wide lists of open dialogs and owner windows behind one mutex. Every list
 * change happens under the lock, while windows are enabled, disabled or closed only after it is
 * released. Adding a dialog disables every live owner. Removing one recalls the later dialogs of
 * its family and re-enables owners once no dialog remains. GetParentWindow picks the newest
 * visible, unminimised dialog or owner as the parent for a new dialog.
 */
#include "app/ui/windows/CDlgRecallMgr.h"

#include <algorithm>

#include "app/ui/windows/WindowBaseCore.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"

namespace tw::ui {

CDlgRecallMgr& CDlgRecallMgr::Instance() {
  // Never destroyed: dialogs may end during static destruction.
  static auto* instance = new CDlgRecallMgr();
  return *instance;
}

void EnableHostWindow(tw::HWND window, bool enable) {
  if (!tw::IsWindow(window)) return;
  // A window of the calling thread is enabled through its host object; any other thread's window
  // gets a posted kWmEnable with 1 or 0.
  if (tw::GetWindowThreadProcessId(window, nullptr) == tw::GetCurrentThreadId()) {
    if (auto* host = tw::ui::SHostWnd::FromHwnd(window)) host->EnableWindow(enable);
    return;
  }
  tw::PostMessage(window, kWmEnable, enable ? 1 : 0, 0);
}

// Callers hold mutex_ when they call this; it takes no lock itself.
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
    // A window already listed is ignored, so it is never disabled twice through this path.
    if (std::find(ownerWindows_.begin(), ownerWindows_.end(), window) != ownerWindows_.end()) return;
    ownerWindows_.push_back(window);
    disable = !dialogs_.empty();
  }
  if (disable) EnableHostWindow(window, false);
}

void CDlgRecallMgr::AddDialog(IDlgRecall* dialog, tw::HWND owner) {
  if (!dialog) return;
  std::vector<tw::HWND> owners;
  {
    std::lock_guard lock(mutex_);
    dialogs_.push_back({dialog, tw::GetCurrentThreadId(), owner});
    owners = LiveOwners();
  }
  // Every live owner is disabled for each new dialog, even when earlier dialogs already disabled
  // it.
  for (tw::HWND h : owners) EnableHostWindow(h, false);
}

void CDlgRecallMgr::RemoveDialog(IDlgRecall* dialog) {
  std::vector<IDlgRecall*> later;
  std::vector<tw::HWND> owners;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(dialogs_.begin(), dialogs_.end(), [&](const Entry& e) { return e.dialog == dialog; });
    if (it == dialogs_.end()) return;
    const Entry ending = *it;
    // The family grows by each recalled dialog, so a dialog opened over a
    // recalled one goes too.
    std::vector<tw::HWND> family{ending.owner};
    if (tw::HWND own = ending.dialog->GetHwnd()) family.push_back(own);
    // Entries older than the ending dialog are always kept.
    std::vector<Entry> kept(dialogs_.begin(), it);
    for (auto next = it + 1; next != dialogs_.end(); ++next) {
      const bool ours = next->thread == ending.thread &&
                        std::find(family.begin(), family.end(), next->owner) != family.end();
      if (!ours) {
        kept.push_back(*next);
        continue;
      }
      later.push_back(next->dialog);
      if (tw::HWND own = next->dialog->GetHwnd()) family.push_back(own);
    }
    dialogs_ = std::move(kept);
    // Owners are collected only when the list has become empty, and they are enabled after the
    // lock is released.
    if (dialogs_.empty()) owners = LiveOwners();
  }
  // Closing runs without the lock, so a Close that calls back into this registry cannot deadlock
  // on the non-recursive mutex. A dialog whose window is already gone is skipped.
  for (auto r = later.rbegin(); r != later.rend(); ++r) {
    if (tw::IsWindow((*r)->GetHwnd())) (*r)->Close();
  }
  for (tw::HWND h : owners) EnableHostWindow(h, true);
}

tw::HWND CDlgRecallMgr::GetParentWindow() {
  std::vector<tw::HWND> candidates;
  {
    std::lock_guard lock(mutex_);
    // Candidates are the dialogs newest first, then the live owners newest first; a null handle is
    // passed over.
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) candidates.push_back(it->dialog->GetHwnd());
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
  return std::any_of(dialogs_.begin(), dialogs_.end(), [&](const Entry& e) { return e.dialog == dialog; });
}

}  // namespace tw::ui
