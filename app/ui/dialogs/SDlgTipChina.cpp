/*
 * Fills the XML_TIP layout and fits the window to it. At WM_INITDIALOG, BuildContent sets the
 * title, the icon, one text element per non-empty line and the two buttons. After the base handles
 * the message, SizeAndPlace sizes the window to the layout, widens it to the least width and
 * centres it. A DPI change sizes and centres it again. Button commands end the dialog with their
 * code; every other event goes to the base.
 */
#include "app/ui/dialogs/SDlgTipChina.h"

#include <algorithm>

#include "app/ui/windows/CDlgRecallMgr.h"
#include "app/ui/windows/ElementReport.h"
#include "platform/ui/paint/Scale.h"
#include "platform/ui/host/UiMessages.h"

namespace tw::ui {

namespace {
// When no line shows, 28 blanks fill the area so it keeps a line's height and some width.
constexpr int kLineOfBlanks = 28;
}

SDlgTipChina::SDlgTipChina(std::wstring title, std::wstring okText, std::wstring cancelText)
    : SDlgBase(L"LAYOUT:XML_TIP"),
      title_(std::move(title)),
      okText_(std::move(okText)),
      cancelText_(std::move(cancelText)) {}

SDlgTipChina::SDlgTipChina(std::wstring title, std::wstring line1, std::wstring line2, std::wstring iconSkin,
                           std::wstring okText, std::wstring cancelText)
    : SDlgTipChina(std::move(title), std::move(okText), std::move(cancelText)) {
  iconSkin_ = std::move(iconSkin);
  // Both lines are appended even when empty; BuildContent skips the empty ones.
  AddText(std::move(line1));
  AddText(std::move(line2));
}

SDlgTipChina& SDlgTipChina::AddText(std::wstring line) {
  lines_.push_back(std::move(line));
  return *this;
}

void SDlgTipChina::BuildContent() {
  using tw::ui::SWindow;
  // Each lookup allows the element to be missing from the layout.
  if (auto* title = FindChildByName(L"title_name")) title->SetWindowText(title_);
  SetTitle(title_);
  if (auto* icon = FindChildByName(L"img_tip")) {
    icon->SetAttribute(L"skin", iconSkin_);
    // Without an icon skin, the icon is hidden and its extend set to zero.
    if (iconSkin_.empty()) {
      icon->SetAttribute(L"extend", L"0,0,0,0");
      icon->SetVisible(false);  // takes no room, not even the row's interval
    }
  }
  if (auto* area = FindChildByName(L"wnd_tip")) {
    // The area is rebuilt from scratch, so building again does not repeat lines.
    area->DestroyAllChildren();
    int widest = 0;
    auto addLine = [&](const std::wstring& text) {
      SWindow* line = area->CreateChildren(L"<window class=\"cls_tip_txt\" name=\"tip_line\"/>");
      if (!line) return;
      line->SetWindowText(text);
      line->SetToolTipText(text);
      // Each line is measured without limits at the current scale.
      widest = std::max(widest, line->GetDesiredSize(-1, -1).cx);
    };
    for (const auto& text : lines_) {
      if (!text.empty()) addLine(text);
    }
    // The widest line is compared with 800 scaled to the area. The area's size attribute takes the
    // unscaled 800, and every line is given size "-2,-1".
    if (widest > area->ScalePx(maxTextWidth_)) {
      area->SetAttribute(L"size", std::to_wstring(maxTextWidth_) + L",-1");
      // Lines wrap at the area's width.
      for (const auto& line : area->Children()) line->SetAttribute(L"size", L"-2,-1");
    }
    // This runs after the loop, when there were no lines or all of them were empty.
    if (area->GetChildrenCount() == 0) addLine(std::wstring(kLineOfBlanks, L' '));
  }
  auto setButton = [&](const wchar_t* name, const std::wstring& text) {
    if (auto* button = FindChildByName(name)) {
      button->SetWindowText(text);
      // An empty text hides its button.
      button->SetVisible(!text.empty());
    }
  };
  setButton(L"btn_ok", okText_);
  setButton(L"btn_no", cancelText_);
}

void SDlgTipChina::SizeAndPlace() {
  tw::ui::Size size = GetLayoutSize(GetScale());
  tw::ui::Rect pad = GetRoot() ? GetRoot()->GetPaddingPx() : tw::ui::Rect{};
  // The least width is the scaled minimum plus the root's left and right padding; the height stays
  // the layout's.
  int least = tw::ui::ScaleByDpi(minWidth_, GetScale()) + pad.left + pad.right;
  size.cx = std::max(size.cx, least);
  tw::ui::Rect r = GetWindowRect();
  // Keeps the top-left corner and changes only the size.
  MoveWindow(r.left, r.top, size.cx, size.cy);
  UpdateLayout();  // the content changed even where the size did not
  // Centres on the owner window, or else on the registry's parent window.
  CenterWindow(GetOwnerWindow() ? GetOwnerWindow() : CDlgRecallMgr::Instance().GetParentWindow());
}

tw::LRESULT SDlgTipChina::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == tw::WM_INITDIALOG) {
    // The content is built before the base handles init, and the window is sized after it.
    BuildContent();
    SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
    SizeAndPlace();
    // Its own prefix, so that a tip's elements never stand for its owner's.
    if (ElementReportWanted() && GetRoot()) ReportElements(*GetRoot(), L"tip.");
    // WM_INITDIALOG returns 1 whatever the base returned.
    return 1;
  }
  if (msg == tw::ui::WM_DPICHANGED) {
    tw::LRESULT r = SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
    SizeAndPlace();
    return r;
  }
  return SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
}

void SDlgTipChina::OnEvent(tw::ui::EventArgs& evt) {
  if (evt.id == tw::ui::kEvtCmd) {
    const std::wstring& name = evt.senderName;
    // Only the three buttons map to end codes; any other sender gives 0 and goes to the base.
    int code = name == L"btn_close" ? kDlgEndClose : name == L"btn_no" ? kDlgEndCancel : name == L"btn_ok" ? kDlgEndOk : 0;
    if (code) {
      evt.handled = true;
      EndDialog(code);
      return;
    }
  }
  SDlgBase::OnEvent(evt);
}

}  // namespace tw::ui
