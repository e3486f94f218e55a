/*
 * Runs a combo box whose rows live in a list box owned by the combo. While closed, the list sits
 * in list_. DropDown moves it into a popup host window built from layout text, and CloseUp takes
 * it back through TakeListBack. listBox_ points at the list wherever it is. A row picked in the
 * list is sent back through the combo's SetCurSel, so OnSelChanging can refuse it, and the popup
 * closes. One message filter sits on both the owner host and the popup; it closes the list on an
 * outside press or on Esc or Enter. Closed popups wait in closed_ until the next DropDown.
 */
#include "platform/ui/controls/SComboBase.h"

#include <algorithm>

#include "platform/ui/host/UiApp.h"
#include "platform/ui/layout/ValueParse.h"

namespace tw::ui {

// Closes the drop-down when the owner window is clicked, or on Esc and Enter
// in the drop-down.
class SComboBase::DropDownFilter : public IMessageFilter {
 public:
  // The filter keeps only a reference; the combo owns it through filter_, so it lives exactly as
  // long as the combo.
  explicit DropDownFilter(SComboBase& combo) : combo_(combo) {}
  bool PreTranslateMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) override {
    bool inDropDown = combo_.dropDown_ && hwnd == combo_.dropDown_->GetHwnd();
    // Returning true swallows the press. A click on the combo's own box while dropped therefore
    // closes the list instead of reaching OnLButtonDown, which would toggle it again.
    if (!inDropDown && (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)) {
      combo_.CloseUp();
      return true;  // the click only closes the list
    }
    if (inDropDown && msg == WM_KEYDOWN && (wParam == VK_ESCAPE || wParam == VK_RETURN)) {
      combo_.CloseUp();
      return true;
    }
    return false;
  }

 private:
  SComboBase& combo_;
};

// During construction a virtual call resolves to SComboBase's own CreateListBox, so a derived
// combo's override is not used here; derived combos put their list in with ReplaceListBox.
SComboBase::SComboBase() : filter_(std::make_unique<DropDownFilter>(*this)) {
  SetAttribute(L"focusable", L"1");
  SetAttribute(L"valign", L"middle");
  list_ = CreateListBox();
  listBox_ = list_.get();
  HookList();
}

// Ignored for null and while dropped, because then the current list belongs to the popup's tree
// and list_ is empty.
void SComboBase::ReplaceListBox(std::unique_ptr<SListBox> list) {
  if (!list || IsDropped()) return;
  list_ = std::move(list);
  listBox_ = list_.get();
  // The new list gets the combo's current scale itself, because OnScaleChanged only ever reached
  // the old list.
  listBox_->SetScale(GetScale());
  HookList();
}

void SComboBase::HookList() {
  listCookie_ = listBox_->SubscribeEvent(kEvtLBSelChanged, [this](EventArgs& e) {
    auto& sel = static_cast<EventLBSelChanged&>(e);
    int wanted = sel.newSel;
    // The list already moved: put it back, so SetCurSel sees the old row.
    listBox_->SetCurSel(sel.oldSel);
    // SetCurSel compares against the list's current row. Without the restore above, old would
    // equal wanted and it would return early, with no OnSelChanging and no event. If the change is
    // refused, the list stays on the old row.
    SetCurSel(wanted);
    CloseUp();
    return true;
  });
}

// CloseUp takes the list back into list_ so it is destroyed with the combo. It also removes the
// filter from the host before filter_ is destroyed.
SComboBase::~SComboBase() { CloseUp(); }

std::unique_ptr<SListBox> SComboBase::CreateListBox() { return std::make_unique<SListBox>(); }

bool SComboBase::SetCurSel(int index) {
  // -1 clears the selection. A call with the current index returns true with no event.
  if (index < -1 || index >= GetCount()) return false;
  int old = listBox_->GetCurSel();
  if (old == index) return true;
  if (!OnSelChanging(old, index)) return false;
  listBox_->SetCurSel(index);
  Invalidate();
  EventCBSelChange evt;
  evt.curSel = index;
  FireEvent(evt);
  return true;
}

bool SComboBase::OnSelChanging(int, int) { return true; }

int SComboBase::GetDropDownHeight() {
  // The popup shrinks to fit a short list. With rows 24 high and 3 rows it is 24*3+2 = 74, which
  // is below the scaled setting. The 2 extra pixels match the 1px margin on each side of the
  // popup's root.
  return std::min(ScalePx(dropHeight100_), listBox_->GetItemHeight() * GetCount() + 2);
}

