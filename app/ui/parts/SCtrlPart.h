#pragma once
// "part": a part window. Its attribute "src" ("TYPE:name", or a name of type
// LAYOUT) loads a layout whose "include" children replace the part's first
// child; the messages sent to the element reach its handler:
// WM_INITDIALOG -> OnInit, WM_COMMAND -> OnCommand, WM_TIMER -> OnTimer,
// WM_COPYDATA -> OnCopyData, WM_USER and above -> OnUserMessage (its answer
// is the result; the others answer 0). A message the handler does not mark
// handled goes on to the caption and the toolkit element.
#include <string>

#include "app/ui/parts/ISCtrlPartHandler.h"
#include "app/ui/parts/SCaptionEx.h"
#include "platform/ui/layout/ObjectFactory.h"

namespace tw::ui {

class SDlgBaseWnd;

class SCtrlPart : public SCaptionEx {
 public:
  // Not owned; null detaches.
  void SetHandler(ISCtrlPartHandler* handler) { handler_ = handler; }
  ISCtrlPartHandler* GetHandler() const { return handler_; }
  const std::wstring& GetSrc() const { return src_; }
  // Loads the content named like the "src" attribute; false when it could not
  // be loaded (the part is then without its first child).
  bool LoadSrc(std::wstring_view value);

 protected:
  tw::ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  tw::LRESULT ProcessSwndMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

 private:
  std::wstring src_;
  ISCtrlPartHandler* handler_ = nullptr;
};

template <class T>
T* ISCtrlPartHandler::FindChild() const {
  return partWnd ? partWnd->FindChildByType<T>() : nullptr;
}

// Attaching a part window to its host: registered with the host's part list,
// given its handler, then initialised (WM_INITDIALOG to the element).
void AttachPart(SDlgBaseWnd& host, SCtrlPart* part, ISCtrlPartHandler* handler);
// Takes the part out of the host's list; element, content and handler stay.
void DetachPart(SDlgBaseWnd& host, SCtrlPart* part);

// The object factories of "captionex" and "part".
void RegisterPartClasses(tw::ui::ObjectFactory& factory);

}  // namespace tw::ui
