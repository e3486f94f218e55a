/*
 * Popup menus built from a "menu" layout node and shown by TrackPopupMenu in a separate popup host
 * window. Each item becomes an ItemElement row that ends the menu with its id when released over.
 * A Dismisser message filter, installed on both the owner's host and the popup, ends the menu with
 * 0 on Esc or a click outside the popup. The menu runs a nested modal loop whose return value is
 * the chosen id. The popup is torn down after the loop, and the id is optionally posted to the
 * owner.
 */
#include "platform/ui/controls/SMenuEx.h"

#include <algorithm>

#include "platform/ui/host/UiApp.h"
#include "platform/ui/layout/ValueParse.h"
#include "platform/win/Messages.h"

namespace tw::ui {
namespace {
// The menu currently tracking, saved and restored around each nested loop.
SMenuEx* gActive = nullptr;
}

// One row of the menu: its text, a hover colour, and the click that ends the menu.
class SMenuEx::ItemElement : public SWindow {
 public:
  ItemElement(SMenuEx& menu, int id, int textOffset) : menu_(menu), id_(id), textOffset_(textOffset) {}

 protected:
  void OnPaint(Canvas& canvas) override {
    Rect r = GetWindowRect();
    // Id 0 marks a separator, drawn as a 1 px line across the middle of the row.
    if (id_ == 0) {
      int y = (r.top + r.bottom) / 2;
      canvas.FillRect({r.left + 4, y, r.right - 4, y + 1}, Color{0xE5, 0xE5, 0xE5, 255});
      return;
    }
    if ((GetState() & kStateHover) && !IsDisabled()) canvas.FillRect(r, Color{0xF2, 0xF7, 0xFF, 255});
    Rect text{r.left + ScalePx(textOffset_), r.top, r.right, r.bottom};
    Color c = IsDisabled() ? Color{0xB0, 0xB0, 0xB0, 255} : GetTextColor(0);
    canvas.DrawText(GetWindowText(), text, GetFont(), GetScale(), c, GetTextFormat());
  }
  void OnLButtonUp(Point pt, unsigned) override {
    ModifyState(0, kStatePushed);
    // Only a release inside the row ends the menu; separators never do.
    if (id_ != 0 && GetWindowRect().Contains(pt)) menu_.EndMenu(id_);
  }

 private:
  SMenuEx& menu_;
  int id_;
  int textOffset_;
};

// Ends the menu on Esc and on a click outside it.
class SMenuEx::Dismisser : public IMessageFilter {
 public:
  explicit Dismisser(SMenuEx& menu) : menu_(menu) {}
  bool PreTranslateMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) override {
    // A button press in any window other than the popup ends the menu with 0 and is swallowed.
    bool inMenu = menu_.popup_ && hwnd == menu_.popup_->GetHwnd();
    if (!inMenu && (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)) {
      menu_.EndMenu(0);
      return true;
    }
    if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
      menu_.EndMenu(0);
      return true;
    }
    return false;
  }

 private:
  SMenuEx& menu_;
};

SMenuEx::SMenuEx() : dismisser_(std::make_unique<Dismisser>(*this)) {}

SMenuEx::~SMenuEx() {
  // Ending the loop lets a running TrackPopupMenu return before the object goes away.
  if (loop_) loop_->End(0);
  if (gActive == this) gActive = nullptr;
}

SMenuEx* SMenuEx::Active() { return gActive; }

bool SMenuEx::LoadMenu(std::wstring_view typedName) {
  UiApp* app = UiApp::Current();
  if (!app) return false;
  auto node = app->LoadLayout(typedName, L"SMENUEX");
  return node && LoadFromNode(*node);
}

bool SMenuEx::LoadFromNode(const LayoutNode& menu) {
  if (!IEquals(menu.tag, L"menu")) return false;
  UiApp* app = UiApp::Current();
  items_.clear();
  // The menu's attributes are kept without its children, to be copied onto every row when shown.
  style_ = menu;
  style_.children.clear();
  auto integer = [&](const wchar_t* name, int& out) {
    if (const std::wstring* v = menu.Attr(name)) {
      // A missing or unparsable value keeps the current setting.
      if (auto n = ParseInt(*v)) out = *n;
    }
  };
  integer(L"itemHeight", itemHeight100_);
  integer(L"minWidth", minWidth100_);
  integer(L"textOffset", textOffset100_);
  for (const auto& c : menu.children) {
    if (IEquals(c.tag, L"sep")) {
      items_.push_back({0, L"", false});
    } else if (IEquals(c.tag, L"item")) {
      Item item;
      if (const std::wstring* id = c.Attr(L"id")) item.id = ParseInt(*id).value_or(0);
      const std::wstring* text = c.Attr(L"text");
      item.text = text ? *text : c.text;
      if (app) item.text = app->Tr(item.text);
      if (const std::wstring* d = c.Attr(L"disable")) item.disabled = ParseBool(*d);
      items_.push_back(std::move(item));
    }
  }
  return true;
}

