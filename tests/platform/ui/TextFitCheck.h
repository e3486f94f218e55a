#pragma once
// The fit check of texts on screen: every single-line text an element or a
// header item shows has the room it needs inside the element and all its
// parents, and no sibling drawn after it lies over it.
#include <algorithm>
#include <functional>
#include <string>

#include "platform/ui/SWindow.h"
#include "platform/ui/controls/SEdit.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/paint/Canvas.h"
#include "platform/ui/text/UiText.h"

namespace tw::ui::test {

using tw::ui::SWindow;

// Every element under `w` that is shown.
inline void ForEachShown(SWindow& w, const std::function<void(SWindow&)>& visit) {
  if (!w.IsVisible()) return;
  visit(w);
  for (const auto& c : w.Children()) ForEachShown(*c, visit);
}

// Where the element's text is drawn: the text rectangle, narrowed to the
// text's width by the alignment.
inline tw::ui::Rect DrawnTextRect(SWindow& w, int needs) {
  tw::ui::Rect r = w.GetTextRect();
  const int spare = r.Width() - needs;
  if (spare <= 0) return r;
  switch (w.GetTextFormat().halign) {
    case tw::ui::HAlign::Left: r.right = r.left + needs; break;
    case tw::ui::HAlign::Right: r.left = r.right - needs; break;
    default: r.left += spare / 2; r.right = r.left + needs; break;
  }
  return r;
}

// The part of `r` (inside `w`) that `w`'s parents leave in view: a layout
// that runs out of room places elements beyond their parent's content,
// where they are cut.
inline tw::ui::Rect InViewOfParents(SWindow& w, tw::ui::Rect r) {
  for (SWindow* p = w.GetParent(); p; p = p->GetParent()) {
    const tw::ui::Rect c = p->GetContentRect();
    r = {std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right), std::min(r.bottom, c.bottom)};
  }
  return r;
}

// "layout header: text (needs N px, has M px)" for every header item whose
// text is cut, in its column or by the header's parents.
inline std::string ClippedHeaderItems(tw::ui::SHeaderCtrl& header, const std::wstring& layout) {
  std::string out;
  const tw::ui::Rect client = header.GetClientRect();
  for (int i = 0; i < header.GetItemCount(); ++i) {
    const std::wstring& text = header.GetItem(i).text;
    if (text.empty()) continue;
    tw::ui::Rect room = header.GetItemTextRect(i);
    room.left = std::max(room.left, client.left);
    room.right = std::min(room.right, client.right);
    room = InViewOfParents(header, room);
    const int needs = tw::ui::Canvas::MeasureText(text, header.GetFont(), header.GetScale(), false).cx;
    const int has = std::max(0, room.Width());
    if (needs > has) {
      out += tw::ui::Narrow(layout + L" " + header.GetName() + L": " + text) + " (needs " + std::to_string(needs) +
             " px, has " + std::to_string(has) + " px)\n";
    }
  }
  return out;
}

// "layout element: text (needs N px, has M px)" for every single-line text
// under `w` that its element or one of its parents gives less room than the
// text needs, and "layout element: text (covered by S)" for one that a
// sibling drawn after it lies over.
inline std::string ClippedUnder(SWindow& top, const std::wstring& layout) {
  std::string out;
  ForEachShown(top, [&](SWindow& w) {
    if (auto* header = dynamic_cast<tw::ui::SHeaderCtrl*>(&w)) out += ClippedHeaderItems(*header, layout);
    std::wstring text = w.GetWindowText();
    // An empty edit box shows its cue text in the same room.
    if (auto* edit = dynamic_cast<tw::ui::SEdit*>(&w); edit && text.empty()) text = edit->GetCueText();
    const auto format = w.GetTextFormat();
    if (text.empty() || format.multiLine || format.ellipsis) return;
    const tw::ui::Size needs = tw::ui::Canvas::MeasureText(text, w.GetFont(), w.GetScale(), false);
    const tw::ui::Rect room = InViewOfParents(w, w.GetTextRect());
    const std::string name = tw::ui::Narrow(layout + L" " + w.GetName() + L": " + text);
    const int has = std::max(0, room.Width());
    if (needs.cx > has) {
      out += name + " (needs " + std::to_string(needs.cx) + " px, has " + std::to_string(has) + " px)\n";
      return;
    }
    // Glyphs keep about three quarters of a line's height.
    if (needs.cy * 3 / 4 > std::max(0, room.Height())) {
      out += name + " (needs " + std::to_string(needs.cy) + " px high, has " + std::to_string(room.Height()) + ")\n";
      return;
    }
    SWindow* parent = w.GetParent();
    if (!parent) return;
    const tw::ui::Rect drawn = DrawnTextRect(w, needs.cx);
    bool after = false;
    for (const auto& sibling : parent->Children()) {
      if (sibling.get() == &w) {
        after = true;
        continue;
      }
      if (!after || !sibling->IsVisible()) continue;
      const tw::ui::Rect s = sibling->GetWindowRect();
      if (s.left < drawn.right && drawn.left < s.right && s.top < drawn.bottom && drawn.top < s.bottom) {
        out += name + " (covered by " + tw::ui::Narrow(sibling->GetName()) + ")\n";
        return;
      }
    }
  });
  return out;
}

}  // namespace tw::ui::test
