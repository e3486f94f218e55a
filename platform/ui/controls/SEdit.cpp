/*
 * Runs an edit control over the window text, with the selection kept as anchor_ and caret_
 * (character indexes, the caret being the moving end). Every user edit goes through ReplaceSel,
 * which filters characters with Accepts, keeps to maxBuf_, stores the text and raises the change
 * event. Keys, Ctrl clipboard shortcuts and typed characters all come down to SetSel, caret moves
 * or ReplaceSel. Painting and hit testing measure prefixes of the shown text. Password masking
 * keeps one character per character, so the same indexes work on both strings.
 */
#include "platform/ui/controls/SEdit.h"

#include <algorithm>

#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

SEdit::SEdit() {
  SetAttribute(L"focusable", L"1");
  SetAttribute(L"cursor", L"ibeam");
}

void SEdit::SetWindowText(std::wstring text) {
  // Text set from code is cut to maxBuf_ (with maxBuf 5, "abcdefg" becomes "abcde") but is not
  // filtered by Accepts, unlike typed or pasted text.
  if (maxBuf_ > 0 && static_cast<int>(text.size()) > maxBuf_) text.resize(maxBuf_);
  bool changed = text != GetWindowText();
  SWindow::SetWindowText(std::move(text));
  // The caret always goes to the end with the selection collapsed, even when the text did not
  // change.
  caret_ = anchor_ = static_cast<int>(GetWindowText().size());
  if (changed) NotifyChange();
}

void SEdit::SetSel(int start, int end) {
  int n = static_cast<int>(GetWindowText().size());
  // Both negative collapses the selection at the end; a negative or too-large end alone means "to
  // the end". With 10 characters, SetSel(3,-1) selects 3..10.
  if (start < 0 && end < 0) start = end = n;
  if (end < 0 || end > n) end = n;
  anchor_ = std::clamp(start, 0, n);
  caret_ = std::clamp(end, 0, n);
  Invalidate();
}

std::wstring SEdit::GetSelText() const {
  int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  return GetWindowText().substr(a, b - a);
}

bool SEdit::Accepts(wchar_t ch) const {
  // Control characters below space are refused. A newline passes only in multi-line mode, and
  // "number" allows ASCII digits only, so no sign or decimal point.
  if (ch < 0x20 && ch != L'\n') return false;
  if (ch == L'\n' && !GetTextFormat().multiLine) return false;
  if (number_ && (ch < L'0' || ch > L'9')) return false;
  return true;
}

void SEdit::ReplaceSel(const std::wstring& input) {
  std::wstring insert;
  for (wchar_t c : input) {
    if (Accepts(c)) insert += c;
  }
  std::wstring text = GetWindowText();
  int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  if (maxBuf_ > 0) {
    // room is the limit minus the text kept outside the selection. With maxBuf 10, text length 8
    // and 2 characters selected, room is 4, so a 6-character insert is cut to 4. If the text is
    // already over the limit, nothing is inserted.
    int room = maxBuf_ - (static_cast<int>(text.size()) - (b - a));
    if (room < static_cast<int>(insert.size())) insert.resize(std::max(0, room));
  }
  // With nothing to insert and nothing selected there is no change and no event. Replacing a
  // selection with identical text still raises one.
  if (insert.empty() && a == b) return;
  text.replace(a, b - a, insert);
  SWindow::SetWindowText(std::move(text));
  caret_ = anchor_ = a + static_cast<int>(insert.size());
  NotifyChange();
}

std::wstring SEdit::GetShownText() const {
  if (!password_) return GetWindowText();
  // One mask character per character, so caret indexes and measured widths line up with the real
  // text.
  return std::wstring(GetWindowText().size(), passwordChar_);
}

// Repaint because the caret and the selection highlight are drawn only while focused.
void SEdit::OnSetFocus() {
  Invalidate();
  EventRENotify evt;
  evt.code = EventRENotify::kEnSetFocus;
  FireEvent(evt);
}

void SEdit::OnKillFocus() {
  Invalidate();
  EventRENotify evt;
  evt.code = EventRENotify::kEnKillFocus;
  FireEvent(evt);
}

