#pragma once
// The status cell of a media row, derived from the item's state.
#include <string>

#include "app/shell/lists/CPInfoItem.h"

namespace tw::shell {

struct RowStatus {
  std::wstring text;       // shown in "item_txt_status" (untranslated source)
  std::wstring textClass;  // its font class
  std::wstring tooltip;    // error tooltip of a failed row, else empty
  std::wstring cursor;     // "arrow" or "hand"
  std::wstring iconSkin;   // "" none, "list_icon_success", "list_icon_fail"
  std::wstring progressSkin;
  std::wstring startSkin;
  std::wstring startTip;
  int progress = 0;
  bool iconShown = false;
  bool editable = true;  // remove and settings buttons enabled
};

// `translate` maps a source text to the shown one.
RowStatus RowStatusOf(const CPInfoItem& item, std::wstring (*translate)(const std::wstring&));

}  // namespace tw::shell
