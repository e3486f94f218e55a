#pragma once
// "edit2": the toolkit edit with an editing state, entered on focus and left
// on focus loss, on a click anywhere outside it, or on its accelerator
// ("accel"); each change raises SEvtEditStateChanged. While editing it shows
// the checked state (its skin's active frame). Disabled, its text is dimmed.
#include <cstdint>

#include "platform/ui/controls/SEdit.h"
#include "platform/ui/host/SHostWnd.h"

namespace tw::ui {

struct SEvtEditStateChanged : ui::EventArgs {
  SEvtEditStateChanged() : EventArgs(ui::kEvtRichEditEditEnd, L"on_richedit_edit_end") {}
  bool editing = false;
};

class SCtrlEditEx : public ui::SEdit, private ui::IMessageFilter {
 public:
  ~SCtrlEditEx() override;
  bool IsEditing() const { return editing_; }
  std::uint32_t GetAccelerator() const { return accel_; }

 protected:
  ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  void OnSetFocus() override;
  void OnKillFocus() override;
  bool OnKeyDown(UINT key, unsigned modifiers) override;
  void OnPaint(ui::Canvas& canvas) override;
  void DrawBackground(ui::Canvas& canvas) override;

 private:
  bool PreTranslateMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  void SetEditing(bool editing);
  void LoseFocus();

  bool editing_ = false;
  std::uint32_t accel_ = 0;
  ui::SHostWnd* filterHost_ = nullptr;
  bool textPass_ = false;
};

}  // namespace tw::ui
