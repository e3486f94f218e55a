#pragma once
// "captionex": the toolkit's caption (pressing it moves the window, a
// double-click maximises or restores a resizable one), used alone as the
// caption strip of dialogs and as the base of part windows.
#include "platform/ui/controls/SCaption.h"

namespace tw::ui {

class SCaptionEx : public tw::ui::SCaption {};

}  // namespace tw::ui
