#pragma once
// Runs the dialogs a job's worker asks through, on the worker's own thread,
// and makes them cancellable: Cancel ends a dialog that runs, waits until it
// is gone (serving the sends its window makes to the calling thread, so an
// owner that joins the worker afterwards cannot deadlock), and answers every
// later request at once (an empty password, Cancel).
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "app/archive/jobs/ArchiveJobUi.h"

namespace tw {
class ThreadWaiter;
}

namespace tw::archive {

class CJobAsks {
 public:
  CJobAsks();
  ~CJobAsks();
  // The accepted password; empty when closed or cancelled.
  std::wstring AskPassword(tw::HWND owner, const ArchivePasswordRequest& request);
  NameConflictChoice AskNameConflict(tw::HWND owner, const std::wstring& existing, const std::wstring& extracted);
  void Cancel();

  // The choice an end code of the name-conflict dialog stands for.
  static NameConflictChoice ChoiceFor(int code);

 private:
  bool Begin();
  void End();

  std::mutex mutex_;
  int asking_ = 0;                             // guarded by mutex_
  std::shared_ptr<tw::ThreadWaiter> waiter_;   // guarded by mutex_: the thread waiting in Cancel
  std::atomic<bool> cancelled_{false};
};

}  // namespace tw::archive
