/*
 * Keeps one toast per process in a function-local static and creates its hidden, unowned window on
 * demand. Each Show replaces the lines and icon and rebuilds the window's text elements from them.
 * It then resizes the window to its layout, centres it on the registry's parent window and starts
 * the fade.
 */
#include "app/ui/windows/SDlgToastOwn.h"

#include <memory>

#include "app/ui/windows/CDlgRecallMgr.h"

namespace tw::ui {

namespace {
std::unique_ptr<SDlgToastOwn>& TheToast() {
  static std::unique_ptr<SDlgToastOwn> toast;
  return toast;
}
}  // namespace

SDlgToastOwn::SDlgToastOwn() : SDlgToastBase(L"LAYOUT:dlg_toast_own") {}

SDlgToastOwn::~SDlgToastOwn() { DestroyWindow(); }

SDlgToastOwn& SDlgToastOwn::Instance() {
  auto& toast = TheToast();
  if (!toast) toast = std::make_unique<SDlgToastOwn>();
  // Only a freshly created window gets WM_INITDIALOG here, which also rebuilds it; a window that
  // already exists is left as it is.
  if (!toast->GetHwnd() && toast->Create(nullptr)) toast->SendMessage(tw::WM_INITDIALOG);
  return *toast;
}

void SDlgToastOwn::DestroyInstance() { TheToast().reset(); }

void SDlgToastOwn::Show(const std::wstring& text, const std::wstring& iconSkin) {
  lines_.clear();
  if (!text.empty()) lines_.push_back(text);
  iconSkin_ = iconSkin;
  // If creation fails, the new text and icon are kept but nothing is shown.
  if (!GetHwnd() && !Create(nullptr)) return;
  Rebuild();
  StartDisplay();
}

void SDlgToastOwn::Rebuild() {
  if (auto* icon = FindChildByName(L"toast_img_tip")) {
    icon->SetAttribute(L"skin", iconSkin_);
    icon->SetVisible(!iconSkin_.empty());
  }
  auto* box = FindChildByName(L"toast_wnd_tip");
  // Text elements from the previous Show are destroyed by handle; a handle that no longer
  // resolves, or a missing box, is skipped.
  for (int h : textElements_) {
    if (auto* e = tw::ui::SWindow::FromHandle(h); e && box) box->DestroyChild(e);
  }
  textElements_.clear();
  if (box) {
    for (const auto& line : lines_) {
      if (auto* e = box->CreateChildren(L"<text class=\"toast_owm_txt\"/>")) {
        e->SetWindowText(line);
        textElements_.push_back(e->GetHandle());
      }
    }
  }
  // The size comes from the layout at the current scale and keeps the top-left corner; centring
  // comes last, so it uses the new size.
  tw::ui::Size size = GetLayoutSize(GetScale());
  tw::ui::Rect r = GetWindowRect();
  MoveWindow(r.left, r.top, size.cx, size.cy);
  UpdateLayout();
  CenterWindow(CDlgRecallMgr::Instance().GetParentWindow());
}

tw::LRESULT SDlgToastOwn::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == tw::WM_INITDIALOG) {
    tw::LRESULT r = SDlgToastBase::ProcessWindowMessage(msg, wParam, lParam);
    // Rebuild runs after the base handling, which runs the held UI calls and takes the monitor's
    // scale.
    Rebuild();
    return r;
  }
  return SDlgToastBase::ProcessWindowMessage(msg, wParam, lParam);
}

}  // namespace tw::ui
