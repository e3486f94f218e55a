#pragma once
// "edit" (and the light "richedit"): one line of text (several with
// "multiLines") with a caret and a selection, keys for moving and deleting,
// the clipboard (Ctrl+A, C, X, V), "password" (shown as dots), "number"
// (digits only), "maxBuf" (most characters), "readOnly", and "cueText"
// shown grey while empty. Every change of the text raises EventRENotify
// (16000) with the change code, getting the focus raises it with
// kEnSetFocus and losing it (a click elsewhere, Tab, the window made
// inactive) with kEnKillFocus. Typed text arrives as WM_CHAR (from a key or
// from the input method).
#include <string>

#include "platform/ui/SWindow.h"

namespace tw::ui {

class SEdit : public SWindow {
 public:
  SEdit();
  void SetWindowText(std::wstring text) override;
  int GetCaret() const { return caret_; }
  // Selection from anchor to caret; equal when nothing is selected.
  void SetSel(int start, int end);
  std::wstring GetSelText() const;
  void ReplaceSel(const std::wstring& text);
  bool IsPassword() const { return password_; }
  const std::wstring& GetCueText() const { return cueText_; }
  // The text as drawn (dots for a password).
  std::wstring GetShownText() const;
  bool WantsChars() const override { return !readOnly_; }

 protected:
  AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  Size MeasureContent(int widthHint) override;
  void OnPaint(Canvas& canvas) override;
  void OnLButtonDown(Point pt, unsigned keys) override;
  bool OnKeyDown(UINT key, unsigned modifiers) override;
  bool OnChar(wchar_t ch) override;
  void OnSetFocus() override;
  void OnKillFocus() override;
  void OnRButtonDown(Point pt, unsigned keys) override;

 private:
  void NotifyChange();
  bool Accepts(wchar_t ch) const;
  int CaretFromPoint(Point pt) const;

  int caret_ = 0;
  int anchor_ = 0;
  bool password_ = false;
  bool number_ = false;
  bool readOnly_ = false;
  int maxBuf_ = 0;  // 0: no limit
  wchar_t passwordChar_ = L'\u25CF';
  std::wstring cueText_;
  Color cueColor_{0x99, 0x99, 0x99, 255};
};

}  // namespace tw::ui
