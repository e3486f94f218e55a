#include "platform/ui/host/SHostDialog.h"

namespace tw::ui {
namespace {
SHostDialog::ModalHook& Hook() {
  static SHostDialog::ModalHook hook;
  return hook;
}
}  // namespace

void SHostDialog::SetModalHook(ModalHook hook) { Hook() = std::move(hook); }

SHostDialog::~SHostDialog() {
  if (loop_) loop_->End(-1);
  if (deleted_) *deleted_ = true;
}

int SHostDialog::DoModal(HWND owner) {
  ended_ = false;
  // The owner may live on another thread (a dialog a worker runs): it is
  // read and disabled on its own thread.
  OwnerView ownerView;
  const bool hasOwner = ViewOwner(owner, ownerView);
  int scale = hasOwner ? ownerView.scale : 100;
  if (!GetHwnd() && !Create(owner, scale)) return -1;
  SendMessage(WM_INITDIALOG, 0, 0);
  CenterWindow(owner);
  const bool ownerWasEnabled = hasOwner && ownerView.enabled;
  if (hasOwner) EnableOwner(owner, false);
  if (Hook() && !ended_) {
    if (auto answer = Hook()(*this)) EndDialog(*answer);
  }
  int code = endCode_;
  if (!ended_ && GetHwnd()) {
    ShowWindow(SW_SHOWNORMAL);
    tw::ModalLoop loop;
    bool deleted = false;
    bool* outerDeleted = deleted_;
    loop_ = &loop;
    deleted_ = &deleted;
    code = loop.Run();
    if (deleted) {
      // A handler deleted the dialog (its window went with it); tell an
      // enclosing run of the same object, if any, and leave it alone.
      if (outerDeleted) *outerDeleted = true;
      if (ownerWasEnabled) EnableOwner(owner, true);
      return -1;
    }
    loop_ = nullptr;
    deleted_ = outerDeleted;
  }
  // The owner may have gone while the dialog ran (a handle is never reused).
  if (ownerWasEnabled) EnableOwner(owner, true);
  if (GetHwnd()) {
    ShowWindow(SW_HIDE);
    DestroyWindow();
  }
  return code;
}

void SHostDialog::EndDialog(int code) {
  ended_ = true;
  endCode_ = code;
  if (loop_) loop_->End(code);
}

void SHostDialog::OnEvent(EventArgs& evt) {
  if (evt.id == kEvtCmd && (evt.senderId == 1 || evt.senderId == 2 || evt.senderId == 8)) {
    evt.handled = true;
    EndDialog(evt.senderId);
  }
}

}  // namespace tw::ui
