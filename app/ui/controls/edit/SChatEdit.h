#pragma once
// "chatedit": the rich edit of the password fields. Keys stay inside it
// (they never reach the window's accelerators); Return raises
// "on_chatedit_key_return".
#include "platform/ui/controls/SEdit.h"

namespace tw::ui {

struct EventChatEditKeyReturn : ui::EventArgs {
  EventChatEditKeyReturn() : EventArgs(ui::kEvtChatEditKeyReturn, L"on_chatedit_key_return") {}
};

class SChatEdit : public ui::SEdit {
 protected:
  bool OnKeyDown(UINT key, unsigned modifiers) override;
};

}  // namespace tw::ui