void SEdit::NotifyChange() {
  EventRENotify evt;
  evt.code = EventRENotify::kEnChange;
  FireEvent(evt);
}

AttrResult SEdit::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (IEquals(name, L"password")) {
    password_ = ParseBool(value);
    Invalidate();
    return AttrResult::Ok;
  }
  if (IEquals(name, L"number")) {
    number_ = ParseBool(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"readOnly")) {
    readOnly_ = ParseBool(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"maxBuf")) {
    auto v = ParseInt(value);
    if (!v || *v < 0) return AttrResult::Refused;
    maxBuf_ = *v;
    return AttrResult::Ok;
  }
  if (IEquals(name, L"passwordChar")) {
    if (value.size() != 1) return AttrResult::Refused;
    passwordChar_ = value[0];
    return AttrResult::Ok;
  }
  if (IEquals(name, L"cueText")) {
    cueText_ = App() ? App()->Tr(std::wstring(value), GetTranslationContext()) : std::wstring(value);
    Invalidate();
    return AttrResult::Ok;
  }
  if (IEquals(name, L"cueColor")) {
    auto c = App() ? App()->Colors().Parse(value) : ParseColorLiteral(value);
    if (!c) return AttrResult::Refused;
    cueColor_ = *c;
    return AttrResult::Ok;
  }
  if (IEquals(name, L"autoSel") || IEquals(name, L"wantReturn") || IEquals(name, L"notifyChange") ||
      IEquals(name, L"wordWrap") || IEquals(name, L"autoVScroll") || IEquals(name, L"vscrollBar") ||
      IEquals(name, L"hscrollBar") || IEquals(name, L"rich") || IEquals(name, L"transparent") ||
      IEquals(name, L"inset")) {
    return AttrResult::Ok;
  }
  return SWindow::OnAttribute(name, value);
}

Size SEdit::MeasureContent(int widthHint) {
  Size one = Canvas::MeasureText(L"Ag", GetFont(), GetScale(), false);
  Size text = Canvas::MeasureText(GetShownText(), GetFont(), GetScale(), GetTextFormat().multiLine, widthHint);
  // At least 40 scaled pixels wide and one line high, so an empty edit still has a size.
  return {std::max(text.cx, ScalePx(40)), std::max(text.cy, one.cy)};
}

void SEdit::OnPaint(Canvas& canvas) {
  DrawBackground(canvas);
  Rect c = GetContentRect();
  TextFormat f = GetTextFormat();
  if (GetWindowText().empty()) {
    if (!IsFocused() && !cueText_.empty()) canvas.DrawText(cueText_, c, GetFont(), GetScale(), cueColor_, f);
  } else {
    std::wstring shown = GetShownText();
    int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    // Multi-line text gets no highlight; the single-line span is found by measuring the two
    // prefixes.
    if (IsFocused() && a != b && !f.multiLine) {
      int x0 = c.left + Canvas::MeasureText(shown.substr(0, a), GetFont(), GetScale(), false).cx;
      int x1 = c.left + Canvas::MeasureText(shown.substr(0, b), GetFont(), GetScale(), false).cx;
      canvas.FillRect({x0, c.top, x1, c.bottom}, Color{0xB4, 0xD5, 0xFE, 255});
    }
    canvas.DrawText(shown, c, GetFont(), GetScale(), GetTextColor(GetSkinState()), f);
  }
  // The caret is a 1-pixel bar, one line high, centred vertically; there is none for read-only or
  // multi-line.
  if (IsFocused() && !readOnly_ && !f.multiLine) {
    int x = c.left + Canvas::MeasureText(GetShownText().substr(0, caret_), GetFont(), GetScale(), false).cx;
    int h = Canvas::MeasureText(L"Ag", GetFont(), GetScale(), false).cy;
    int top = c.top + (c.Height() - h) / 2;
    canvas.FillRect({x, top, x + 1, top + h}, GetTextColor(0));
  }
}

