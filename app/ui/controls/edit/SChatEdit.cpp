/*
 * Passes keys to the base edit, then raises the Return event when the format is single-line, and
 * reports every key as handled.
 */
#include "app/ui/controls/edit/SChatEdit.h"

#include "platform/ui/host/UiMessages.h"

namespace tw::ui {

bool SChatEdit::OnKeyDown(UINT key, unsigned modifiers) {
  SEdit::OnKeyDown(key, modifiers);
  if (key == ui::VK_RETURN && !GetTextFormat().multiLine) {
    EventChatEditKeyReturn evt;
    FireEvent(evt);
  }
  return true;
}

}  // namespace tw::ui
