/*
 * Parses the attributes of the tab control and its pages, keeps one page shown at a time, lays the
 * pages out below the tab strip, paints the strip and turns a press on it into a selection. Pages
 * are found by scanning the children for STabPage, and GetPageCount and GetPage count them in the
 * same child order, so an index means the same page in both. A "curSel" given before any page
 * exists is only stored, and OnInitFinished applies it once the tree is built.
 */
#include "platform/ui/controls/STabCtrl.h"

#include "platform/ui/host/UiApp.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

AttrResult STabPage::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (IEquals(name, L"title")) {
    // The title goes through the application's translation when an application exists; otherwise
    // the raw text is kept.
    title_ = App() ? App()->Tr(std::wstring(value), GetTranslationContext()) : std::wstring(value);
    return AttrResult::Ok;
  }
  return SWindow::OnAttribute(name, value);
}

AttrResult STabCtrl::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (IEquals(name, L"curSel")) {
    auto v = ParseInt(value);
    // A value that is not a number, or is negative, is refused and the current selection stays.
    if (!v || *v < 0) return AttrResult::Refused;
    curSel_ = *v;
    // With no pages yet this only stores the index, and OnInitFinished selects it later.
    if (GetPageCount() > 0) SetCurSel(*v);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"tabHeight")) {
    auto v = ParseInt(value);
    if (!v || *v < 0) return AttrResult::Refused;
    tabHeight100_ = *v;
    return AttrResult::Ok;
  }
  if (IEquals(name, L"tabSkin")) {
    tabSkin_ = std::wstring(value);
    return AttrResult::Ok;
  }
  // These names are accepted so they are not refused, but they change nothing.
  if (IEquals(name, L"tabWidth") || IEquals(name, L"tabAlign") || IEquals(name, L"animateSteps")) return AttrResult::Ok;
  return SWindow::OnAttribute(name, value);
}

int STabCtrl::GetPageCount() const {
  int n = 0;
  for (const auto& c : Children()) {
    if (dynamic_cast<STabPage*>(c.get())) ++n;
  }
  return n;
}

STabPage* STabCtrl::GetPage(int index) const {
  int n = 0;
  for (const auto& c : Children()) {
    if (auto* p = dynamic_cast<STabPage*>(c.get())) {
      if (n++ == index) return p;
    }
  }
  return nullptr;
}

bool STabCtrl::SetCurSel(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  curSel_ = index;
  // Each page is shown only when its index matches, so exactly one page is visible after a
  // successful call.
  for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->SetVisible(i == index);
  // Layout only runs once the control has a size; before that the pages are placed by the first
  // layout.
  if (!GetWindowRect().IsEmpty()) UpdateChildrenPosition();
  Invalidate();
  return true;
}

void STabCtrl::OnInitFinished() {
  // An index out of range falls back to the first page; with no pages both calls return false and
  // nothing is shown.
  if (!SetCurSel(curSel_)) SetCurSel(0);
}

void STabCtrl::LayoutChildren(const Rect& area) {
  // Pages fill the whole area below a strip whose height is the scaled "tabHeight"; with 0 they
  // fill the whole area.
  Rect pages{area.left, area.top + ScalePx(tabHeight100_), area.right, area.bottom};
  for (const auto& c : Children()) {
    if (dynamic_cast<STabPage*>(c.get())) c->Move(pages);
  }
}

void STabCtrl::OnLButtonDown(Point pt, unsigned keys) {
  SWindow::OnLButtonDown(pt, keys);
  int strip = ScalePx(tabHeight100_);
  int count = GetPageCount();
  Rect area = GetContentRect();
  if (strip <= 0 || count == 0 || pt.y >= area.top + strip || area.Width() <= 0) return;
  // Each tab takes an equal share of the width, e.g. width 300, 3 pages and x 250 from the left
  // give 250*3/300 = 2; min keeps a press at the right edge within the last page.
  SetCurSel(std::min(count - 1, (pt.x - area.left) * count / area.Width()));
}

void STabCtrl::OnPaint(Canvas& canvas) {
  DrawBackground(canvas);
  int strip = ScalePx(tabHeight100_);
  int count = GetPageCount();
  if (strip <= 0 || count == 0) return;
  Rect area = GetContentRect();
  // Integer division can leave a few pixels at the right unpainted, e.g. width 100 with 3 tabs
  // gives 33 each.
  int w = area.Width() / count;
  SkinPtr skin = GetSkinByName(tabSkin_);
  for (int i = 0; i < count; ++i) {
    Rect tab{area.left + i * w, area.top, area.left + (i + 1) * w, area.top + strip};
    // State 2 marks the selected tab and 0 the others, and the same index picks the text colour
    // below.
    if (skin) skin->Draw(canvas, tab, i == curSel_ ? 2 : 0);
    TextFormat f;
    f.halign = HAlign::Center;
    canvas.DrawText(GetPage(i)->GetTitle(), tab, GetFont(), GetScale(), GetTextColor(i == curSel_ ? 2 : 0), f);
  }
}

}  // namespace tw::ui
