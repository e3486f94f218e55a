#pragma once
// The process-wide record of open modal dialogs (oldest first) and of the
// owner windows that stay disabled while any of them is open. It also picks
// the parent of every new dialog.
//
// Dialogs normally run on the UI thread; the dialogs a job's worker runs (its
// password and name questions) reach the same record, so the lists take a
// lock. No lock is held while a dialog is closed or a window enabled, and a
// window of another thread is enabled or disabled by a posted WM_ENABLE.
//
// A dialog that ends recalls only the later dialogs of its own family: those
// on its thread (nested in its loop) whose owner is its owner, itself, or a
// dialog recalled with it. Questions of other threads (another job's) and
// unrelated dialogs nested on the same thread go on running.
#include <mutex>
#include <vector>

#include "app/ui/windows/IDlgRecall.h"
#include "platform/win/WinTypes.h"

namespace tw::ui {

class CDlgRecallMgr {
 public:
  static CDlgRecallMgr& Instance();

  // Registers a window to disable while dialogs are open; disables it now
  // when one is open.
  void AddOwnerWindow(tw::HWND window);
  // Lists a dialog of the calling thread; `owner` is the window it runs over
  // (null for none).
  void AddDialog(IDlgRecall* dialog, tw::HWND owner = nullptr);
  // Takes the dialog and the later dialogs of its family out of the list,
  // then closes those later ones, newest first, when their windows still
  // exist. Owner windows are enabled once the list is empty. An unlisted
  // dialog changes nothing.
  void RemoveDialog(IDlgRecall* dialog);
  // The newest open dialog that is visible and not minimised, else the newest
  // such owner window, else null (the desktop).
  tw::HWND GetParentWindow();

  size_t DialogCount();
  bool IsListed(const IDlgRecall* dialog);

 private:
  CDlgRecallMgr() = default;
  std::vector<tw::HWND> LiveOwners();

  struct Entry {
    IDlgRecall* dialog;
    tw::DWORD thread;
    tw::HWND owner;
  };

  std::mutex mutex_;
  // Guarded by mutex_ (oldest first):
  std::vector<Entry> dialogs_;
  std::vector<tw::HWND> ownerWindows_;
};

// Enables or disables a host window: directly on its own thread, by a posted
// WM_ENABLE (which the window bases handle) from any other.
void EnableHostWindow(tw::HWND window, bool enable);

}  // namespace tw::ui
