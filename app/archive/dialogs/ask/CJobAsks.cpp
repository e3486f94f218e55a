/*
 * Counts the dialogs a job's worker has open, under mutex_, so that Cancel can wait for them.
 * Begin refuses once cancelled_ is set, and End lowers the count and wakes the thread parked in
 * Cancel. Each dialog polls cancelled_ through SetCancelFlag and ends itself, while Cancel serves
 * that thread's incoming sends until the count reaches zero.
 */
#include "app/archive/dialogs/ask/CJobAsks.h"

#include <utility>

#include "app/archive/dialogs/ask/SDlgFileInputPassword.h"
#include "app/archive/dialogs/ask/SDlgFileNameSampleHandle.h"
#include "platform/win/ThreadWaiter.h"

using namespace tw::ui;

namespace tw::archive {

CJobAsks::CJobAsks() = default;
CJobAsks::~CJobAsks() = default;

bool CJobAsks::Begin() {
  std::lock_guard lock(mutex_);
  // The flag is tested under the same lock as the increment, so no dialog opens after Cancel has
  // set it.
  if (cancelled_) return false;
  ++asking_;
  return true;
}

void CJobAsks::End() {
  std::shared_ptr<tw::ThreadWaiter> waiter;
  {
    std::lock_guard lock(mutex_);
    --asking_;
    // Copied under the lock and woken outside it; the waiter checks asking_ again itself, so the
    // wake carries no work.
    waiter = waiter_;
  }
  if (waiter) waiter->Wake([] {});
}

void CJobAsks::Cancel() {
  std::shared_ptr<tw::ThreadWaiter> waiter = tw::ThreadWaiter::ForCurrentThread();
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    // With no dialog open there is nothing to wait for, though the flag stays set.
    if (asking_ == 0) return;
    waiter_ = waiter;
  }
  // The dialogs poll the flag; their windows' last sends are served here.
  waiter->WaitServingSends([this] {
    std::lock_guard lock(mutex_);
    return asking_ == 0;
  });
  // Cleared after the wait, so a later End does not wake a thread that has left.
  std::lock_guard lock(mutex_);
  waiter_.reset();
}

std::wstring CJobAsks::AskPassword(tw::HWND owner, const ArchivePasswordRequest& request) {
  if (!Begin()) return L"";
  std::wstring password;
  {
    SDlgFileInputPassword dlg(request.archive, static_cast<const tw::sevenzip::InFormat*>(request.format));
    dlg.SetCancelFlag(&cancelled_);
    // The flag is read again after the modal loop, so a dialog ended by a cancel yields an empty
    // password even on OK.
    if (dlg.DoModal(owner) == kDlgEndOk && !cancelled_) password = dlg.Password();
  }
  End();
  return password;
}

NameConflictChoice CJobAsks::AskNameConflict(tw::HWND owner, const std::wstring& existing,
                                             const std::wstring& extracted) {
  if (!Begin()) return NameConflictChoice::Cancel;
  int code = kConflictCancel;
  {
    SDlgFileNameSampleHandle dlg(ConflictFileInfo::ForFile(existing), ConflictFileInfo::ForFile(extracted));
    dlg.SetCancelFlag(&cancelled_);
    code = dlg.DoModal(owner);
  }
  End();
  // Once cancelled, every end code becomes Cancel.
  return cancelled_ ? NameConflictChoice::Cancel : ChoiceFor(code);
}

NameConflictChoice CJobAsks::ChoiceFor(int code) {
  static constexpr std::pair<int, NameConflictChoice> kChoices[] = {
      {kConflictReplace, NameConflictChoice::Replace}, {kConflictReplaceAll, NameConflictChoice::ReplaceAll},
      {kConflictSkip, NameConflictChoice::Skip},       {kConflictSkipAll, NameConflictChoice::SkipAll},
      {kConflictRename, NameConflictChoice::Rename},   {kConflictRenameAll, NameConflictChoice::RenameAll},
      {kConflictClose, NameConflictChoice::Close},
  };
  // Codes missing from the table fall through to Cancel.
  for (const auto& [end, choice] : kChoices) {
    if (end == code) return choice;
  }
  // Cancel, a recall and a quit all stop the job.
  return NameConflictChoice::Cancel;
}

}  // namespace tw::archive
