#pragma once
// Hosts for tests: a window whose message map records what it gets, and a
// dialog that runs a script once its modal loop is running, with a watchdog
// that fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ui/offscreen/OffscreenWindowSystem.h"
#include "platform/ui/host/SHostDialog.h"
#include "platform/ui/host/UiApp.h"
#include "platform/win/Messages.h"

namespace tw::ui::test {

inline constexpr UINT kRunScript = WM_USER + 0x100;
inline constexpr UINT_PTR kWatchdog = 0x5EED;

// Answers the dialogs opened while it lives as the hook says.
class ModalHookGuard {
 public:
  explicit ModalHookGuard(SHostDialog::ModalHook hook) { SHostDialog::SetModalHook(std::move(hook)); }
  ~ModalHookGuard() { SHostDialog::SetModalHook(nullptr); }
};

class RecordingHost : public SHostWnd {
 public:
  using SHostWnd::SHostWnd;
  std::vector<UINT> messages;
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> handler;
  std::vector<int> events;

  void OnEvent(EventArgs& evt) override { events.push_back(evt.id); }

 protected:
  LRESULT ProcessWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    messages.push_back(msg);
    LRESULT r = 0;
    if (handler && handler(msg, wParam, lParam, r)) return r;
    return SHostWnd::ProcessWindowMessage(msg, wParam, lParam);
  }
};

class ScriptedDialog : public SHostDialog {
 public:
  using SHostDialog::SHostDialog;
  // Runs inside the modal loop, once.
  std::function<void(ScriptedDialog&)> script;
  // Answers messages before the base does.
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> handler;
  std::vector<int> events;

  void OnEvent(EventArgs& evt) override {
    events.push_back(evt.id);
    SHostDialog::OnEvent(evt);
  }

  // Client point at the centre of a named element.
  Point CentreOf(const wchar_t* name) const {
    Rect r = FindChildByName(name)->GetWindowRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Click(const wchar_t* name) {
    Point p = CentreOf(name);
    InjectMouse(WM_MOUSEMOVE, p);
    InjectMouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
    InjectMouse(WM_LBUTTONUP, p);
  }

 protected:
  LRESULT ProcessWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    LRESULT r = 0;
    if (handler && handler(msg, wParam, lParam, r)) return r;
    if (msg == WM_INITDIALOG) {
      SetTimer(kWatchdog, 10000);
      tw::PostMessage(GetHwnd(), kRunScript, 0, 0);
    } else if (msg == kRunScript) {
      if (script) script(*this);
      return 0;
    } else if (msg == WM_TIMER && wParam == kWatchdog) {
      ADD_FAILURE() << "the dialog was never ended";
      EndDialog(-2);
      return 0;
    }
    return SHostDialog::ProcessWindowMessage(msg, wParam, lParam);
  }
};

inline Point CentreOf(const SHostWnd& host, const wchar_t* name) {
  Rect r = host.FindChildByName(name)->GetWindowRect();
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline void Click(SHostWnd& host, Point p) {
  host.InjectMouse(WM_MOUSEMOVE, p);
  host.InjectMouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
  host.InjectMouse(WM_LBUTTONUP, p);
}

inline OffscreenWindowSystem& Offscreen(UiApp& app) { return dynamic_cast<OffscreenWindowSystem&>(app.WindowSystem()); }

}  // namespace tw::ui::test
