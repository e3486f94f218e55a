/*
 * Connects archive jobs to a modeless progress window and carries their password requests across
 * threads. MakeWindow builds the window and records its handle as the target. AskPassword, on the
 * job's thread, stores the request, posts a message there and waits. The window's callback runs
 * ServePasswordRequest on the UI thread, which fills in the answer. CancelRequests and
 * CloseProgress end or prevent the wait, so a request returns an empty password when none comes.
 */
#include "app/shell/dialogs/ProgressJobUi.h"

#include "app/archive/jobs/FileCompressAction.h"
#include "app/archive/jobs/FileUnCompressAction.h"
#include "app/core/GlobalSetting.h"
#include "app/core/UiBridge.h"
#include "app/shell/WindowMessages.h"

namespace {
// A function-local static, so one prompt is shared by every ProgressJobUi. Setting it again
// replaces it for all of them.
ProgressJobUi::PasswordPrompt& Prompt() {
  static ProgressJobUi::PasswordPrompt prompt;
  return prompt;
}
}  // namespace

void ProgressJobUi::SetPasswordPrompt(PasswordPrompt prompt) { Prompt() = std::move(prompt); }

ProgressJobUi::ProgressJobUi(tw::HWND main, std::function<void()> openContactPage)
    : MainWindowJobUi(main), main_(main), openContactPage_(std::move(openContactPage)) {}

ProgressJobUi::~ProgressJobUi() = default;

SDlgTipH* ProgressJobUi::MakeWindow(SDlgTipHType type, bool ownerless) {
  window_ = std::make_unique<SDlgTipH>(type, L"", L"", TrText(L"提示"), TrText(L"确认"), TrText(L"取消"));
  window_->openContactPage = openContactPage_;
  // The window holds only a weak pointer, so a password callback arriving after this object is
  // gone does nothing.
  std::weak_ptr<ProgressJobUi> weak = weak_from_this();
  window_->onPasswordRequest = [weak] {
    if (auto self = weak.lock()) self->ServePasswordRequest();
  };
  // If creation fails, the window is dropped and null is returned, so OpenProgress attaches no
  // job.
  if (!window_->CreateModeless(ownerless ? nullptr : main_, main_)) {
    window_.reset();
    return nullptr;
  }
  // target_ is written under the lock because AskPassword reads it on the job's thread.
  std::lock_guard lock(mutex_);
  target_ = window_->GetHwnd();
  return window_.get();
}

void ProgressJobUi::OpenProgress(FileCompressAction& job, bool ownerless) {
  if (SDlgTipH* window = MakeWindow(CompressProgress, ownerless)) window->AttachCompressJob(&job, job.ShutdownWhenDone());
}

void ProgressJobUi::OpenProgress(FileUnCompressAction& job, bool ownerless) {
  if (SDlgTipH* window = MakeWindow(ExtractProgress, ownerless)) window->AttachExtractJob(&job);
}

void ProgressJobUi::CloseProgress() {
  {
    std::lock_guard lock(mutex_);
    // The target is cleared before the window is destroyed, so a later request returns empty and
    // posts nothing to a dead window.
    target_ = nullptr;
  }
  window_.reset();
}

std::wstring ProgressJobUi::AskPassword(const ArchivePasswordRequest& request) {
  std::unique_lock lock(mutex_);
  // A cancelled object, or one with no window, answers at once with an empty password.
  if (cancelled_ || !target_) return L"";
  pending_ = request;
  answer_.reset();
  const tw::HWND target = target_;
  lock.unlock();
  // Posted, not sent: the wait below is the one CancelRequests can end.
  const bool posted = tw::PostMessage(target, UM_ASK_ARCHIVE_PASSWORD, 0, 0);
  lock.lock();
  // If the post failed, nothing will answer, so there is no wait and the password below comes out
  // empty.
  if (posted) answered_.wait(lock, [&] { return answer_.has_value() || cancelled_; });
  pending_.reset();
  std::wstring password = answer_ && !cancelled_ ? std::move(*answer_) : std::wstring();
  answer_.reset();
  return password;
}

void ProgressJobUi::CancelRequests() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  answered_.notify_all();
}

void ProgressJobUi::ServePasswordRequest() {
  std::unique_lock lock(mutex_);
  // Skips a repeated message for a request that is already answered, and any request after
  // cancellation.
  if (cancelled_ || !pending_ || answer_) return;
  const ArchivePasswordRequest request = *pending_;
  lock.unlock();
  // The mailbox is emptied first, so a password left there earlier cannot be taken as this answer.
  GlobalSetting::Instance().ClearArchivePassword();
  if (Prompt()) Prompt()(request, window_ ? window_->GetHwnd() : main_);
  std::wstring password = GlobalSetting::Instance().TakeArchivePassword();
  lock.lock();
  answer_ = std::move(password);
  answered_.notify_all();
}
