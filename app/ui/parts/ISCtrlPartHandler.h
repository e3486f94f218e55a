#pragma once
// The handler half of a part window: the object that acts for an SCtrlPart
// element (the caption bar, the bottom bar, each module page). The part
// turns the messages sent to it into these calls. A handler claims a message
// by marking it handled on its part (partWnd->SetMsgHandled(true)); a
// message no handler claims goes on to the next part and in the end to the
// toolkit.
#include "platform/ui/SWindow.h"
#include "platform/win/WinTypes.h"

namespace tw::ui {

class SCtrlPart;
class SHostWnd;
}

namespace tw::ui {

class ISCtrlPartHandler {
 public:
  virtual ~ISCtrlPartHandler() = default;

  // WM_INITDIALOG reached the part: build and wire its controls.
  virtual void OnInit() = 0;
  // WM_COMMAND: the notification code (high word of wParam), the command id
  // (low word) and lParam.
  virtual void OnCommand(tw::UINT code, tw::UINT id, tw::LPARAM control) = 0;
  // Any message at or above WM_USER; the answer is the part's result.
  virtual tw::LRESULT OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) = 0;
  // WM_COPYDATA.
  virtual void OnCopyData(tw::WPARAM sender, const tw::COPYDATASTRUCT* data) = 0;
  // WM_TIMER; the base leaves the message unhandled.
  virtual void OnTimer(tw::UINT_PTR id);

  // Children of the part by name, and the first child of a type.
  tw::ui::SWindow* FindChildByName(std::wstring_view name) const;
  template <class T>
  T* FindChild() const;

  tw::ui::SHostWnd* hostWnd = nullptr;
  SCtrlPart* partWnd = nullptr;
};

}  // namespace tw::ui
