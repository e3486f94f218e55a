#pragma once
// The tip dialog with a modal run of its own that lays no mask over its
// owner and leaves the owner's focus and enabled state to the toolkit's loop.
#include "app/ui/dialogs/SDlgTipChina.h"

namespace tw::ui {

class SDlgTipEx : public SDlgTipChina {
 public:
  SDlgTipEx(std::wstring title, std::wstring okText, std::wstring cancelText);
  int ShowModal(tw::HWND owner);
};

}  // namespace tw::ui
