#pragma once
// The status cell of a media row, derived from the item's state.
#include <string>

#include "app/ui/lists/CPInfoItem.h"

namespace tw::ui {

struct RowStatus {
  std::wstring text;       // shown in "item_txt_status" (untranslated source)
  std::wstring textClass;  // its font class
  std::wstring tooltip;    // error tooltip of a failed row, else empty
  std::wstring cursor;     // "arrow" or "hand"
  std::wstring iconSkin;   // "" none, "list_icon_success", "list_icon_fail"
  std::wstring progressSkin;
  std::wstring startSkin;
  std::wstring startTip;
  std::wstring stateTop;     // "extend_top" of "win_state"
  std::wstring textLeft;     // "extend_left" of "item_txt_status"
  std::wstring progressTop;  // "extend_top" of "win_progress"
  int progress = 0;
  bool iconShown = false;
  bool progressShown = false;  // "win_progress"
  bool editable = true;  // remove and settings buttons enabled
};

// `translate` maps a source text to the shown one.
RowStatus RowStatusOf(const CPInfoItem& item, std::wstring (*translate)(const std::wstring&));

}  // namespace tw::ui
