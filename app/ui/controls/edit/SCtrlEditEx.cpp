/*
 * Tracks an editing state through focus. While editing, it watches the host window's left clicks
 * through a message filter, so that a click outside the edit, or its accelerator key, drops focus.
 * The host that received the filter is remembered, and the filter is removed only from that same
 * host.
 */
#include "app/ui/controls/edit/SCtrlEditEx.h"

#include "app/ui/controls/edit/Accelerator.h"
#include "platform/ui/host/UiMessages.h"

namespace tw::ui {

namespace {
constexpr std::uint8_t kDisabledTextAlpha = 178;  // 0.7 of opaque
}

SCtrlEditEx::~SCtrlEditEx() {
  if (filterHost_ && GetHost() == filterHost_) filterHost_->RemoveMessageFilter(this);
}

ui::AttrResult SCtrlEditEx::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (ui::IEquals(name, L"accel")) {
    accel_ = ParseAccelerator(value);
    return ui::AttrResult::Ok;
  }
  return SEdit::OnAttribute(name, value);
}

void SCtrlEditEx::OnSetFocus() {
  SEdit::OnSetFocus();
  SetEditing(true);
}

void SCtrlEditEx::OnKillFocus() {
  SEdit::OnKillFocus();
  SetEditing(false);
}

// A call with the current state does nothing, so the filter is added only once and the event fires
// only on a real change.
void SCtrlEditEx::SetEditing(bool editing) {
  if (editing_ == editing) return;
  editing_ = editing;
  SetCheck(editing);
  ui::SHostWnd* host = GetHost();
  if (editing && host) {
    host->AddMessageFilter(this);
    filterHost_ = host;
  } else if (!editing && filterHost_) {
    if (filterHost_ == host) filterHost_->RemoveMessageFilter(this);
    filterHost_ = nullptr;
  }
  SEvtEditStateChanged evt;
  evt.editing = editing;
  FireEvent(evt);
}

void SCtrlEditEx::LoseFocus() {
  ui::SHostWnd* host = GetHost();
  if (host && host->GetFocusElement() == this) host->SetFocusElement(nullptr);
}

bool SCtrlEditEx::PreTranslateMessage(HWND, UINT msg, WPARAM, LPARAM lParam) {
  if (msg != ui::WM_LBUTTONDOWN || !editing_) return false;
  // The click position is packed as two signed 16-bit words; the casts keep negative coordinates.
  // Returning false lets the click go on to its target.
  ui::Point pt{static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
  // Host and element share one coordinate space, so no screen conversion.
  if (!GetWindowRect().Contains(pt)) LoseFocus();
  return false;
}

bool SCtrlEditEx::OnKeyDown(UINT key, unsigned modifiers) {
  if (editing_ && accel_ != 0 && AcceleratorOf(key, modifiers) == accel_) {
    LoseFocus();
    return true;
  }
  return SEdit::OnKeyDown(key, modifiers);
}

void SCtrlEditEx::DrawBackground(ui::Canvas& canvas) {
  if (!textPass_) SEdit::DrawBackground(canvas);
}

void SCtrlEditEx::OnPaint(ui::Canvas& canvas) {
  if (!IsDisabled(true)) {
    SEdit::OnPaint(canvas);
    return;
  }
  // Only the text is dimmed: the background first, then the rest at 0.7.
  DrawBackground(canvas);
  // The background was drawn above outside the alpha layer, and textPass_ makes DrawBackground a
  // no-op inside the base paint. Only the text is therefore painted under the 0.7 alpha.
  textPass_ = true;
  canvas.PushAlpha();
  SEdit::OnPaint(canvas);
  canvas.PopAlpha(kDisabledTextAlpha);
  textPass_ = false;
}

}  // namespace tw::ui
