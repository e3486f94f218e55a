/*
 * Implements part windows and the default parts of their handler. LoadSrc swaps the part's first
 * child for a loaded "include" layout. ProcessSwndMessage hands the routed messages to the handler
 * and passes any message the handler leaves unclaimed to the caption. AttachPart fills the
 * handler's back pointers before it sends WM_INITDIALOG, so OnInit can already reach hostWnd and
 * partWnd.
 */
#include "app/ui/parts/SCtrlPart.h"

#include "app/ui/windows/SDlgBaseWnd.h"
#include "platform/ui/layout/ObjectFactory.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/text/UiText.h"

namespace tw::ui {

void ISCtrlPartHandler::OnTimer(tw::UINT_PTR) {
  // Leaving the message unhandled lets ProcessSwndMessage pass WM_TIMER on to the caption.
  if (partWnd) partWnd->SetMsgHandled(false);
}

tw::ui::SWindow* ISCtrlPartHandler::FindChildByName(std::wstring_view name) const {
  return partWnd ? partWnd->FindChildByName(name) : nullptr;
}

bool SCtrlPart::LoadSrc(std::wstring_view value) {
  if (value.empty()) return false;
  // The old first child is destroyed before loading, so a failed load leaves the part without it.
  // src_ is recorded even on failure.
  if (GetChildrenCount() > 0) DestroyChild(GetChild(0));
  src_ = std::wstring(value);
  auto* app = App();
  if (!app) return false;
  size_t colon = value.find(L':');
  // A value without a colon gets a type. For example, "page_gif" becomes "LAYOUT:page_gif", while
  // "XML:page" is kept as it stands.
  std::wstring typed = colon == std::wstring_view::npos ? L"LAYOUT:" + std::wstring(value) : std::wstring(value);
  auto node = app->LoadLayout(typed, L"LAYOUT");
  if (!node || !tw::ui::IEquals(node->tag, L"include")) return false;
  CreateChildrenFromNodes(node->children);
  // Children are positioned here only when the part already has a rectangle; otherwise the next
  // layout pass places them.
  if (!GetWindowRect().IsEmpty()) UpdateChildrenPosition();
  return true;
}

tw::ui::AttrResult SCtrlPart::OnAttribute(std::wstring_view name, std::wstring_view value) {
  // The toolkit's own "src" would replace every child; a part replaces only
  // its first.
  if (tw::ui::IEquals(name, L"src")) {
    LoadSrc(value);
    return tw::ui::AttrResult::Ok;
  }
  return SCaptionEx::OnAttribute(name, value);
}

tw::LRESULT SCtrlPart::ProcessSwndMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  using namespace tw;
  bool routed = msg == WM_INITDIALOG || msg == WM_COMMAND || msg == WM_TIMER || msg == WM_COPYDATA || msg >= WM_USER;
  if (handler_ && routed) {
    // Cleared first so that a claim made by the handler can be told apart.
    SetMsgHandled(false);
    LRESULT result = 0;
    switch (msg) {
      case WM_INITDIALOG: handler_->OnInit(); break;
      case WM_COMMAND:
        // For example, wParam 0x000503E9 gives code 5 and id 1001.
        handler_->OnCommand(static_cast<UINT>((wParam >> 16) & 0xFFFF), static_cast<UINT>(wParam & 0xFFFF), lParam);
        break;
      case WM_TIMER: handler_->OnTimer(wParam); break;
      case WM_COPYDATA: handler_->OnCopyData(wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam)); break;
      default: result = handler_->OnUserMessage(msg, wParam, lParam); break;
    }
    if (IsMsgHandled()) return result;
    // The flag is set back to handled before the caption processes the unclaimed message.
    SetMsgHandled(true);
  }
  return SCaptionEx::ProcessSwndMessage(msg, wParam, lParam);
}

void AttachPart(SDlgBaseWnd& host, SCtrlPart* part, ISCtrlPartHandler* handler) {
  if (!part) return;
  host.AddPartWindow(part);
  part->SetHandler(handler);
  if (handler) {
    handler->hostWnd = &host;
    handler->partWnd = part;
  }
  // Sent last, after the handler and its back pointers are in place.
  part->SendSwndMessage(tw::WM_INITDIALOG, 0, 0);
}

void DetachPart(SDlgBaseWnd& host, SCtrlPart* part) { host.RemovePartWindow(part); }

void RegisterPartClasses(tw::ui::ObjectFactory& factory) {
  factory.RegisterWindow<SCaptionEx>(L"captionex", L"caption");
  factory.RegisterWindow<SCtrlPart>(L"part", L"captionex");
}

}  // namespace tw::ui
