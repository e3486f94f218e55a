#pragma once
// Drives a dialog from its own thread (the modal hook runs there): each step
// waits until its condition holds, then acts, polled by a timer of a helper
// window of that thread. Tests of dialogs that job workers open use it to
// answer as a person would, a step at a time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/host/SHostDialog.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/win/Messages.h"
#include "tests/platform/ui/HostTestUtil.h"

namespace twtest {

struct DriverStep {
  std::function<bool(tw::ui::SHostDialog&)> ready;
  std::function<void(tw::ui::SHostDialog&)> act;
};

inline void DriveDialog(tw::ui::SHostDialog& dlg, std::vector<DriverStep> steps) {
  struct State {
    tw::ui::SHostDialog* dlg;
    tw::HWND dialogWindow;
    std::vector<DriverStep> steps;
    std::size_t next = 0;
  };
  auto state = std::make_shared<State>(State{&dlg, dlg.GetHwnd(), std::move(steps)});
  const tw::HWND helper = tw::CreateMessageWindow(
      L"TwTestDialogDriver", L"", [state](tw::HWND self, tw::UINT msg, tw::WPARAM, tw::LPARAM) -> tw::LRESULT {
        if (msg != tw::WM_TIMER) return 0;
        // The dialog's window goes before the dialog object does.
        if (!tw::IsWindow(state->dialogWindow) || state->next >= state->steps.size()) {
          tw::KillTimer(self, 1);
          return 0;
        }
        DriverStep& step = state->steps[state->next];
        if (!step.ready || step.ready(*state->dlg)) {
          ++state->next;
          step.act(*state->dlg);
        }
        return 0;
      });
  tw::SetTimer(helper, 1, 5);
}

inline void ClickElement(tw::ui::SHostWnd& host, const wchar_t* name) {
  tw::ui::test::Click(host, tw::ui::test::CentreOf(host, name));
}

inline void TypeText(tw::ui::SHostWnd& host, const std::wstring& text) {
  for (wchar_t c : text) host.InjectKey(tw::ui::WM_CHAR, c);
}

inline bool ElementShown(tw::ui::SHostWnd& host, const wchar_t* name) {
  auto* w = host.FindChildByName(name);
  return w && w->IsVisible();
}

}  // namespace twtest