AttrResult SComboBase::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (IEquals(name, L"curSel")) {
    auto v = ParseInt(value);
    // The bound max(count,1) lets curSel="0" pass on an empty list; the next line then applies it
    // only if that row exists.
    if (!v || *v < -1 || *v >= std::max(GetCount(), 1)) return AttrResult::Refused;
    // Set on the list directly: no OnSelChanging, no EventCBSelChange.
    if (*v < GetCount()) listBox_->SetCurSel(*v);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"dropHeight")) {
    auto v = ParseInt(value);
    if (!v || *v <= 0) return AttrResult::Refused;
    dropHeight100_ = *v;
    return AttrResult::Ok;
  }
  if (IEquals(name, L"cueText")) {
    cueText_ = App() ? App()->Tr(std::wstring(value), GetTranslationContext()) : std::wstring(value);
    return AttrResult::Ok;
  }
  // Accepted and otherwise ignored.
  if (IEquals(name, L"dropDown") || IEquals(name, L"btnSkin") || IEquals(name, L"animateTime")) return AttrResult::Ok;
  return SWindow::OnAttribute(name, value);
}

bool SComboBase::InitChildNode(const LayoutNode& node) {
  if (IEquals(node.tag, L"liststyle")) {
    listStyle_ = node;
    for (const auto& a : node.attrs) {
      // Each bad attribute is reported with the node's file and line, and the rest are still
      // applied.
      if (listBox_->SetAttribute(a.name, a.value) != AttrResult::Ok && App()) {
        App()->ReportError({node.file, node.line, L"bad list style attribute \"" + a.name + L"\""});
      }
    }
    return true;
  }
  if (IEquals(node.tag, L"items")) {
    // The scale is set first so the rows are created at the combo's scale.
    listBox_->SetScale(GetScale());
    // The list takes the rows as it takes them from its own layout.
    LayoutNode holder;
    holder.children.push_back(node);
    listBox_->CreateChildrenFromNodes(holder.children);
    return true;
  }
  return false;
}

Size SComboBase::MeasureContent(int) {
  int w = 0;
  for (int i = 0; i < GetCount(); ++i) w = std::max(w, Canvas::MeasureText(GetLBText(i), GetFont(), GetScale(), false).cx);
  Size one = Canvas::MeasureText(L"Ag", GetFont(), GetScale(), false);
  // The 28 scaled pixels are the 8-pixel text indent plus the 20-pixel arrow column used in
  // OnPaint. The height is one text line plus 8.
  return {w + ScalePx(28), one.cy + ScalePx(8)};
}

void SComboBase::OnScaleChanged(int scale) {
  // While dropped, the list belongs to the popup, and only the combo is rescaled.
  if (!dropDown_) listBox_->SetScale(scale);
}