// Picks the character boundary nearest to pt.x by measuring every prefix, which is quadratic in
// the length. With 10-pixel characters and pt.x = left+14, the distances are 14, 4 and 6, so it
// returns 1. Ties keep the earlier boundary.
int SEdit::CaretFromPoint(Point pt) const {
  Rect c = GetContentRect();
  std::wstring shown = GetShownText();
  int best = 0, bestDist = std::abs(pt.x - c.left);
  for (int i = 1; i <= static_cast<int>(shown.size()); ++i) {
    int x = c.left + Canvas::MeasureText(shown.substr(0, i), GetFont(), GetScale(), false).cx;
    if (std::abs(pt.x - x) < bestDist) {
      best = i;
      bestDist = std::abs(pt.x - x);
    }
  }
  return best;
}

void SEdit::OnLButtonDown(Point pt, unsigned keys) {
  SWindow::OnLButtonDown(pt, keys);
  caret_ = CaretFromPoint(pt);
  // With Shift the old anchor stays, so the selection extends to the click.
  if (!(keys & MK_SHIFT)) anchor_ = caret_;
  Invalidate();
}

void SEdit::OnRButtonDown(Point pt, unsigned keys) {
  // The context menu event; a cancelled one shows nothing, and the toolkit
  // shows no menu of its own here.
  SWindow::OnRButtonDown(pt, keys);
}

bool SEdit::OnKeyDown(UINT key, unsigned modifiers) {
  int n = static_cast<int>(GetWindowText().size());
  bool shift = (modifiers & MK_SHIFT) != 0;
  bool ctrl = (modifiers & MK_CONTROL) != 0;
  // n is taken once before any edit; each move clamps to it and collapses the selection unless
  // Shift is held.
  auto move = [&](int to) {
    caret_ = std::clamp(to, 0, n);
    if (!shift) anchor_ = caret_;
    Invalidate();
    return true;
  };
  if (ctrl) {
    IWindowSystem* sys = App() ? &App()->WindowSystem() : nullptr;
    switch (key) {
      case 'A': SetSel(0, n); return true;
      case 'C':
        // Nothing is ever copied from a password edit. Ctrl shortcuts return true even when they
        // do nothing; other Ctrl keys fall through to the moves below.
        if (sys && !password_ && anchor_ != caret_) sys->SetClipboardText(GetSelText());
        return true;
      case 'X':
        if (sys && !password_ && !readOnly_ && anchor_ != caret_) {
          sys->SetClipboardText(GetSelText());
          ReplaceSel(L"");
        }
        return true;
      case 'V':
        // Paste goes through ReplaceSel, so filtering and maxBuf apply; newlines are dropped in
        // single-line mode.
        if (sys && !readOnly_) ReplaceSel(sys->GetClipboardText());
        return true;
      default: break;
    }
  }
  switch (key) {
    // Without Shift, an existing selection collapses to its left end instead of stepping one
    // character.
    case VK_LEFT: return move(anchor_ != caret_ && !shift ? std::min(anchor_, caret_) : caret_ - 1);
    case VK_RIGHT: return move(anchor_ != caret_ && !shift ? std::max(anchor_, caret_) : caret_ + 1);
    case VK_HOME: return move(0);
    case VK_END: return move(n);
    case VK_BACK:
      if (readOnly_) return true;
      // With nothing selected, Backspace first selects the character before the caret. At position
      // 0 nothing is selected and ReplaceSel does nothing.
      if (anchor_ == caret_ && caret_ > 0) anchor_ = caret_ - 1;
      ReplaceSel(L"");
      return true;
    case VK_DELETE:
      if (readOnly_) return true;
      if (anchor_ == caret_ && caret_ < n) anchor_ = caret_ + 1;
      ReplaceSel(L"");
      return true;
    default: return false;
  }
}

bool SEdit::OnChar(wchar_t ch) {
  // Returns false for read-only or a refused character, leaving it unhandled.
  if (readOnly_ || !Accepts(ch)) return false;
  ReplaceSel(std::wstring(1, ch));
  return true;
}

}  // namespace tw::ui