int SMenuEx::TrackPopupMenu(HWND owner, Point screen, int scale, bool returnCmd) {
  // Returns 0 without showing anything while this menu is already tracking or has no items.
  if (loop_ || items_.empty()) return 0;
  popup_ = std::make_unique<SHostWnd>(L"popup-menu");
  if (!popup_->CreateFromLayoutText("<SOUI toolWindow=\"1\"><root layout=\"vbox\" colorBkgnd=\"#FFFFFF\" "
                                    "colorBorder=\"#D8D8D8\" margin=\"1px\" padding=\"0,4,0,4\"/></SOUI>",
                                    scale)) {
    popup_.reset();
    return 0;
  }
  SWindow* root = popup_->GetRoot();
  // The menu's own attributes (class, font, colours) go to every row.
  int widest = 0;
  for (const auto& item : items_) {
    auto row = std::make_unique<ItemElement>(*this, item.id, textOffset100_);
    SWindow* w = root->InsertChild(std::move(row));
    for (const auto& a : style_.attrs) {
      // The sizing attributes are consumed by the menu itself and are not passed to rows.
      if (!IEquals(a.name, L"itemHeight") && !IEquals(a.name, L"minWidth") && !IEquals(a.name, L"textOffset") &&
          !IEquals(a.name, L"subMenuOffset")) {
        w->SetAttribute(a.name, a.value);
      }
    }
    // Separator rows are 9 tall, and item rows use the unscaled itemHeight.
    w->SetAttribute(L"size", item.id == 0 ? L"-2,9" : L"-2," + std::to_wstring(itemHeight100_));
    w->SetWindowText(item.text);
    w->EnableWindow(!item.disabled);
    widest = std::max(widest, Canvas::MeasureText(item.text, w->GetFont(), scale, false).cx);
  }
  // The width is the larger of minWidth and the widest text plus twice textOffset plus 16, with
  // both terms scaled.
  int width = std::max(ScaleByDpi(minWidth100_, scale), widest + ScaleByDpi(textOffset100_ * 2 + 16, scale));
  Size content = root->GetDesiredSize(width, -1);
  if (!popup_->Create(owner, scale)) {
    popup_.reset();
    return 0;
  }
  // Kept inside the work area.
  Rect work = UiApp::Current()->WindowSystem().WorkArea(screen);
  // The popup is shifted left or up so that its far edge stays inside the work area, then kept
  // from crossing the near edges.
  int x = std::min(screen.x, work.right - width), y = std::min(screen.y, work.bottom - content.cy);
  popup_->MoveWindow(std::max(work.left, x), std::max(work.top, y), width, content.cy);
  popup_->SetTopmost(true);
  popup_->ShowWindow(SW_SHOWNORMAL);
  SHostWnd* ownerHost = SHostWnd::FromHwnd(owner);
  if (ownerHost) ownerHost->AddMessageFilter(dismisser_.get());
  popup_->AddMessageFilter(dismisser_.get());
  SMenuEx* previous = gActive;
  gActive = this;
  tw::ModalLoop loop;
  loop_ = &loop;
  // Blocks until EndMenu, or the destructor, ends the loop with an id.
  int id = loop.Run();
  loop_ = nullptr;
  gActive = previous;
  // The filter is removed only if the owner window still maps to the same host object.
  if (ownerHost && SHostWnd::FromHwnd(owner) == ownerHost) ownerHost->RemoveMessageFilter(dismisser_.get());
  popup_->DestroyWindow();
  popup_.reset();
  // A negative loop result counts as dismissal.
  if (id < 0) id = 0;
  if (id != 0 && !returnCmd && owner) tw::PostMessage(owner, WM_COMMAND, static_cast<WPARAM>(id), 0);
  return id;
}

void SMenuEx::EndMenu(int id) {
  if (loop_) loop_->End(id);
}

}  // namespace tw::ui
