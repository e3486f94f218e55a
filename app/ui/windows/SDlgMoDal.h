#pragma once
// The mask that dims the whole main window with a waiting animation while a
// page works ("LAYOUT:XML_MODALDLG"). The main window owns, places and shows
// it; the mask itself only draws.
#include "app/ui/windows/SDlgBaseWnd.h"

namespace tw::ui {

class SDlgMoDal : public SDlgBaseWnd {
 public:
  SDlgMoDal() : SDlgBaseWnd(L"LAYOUT:XML_MODALDLG") {}
  ~SDlgMoDal() override { DestroyWindow(); }
};

}  // namespace tw::ui
