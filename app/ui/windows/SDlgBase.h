#pragma once
// The base of every modal dialog of the program. Over the toolkit dialog it
// adds what the window base adds (tooltip manager, scale rules, part windows)
// and three things of its own:
// - it registers with CDlgRecallMgr while it runs, so owner windows stay
//   disabled and ending it also ends (code 100) the dialogs opened after it
//   over it on its thread;
// - with a real owner it lays a mask window ("LAYOUTGLOBAL:dlg_mask") over
//   the owner, which follows the owner every 500 ms, and afterwards brings the
//   owner forward, enables it and gives it back the focus it had;
// - End codes: 1 OK, 2 cancel, 8 close, 100 closed by the registry.
#include <memory>
#include <string>

#include "app/ui/windows/IDlgRecall.h"
#include "app/ui/windows/SDlgBaseWnd.h"
#include "app/ui/windows/WindowBaseCore.h"
#include "platform/ui/host/SHostDialog.h"

namespace tw::ui {

class SDlgBase : public tw::ui::SHostDialog, public IDlgRecall {
 public:
  explicit SDlgBase(std::wstring layoutName);
  ~SDlgBase() override;

  int DoModal(tw::HWND owner = nullptr) override;
  void EndDialog(int code) override;

  // IDlgRecall. A dialog of another thread is ended by a posted message.
  int Close() override;
  tw::HWND GetHwnd() const override { return SHostWnd::GetHwnd(); }

  tw::LRESULT ForwardToParts(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam, bool* handled) {
    return core_.ForwardToParts(msg, wParam, lParam, handled);
  }
  SMgrTooltip* GetTooltipManager() const { return core_.TooltipManager(); }
  // The mask over the owner while the dialog runs; null otherwise.
  SDlgBaseWnd* GetMaskWindow() const { return maskWnd_.get(); }
  tw::HWND GetOwnerWindow() const { return ownerWnd_; }

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;
  // Where the mask goes: a translucent owner's body (its rectangle less the
  // shadow its root's padding holds); an opaque owner's rectangle 7 pixels
  // larger on each side (its frame is drawn outside it).
  static tw::ui::Rect OwnerMaskRect(const tw::ui::SHostWnd& owner);
  // Runs the toolkit's modal loop with the owner as it is.
  int RunModalLoop(tw::HWND owner) { return SHostDialog::DoModal(owner); }

  bool ownTooltipManager_ = true;
  CWindowBaseCore core_{*this};

 private:
  void FollowOwner();

  std::shared_ptr<SDlgBaseWnd> maskWnd_;
  tw::HWND ownerWnd_ = nullptr;
  // Where the owner stood when this dialog last looked: the dialog keeps
  // its place on the owner as the mask does.
  tw::ui::Rect ownerSeen_;
};

}  // namespace tw::ui
