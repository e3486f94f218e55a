#pragma once
// "caption": pressing it drags the window (the host starts the drag); a
// double-click maximises a resizable window or restores it.
#include "platform/ui/SWindow.h"

namespace tw::ui {

class SCaption : public SWindow {
 protected:
  void OnLButtonDblClk(Point pt, unsigned keys) override;
};

}  // namespace tw::ui