void SComboBase::OnPaint(Canvas& canvas) {
  DrawBackground(canvas);
  Rect c = GetContentRect();
  int arrow = ScalePx(20);
  Rect text{c.left + ScalePx(8), c.top, c.right - arrow, c.bottom};
  TextFormat f = GetTextFormat();
  f.ellipsis = true;
  int sel = GetCurSel();
  if (sel >= 0) {
    canvas.DrawText(GetLBText(sel), text, GetFont(), GetScale(), GetTextColor(GetSkinState()), f);
  } else if (!cueText_.empty()) {
    canvas.DrawText(cueText_, text, GetFont(), GetScale(), Color{0x99, 0x99, 0x99, 255}, f);
  }
  // The arrow: a small chevron pointing down (up while dropped).
  double cx = c.right - arrow / 2.0, cy = (c.top + c.bottom) / 2.0, s = ScalePx(4);
  cairo_t* cr = canvas.Cairo();
  cairo_save(cr);
  Color col = GetTextColor(GetSkinState());
  cairo_set_source_rgba(cr, col.r / 255.0, col.g / 255.0, col.b / 255.0, col.a / 255.0);
  cairo_set_line_width(cr, std::max(1.0, s / 3));
  // For example, with s=4 and dir=1 the points are (cx-4, cy-2), (cx, cy+2), (cx+4, cy-2): a V
  // pointing down.
  double dir = IsDropped() ? -1 : 1;
  cairo_move_to(cr, cx - s, cy - dir * s / 2);
  cairo_line_to(cr, cx, cy + dir * s / 2);
  cairo_line_to(cr, cx + s, cy - dir * s / 2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void SComboBase::OnLButtonDown(Point pt, unsigned keys) {
  SWindow::OnLButtonDown(pt, keys);
  if (IsDropped()) CloseUp();
  else DropDown();
}

bool SComboBase::OnKeyDown(UINT key, unsigned) {
  // On the last row this asks for the same row and returns true with no change. On an empty list
  // it asks for min(-1, 0) = -1, which is also a no-op. Up at row 0 or with no selection returns
  // false.
  if (key == VK_DOWN) return SetCurSel(std::min(GetCount() - 1, GetCurSel() + 1));
  if (key == VK_UP) return GetCurSel() > 0 && SetCurSel(GetCurSel() - 1);
  return false;
}

void SComboBase::DropDown() {
  // Popups closed earlier are released here, when none of their input handling is still running.
  closed_.clear();
  SHostWnd* host = GetHost();
  if (IsDropped() || !host || !host->GetHwnd() || GetCount() == 0) return;
  Rect r = GetWindowRect();
  // The combo's rectangle is made a screen rectangle by adding the host window's origin.
  Rect screen = r.Offset(host->GetWindowRect().left, host->GetWindowRect().top);
  int height = GetDropDownHeight();
  Rect work = App()->WindowSystem().WorkArea({screen.left, screen.top});
  // The list opens below if it fits there, or if opening above would also run past the top. For
  // example, with the work area ending at 1040, a combo bottom of 1000 and height 74, it does not
  // fit below, so it opens above provided top-74 stays inside the work area.
  bool downward = screen.bottom + height <= work.bottom || screen.top - height < work.top;
  Rect drop = downward ? Rect{screen.left, screen.bottom, screen.right, screen.bottom + height}
                       : Rect{screen.left, screen.top - height, screen.right, screen.top};
  AdjustDropDownRect(drop, downward);
  dropDown_ = std::make_unique<SHostWnd>(L"combo-dropdown");
  std::string xml = "<SOUI toolWindow=\"1\" size=\"" + std::to_string(drop.Width()) + "px," +
                    std::to_string(drop.Height()) +
                    "px\"><root colorBkgnd=\"#FFFFFF\" colorBorder=\"#D0D0D0\" margin=\"1px\"/></SOUI>";
  // On failure the list was never moved, so list_ still owns it.
  if (!dropDown_->CreateFromLayoutText(xml, GetScale()) || !dropDown_->Create(host->GetHwnd(), GetScale())) {
    dropDown_.reset();
    return;
  }
  listBox_->SetAttribute(L"pos", L"0,0,-0,-0");
  // Ownership moves into the popup's tree and list_ becomes empty, which TakeListBack checks;
  // listBox_ still points at the list.
  SWindow* list = dropDown_->GetRoot()->InsertChild(std::move(list_));
  dropDown_->UpdateLayout();
  dropDown_->MoveWindow(drop.left, drop.top, drop.Width(), drop.Height());
  if (listBox_->GetCurSel() >= 0) listBox_->EnsureVisible(listBox_->GetCurSel());
  dropDown_->SetTopmost(true);
  dropDown_->ShowWindow(SW_SHOWNOACTIVATE);
  dropDown_->SetFocusElement(list);
  // The filter goes on the host to catch outside presses and on the popup for Esc and Enter.
  // filteredHost_ remembers which host, so CloseUp removes it from that same one.
  host->AddMessageFilter(filter_.get());
  dropDown_->AddMessageFilter(filter_.get());
  filteredHost_ = host;
  Invalidate();
}

void SComboBase::TakeListBack() {
  if (!dropDown_ || list_) return;
  SWindow* root = dropDown_->GetRoot();
  for (size_t i = 0; root && i < root->GetChildrenCount(); ++i) {
    // The list is found as the first SListBox child of the root, where DropDown inserted it.
    if (auto* lb = dynamic_cast<SListBox*>(root->GetChild(i))) {
      std::unique_ptr<SWindow> taken = root->RemoveChild(lb);
      // RemoveChild returns an SWindow; the dynamic_cast above already proved it is an SListBox.
      list_.reset(static_cast<SListBox*>(taken.release()));
      break;
    }
  }
}

void SComboBase::CloseUp() {
  if (!dropDown_) return;
  // The host is touched only if its window still maps back to the same host object.
  if (filteredHost_ && SHostWnd::FromHwnd(filteredHost_->GetHwnd()) == filteredHost_) {
    filteredHost_->RemoveMessageFilter(filter_.get());
  }
  filteredHost_ = nullptr;
  // The list is taken back before the window is destroyed, so it is not destroyed with the popup.
  TakeListBack();
  // The drop-down may be closing from inside its own input handling: its
  // window goes now, the object when the handling has returned.
  std::shared_ptr<SHostWnd> gone(std::move(dropDown_));
  gone->RemoveMessageFilter(filter_.get());
  gone->DestroyWindow();
  // The popup is kept alive until the next DropDown clears closed_ or the combo is destroyed.
  closed_.push_back(std::move(gone));
  Invalidate();
}

}  // namespace tw::ui
