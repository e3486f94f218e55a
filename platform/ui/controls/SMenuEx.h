#pragma once
// Popup menus from "SMENUEX" resources:
//   <menu minWidth="140" itemHeight="30" textOffset="5" font="size:14" class="...">
//     <item id="14" text="Preferences"/> <sep/> <item id="4" text="..." disable="1"/>
//   </menu>
// TrackPopupMenu shows the menu in a popup window at a screen point and runs
// a nested loop until an item is chosen (its id is posted to the owner as
// WM_COMMAND) or the menu is dismissed (Esc, a click elsewhere).
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/host/SHostWnd.h"
#include "platform/win/ModalLoop.h"

namespace tw::ui {

class SMenuEx {
 public:
  struct Item {
    int id = 0;  // 0 for a separator
    std::wstring text;
    bool disabled = false;
  };

  SMenuEx();
  ~SMenuEx();
  // False when the resource is missing or not a menu.
  bool LoadMenu(std::wstring_view typedName);
  bool LoadFromNode(const LayoutNode& menu);
  const std::vector<Item>& Items() const { return items_; }

  // Returns the chosen id, or 0 when dismissed. With returnCmd the id is
  // only returned, not posted.
  int TrackPopupMenu(HWND owner, Point screen, int scale, bool returnCmd = false);
  void EndMenu(int id);
  // The popup window while the menu is tracked.
  SHostWnd* GetPopup() const { return popup_.get(); }
  // The menu being tracked, if any (one at a time).
  static SMenuEx* Active();

 private:
  class ItemElement;
  class Dismisser;
  std::vector<Item> items_;
  LayoutNode style_;
  int itemHeight100_ = 30;
  int minWidth100_ = 120;
  int textOffset100_ = 12;
  std::unique_ptr<SHostWnd> popup_;
  std::unique_ptr<Dismisser> dismisser_;
  tw::ModalLoop* loop_ = nullptr;
};

}  // namespace tw::ui
