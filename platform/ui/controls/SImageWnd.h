#pragma once
// "img": shows its skin; its natural size is the skin's.
#include "platform/ui/SWindow.h"

namespace tw::ui {

class SImageWnd : public SWindow {
 public:
  // The skin shown, by name; an empty name shows nothing.
  void SetSkinName(std::wstring_view name) { SetAttribute(L"skin", name); }
};

}  // namespace tw::ui
