#pragma once
// The jobs' link to the windows when they show a progress window: the job's
// SDlgTipH is made when the job starts and goes when the job is deleted;
// password requests travel to the window's thread and wait there for the
// password dialog. A request waits on this object, not inside a send, so
// CancelRequests ends it at once and a job's owner can join the worker
// without waiting for the UI thread it is running on.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/archive/jobs/MainWindowJobUi.h"
#include "app/shell/dialogs/SDlgTipH.h"

class ProgressJobUi : public MainWindowJobUi, public std::enable_shared_from_this<ProgressJobUi> {
 public:
  // The password dialog for a request, run modally on the UI thread over
  // `owner`; it leaves a checked password in GlobalSetting's mailbox.
  using PasswordPrompt = std::function<void(const ArchivePasswordRequest&, tw::HWND owner)>;
  // Set at start-up; without one a request is answered with no password.
  static void SetPasswordPrompt(PasswordPrompt prompt);

  explicit ProgressJobUi(tw::HWND main, std::function<void()> openContactPage = {});
  ~ProgressJobUi() override;

  bool ShowsFinishView() const override { return true; }
  void OpenProgress(FileCompressAction& job, bool ownerless) override;
  void OpenProgress(FileUnCompressAction& job, bool ownerless) override;
  void CloseProgress() override;
  std::wstring AskPassword(const ArchivePasswordRequest& request) override;
  void CancelRequests() override;

  SDlgTipH* Window() const { return window_.get(); }

 private:
  SDlgTipH* MakeWindow(SDlgTipHType type, bool ownerless);
  // UI thread: runs the prompt for the waiting request.
  void ServePasswordRequest();

  tw::HWND main_;
  std::function<void()> openContactPage_;
  std::unique_ptr<SDlgTipH> window_;

  std::mutex mutex_;
  std::condition_variable answered_;
  tw::HWND target_ = nullptr;                    // guarded by mutex_
  std::optional<ArchivePasswordRequest> pending_;  // guarded by mutex_
  std::optional<std::wstring> answer_;           // guarded by mutex_
  bool cancelled_ = false;                       // guarded by mutex_
};
