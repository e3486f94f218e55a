/*
 * Button behaviour: turning an accelerator text into a key code, matching keys against it, and
 * firing the command on a completed click.
 */
#include "platform/ui/controls/SButton.h"

namespace tw::ui {

UINT AccelKeyOf(std::wstring_view accel) {
  auto t = TrimView(accel);
  if (IEquals(t, L"esc") || IEquals(t, L"escape")) return 0x1B;
  if (IEquals(t, L"enter") || IEquals(t, L"return")) return 0x0D;
  if (t.size() == 1) {
    wchar_t c = t[0];
    // Lower-case letters are folded, so "q" and "Q" both give 'Q'; punctuation gives 0.
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) return static_cast<UINT>(c);
  }
  return 0;
}

bool SButton::AcceptsAccel(UINT key) const { return !accel_.empty() && AccelKeyOf(accel_) == key; }

void SButton::OnLButtonUp(Point pt, unsigned) {
  // A click needs the pushed bit from an earlier press and a release inside the rectangle; the bit
  // is cleared either way.
  bool click = (GetState() & kStatePushed) && GetWindowRect().Contains(pt);
  ModifyState(0, kStatePushed);
  if (click) FireCommand();
}

SButton::SButton() {
  SetAttribute(L"align", L"center");
  SetAttribute(L"valign", L"middle");
}

AttrResult SButton::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (IEquals(name, L"accel")) {
    // An empty value clears the accelerator; an unknown key is refused and the old one stays.
    if (!value.empty() && AccelKeyOf(value) == 0) return AttrResult::Refused;
    accel_ = std::wstring(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"animate")) return AttrResult::Ok;  // hover fades are not drawn
  return SWindow::OnAttribute(name, value);
}

}  // namespace tw::ui
