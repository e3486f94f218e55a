#include "app/ui/windows/SDlgBase.h"

#include "app/core/ui/WindowMessages.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowState.h"

using namespace tw::core;

namespace tw::ui {

namespace {

// Asks a dialog of another thread to end as recalled.
tw::UINT RecallCloseMessage() {
  static const tw::UINT msg = tw::RegisterWindowMessage(L"TwDlgRecallClose");
  return msg;
}

}  // namespace

SDlgBase::SDlgBase(std::wstring layoutName) : SHostDialog(std::move(layoutName)) {}

SDlgBase::~SDlgBase() {
  DestroyWindow();
  CDlgRecallMgr::Instance().RemoveDialog(this);
}

tw::ui::Rect SDlgBase::OwnerMaskRect(const tw::ui::SHostWnd& owner) {
  tw::ui::Rect r = owner.GetWindowRect();
  if (!owner.IsTranslucent()) return {r.left - 7, r.top - 7, r.right + 7, r.bottom + 7};
  // A translucent owner draws its shadow inside its rectangle, in its root's
  // padding (which grows with the scale): the mask covers the body only.
  if (const tw::ui::SWindow* root = owner.GetRoot()) {
    const tw::ui::Rect pad = root->GetPaddingPx();
    r = {r.left + pad.left, r.top + pad.top, r.right - pad.right, r.bottom - pad.bottom};
  }
  return r;
}

int SDlgBase::DoModal(tw::HWND owner) {
  CDlgRecallMgr& mgr = CDlgRecallMgr::Instance();
  mgr.AddDialog(this, owner);
  bool ownerHadFocus = owner && tw::GetFocus() == owner;
  tw::HWND loopOwner = owner;
  // Only a window with geometry (a toolkit host) can be covered, and only by
  // a mask of its own thread.
  auto* ownerHost = tw::ui::SHostWnd::FromHwnd(owner);
  if (ownerHost && tw::GetWindowThreadProcessId(owner, nullptr) != tw::GetCurrentThreadId()) ownerHost = nullptr;
  if (ownerHost) {
    ownerWnd_ = owner;
    auto mask = std::make_shared<SDlgBaseWnd>(L"LAYOUTGLOBAL:dlg_mask");
    if (mask->Create(owner, ownerHost->GetScale())) {
      tw::ui::Rect r = OwnerMaskRect(*ownerHost);
      mask->MoveWindow(r.left, r.top, r.Width(), r.Height());
      mask->ShowWindow(tw::SW_SHOWNOACTIVATE);
      ownerHost->EnableWindow(false);
      mask->EnableWindow(false);
      maskWnd_ = std::move(mask);
      ownerSeen_ = ownerHost->GetWindowRect();
      loopOwner = maskWnd_->GetHwnd();
    }
  }
  int code = RunModalLoop(loopOwner);
  // A quit ends the loop without EndDialog.
  mgr.RemoveDialog(this);
  if (maskWnd_) {
    maskWnd_->ShowWindow(tw::SW_HIDE);
    maskWnd_->DestroyWindow();
    maskWnd_.reset();
    if (tw::IsWindow(owner)) {
      tw::SetForegroundWindow(owner);
      EnableHostWindow(owner, true);
      if (ownerHadFocus) tw::SetFocus(owner);
    }
  }
  return code;
}

void SDlgBase::EndDialog(int code) {
  // The loop returns only once the handler that ended it has: what that
  // handler shows next (a tip, a question) must not find this dialog and
  // its mask still on the screen behind it.
  if (maskWnd_) {
    KillTimer(TIMER_MASK_FOLLOW);
    maskWnd_->ShowWindow(tw::SW_HIDE);
  }
  if (GetHwnd()) ShowWindow(tw::SW_HIDE);
  CDlgRecallMgr::Instance().RemoveDialog(this);
  SHostDialog::EndDialog(code);
}

int SDlgBase::Close() {
  tw::HWND hwnd = GetHwnd();
  if (hwnd && tw::GetWindowThreadProcessId(hwnd, nullptr) != tw::GetCurrentThreadId()) {
    tw::PostMessage(hwnd, RecallCloseMessage(), 0, 0);
  } else {
    EndDialog(kDlgEndRecalled);
  }
  return kDlgEndRecalled;
}

void SDlgBase::FollowOwner() {
  auto* owner = tw::ui::SHostWnd::FromHwnd(ownerWnd_);
  if (!owner) return;
  tw::ui::Rect r = OwnerMaskRect(*owner);
  if (r != maskWnd_->GetWindowRect()) maskWnd_->MoveWindow(r.left, r.top, r.Width(), r.Height());
  // A window manager places a new window after the program has centred a
  // dialog on it (a verb's first dialog comes up at once): the dialog moves
  // with its owner rather than stay over where the owner stood.
  const tw::ui::Rect now = owner->GetWindowRect();
  if (GetHwnd() && (now.left != ownerSeen_.left || now.top != ownerSeen_.top)) {
    const tw::ui::Rect self = GetWindowRect();
    MoveWindow(self.left + now.left - ownerSeen_.left, self.top + now.top - ownerSeen_.top, self.Width(),
               self.Height());
    KeepOnScreen();
  }
  ownerSeen_ = now;
  // Without a compositor the mask shows a picture of the owner; it is kept
  // as fresh as the mask's place.
  if (auto* app = tw::ui::UiApp::Current(); app && !app->WindowSystem().IsComposited()) maskWnd_->Invalidate();
}

tw::LRESULT SDlgBase::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  using namespace tw;
  switch (msg) {
    case WM_CREATE: {
      LRESULT r = SHostDialog::ProcessWindowMessage(msg, wParam, lParam);
      if (ownTooltipManager_) core_.InstallTooltipManager();
      return r;
    }
    case WM_DESTROY:
      core_.RemoveTooltipManager();
      return SHostDialog::ProcessWindowMessage(msg, wParam, lParam);
    case WM_INITDIALOG:
      SetTimer(TIMER_MASK_FOLLOW, 500);
      core_.ApplyMonitorScale();
      SetMsgHandled(false);
      return 0;
    case WM_TIMER:
      if (wParam == TIMER_MASK_FOLLOW && maskWnd_) {
        FollowOwner();
        return 0;
      }
      break;
    default:
      if (msg == RecallCloseMessage()) {
        EndDialog(kDlgEndRecalled);
        return 0;
      }
      break;
  }
  if (core_.OnSharedMessage(msg, wParam, lParam) || core_.OfferToParts(msg, wParam, lParam)) return 0;
  return SHostDialog::ProcessWindowMessage(msg, wParam, lParam);
}

}  // namespace tw::ui
