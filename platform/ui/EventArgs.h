#pragma once
// Toolkit events: each has an id and a name, a sender, and flags a handler
// may set (handled stops the event from reaching the host; cancel tells the
// sender not to go on). Users subscribe to events of an element; element
// classes raise them.
#include <string>

#include "platform/ui/UiTypes.h"

namespace tw::ui {

class SWindow;

enum EventId : int {
  kEvtMouseLButtonUp = 8108,
  kEvtMouseHover = 9000,
  kEvtMouseLeave = 9001,
  kEvtCmd = 10000,
  kEvtCtxMenu = 10001,
  kEvtOfPanel = 10006,
  kEvtItemPanelClick = 10007,
  kEvtItemPanelDbClick = 10008,
  kEvtLBSelChanged = 12001,
  kEvtLVSelChanging = 15100,
  kEvtLVSelChanged = 15101,
  kEvtRENotify = 16000,
  kEvtSliderPos = 17000,
  kEvtHeaderClick = 18000,
  kEvtHeaderItemChanging = 18001,
  kEvtHeaderItemSwap = 18003,
  kEvtCBSelChange = 19000,
  // The program's own controls.
  kEvtChatEditKeyReturn = 10000500,
  kEvtRichEditEditEnd = 10000011,
  kEvtCBSelChanging = 10001010,
  kEvtSwitchSelectChange = 10001234,
  kEvtWkeNotify = 32071414,
};

struct EventArgs {
  EventArgs(int eventId, const wchar_t* eventName) : id(eventId), name(eventName) {}
  virtual ~EventArgs() = default;

  int id;
  const wchar_t* name;
  SWindow* sender = nullptr;
  int senderId = 0;
  std::wstring senderName;
  bool handled = false;
  bool cancel = false;
};

struct EventCmd : EventArgs {
  EventCmd() : EventArgs(kEvtCmd, L"on_command") {}
};
struct EventMouseHover : EventArgs {
  EventMouseHover() : EventArgs(kEvtMouseHover, L"on_mouse_hover") {}
};
struct EventMouseLeave : EventArgs {
  EventMouseLeave() : EventArgs(kEvtMouseLeave, L"on_mouse_leave") {}
};
struct EventMouseLButtonUp : EventArgs {
  EventMouseLButtonUp() : EventArgs(kEvtMouseLButtonUp, L"on_mouse_lbutton_up") {}
  Point pt;
};
// Cancelling it keeps the context menu from showing.
struct EventCtxMenu : EventArgs {
  EventCtxMenu() : EventArgs(kEvtCtxMenu, L"on_conext_menu") {}
  Point pt;
};
struct EventLBSelChanged : EventArgs {
  EventLBSelChanged() : EventArgs(kEvtLBSelChanged, L"on_listbox_sel_changed") {}
  int oldSel = -1;
  int newSel = -1;
};
struct EventCBSelChange : EventArgs {
  EventCBSelChange() : EventArgs(kEvtCBSelChange, L"on_combobox_sel_change") {}
  int curSel = -1;
};
struct EventLVSelChanging : EventArgs {
  EventLVSelChanging() : EventArgs(kEvtLVSelChanging, L"on_listview_select_changing") {}
  int oldSel = -1;
  int newSel = -1;
};
struct EventLVSelChanged : EventArgs {
  EventLVSelChanged() : EventArgs(kEvtLVSelChanged, L"on_listview_select_changed") {}
  int oldSel = -1;
  int newSel = -1;
};
struct EventRENotify : EventArgs {
  EventRENotify() : EventArgs(kEvtRENotify, L"on_richedit_notify") {}
  int code = 0;  // kEnChange for a text change, kEnSetFocus / kEnKillFocus when the edit got / lost the focus
  static constexpr int kEnSetFocus = 0x0100;
  static constexpr int kEnKillFocus = 0x0200;
  static constexpr int kEnChange = 0x0300;
};
struct EventSliderPos : EventArgs {
  EventSliderPos() : EventArgs(kEvtSliderPos, L"on_slider_pos") {}
  int pos = 0;
};
struct EventHeaderClick : EventArgs {
  EventHeaderClick() : EventArgs(kEvtHeaderClick, L"on_header_click") {}
  int item = -1;
};
struct EventHeaderItemChanging : EventArgs {
  EventHeaderItemChanging() : EventArgs(kEvtHeaderItemChanging, L"on_header_item_changing") {}
  int item = -1;
  int width = 0;
};
struct EventHeaderItemSwap : EventArgs {
  EventHeaderItemSwap() : EventArgs(kEvtHeaderItemSwap, L"on_header_item_swap") {}
  int oldIndex = -1;
  int newIndex = -1;
};
// An event raised inside an item panel, passed on by the panel's owner.
struct EventOfPanel : EventArgs {
  EventOfPanel() : EventArgs(kEvtOfPanel, L"on_event_of_panel") {}
  EventArgs* inner = nullptr;
  SWindow* panel = nullptr;
};
struct EventItemPanelClick : EventArgs {
  EventItemPanelClick() : EventArgs(kEvtItemPanelClick, L"on_itempanel_click") {}
};
struct EventItemPanelDbClick : EventArgs {
  EventItemPanelDbClick() : EventArgs(kEvtItemPanelDbClick, L"on_itempanel_dbclick") {}
};

}  // namespace tw::ui
