#pragma once
// The two rules that place children: anchors (`pos`) and boxes ("hbox",
// "vbox"), and the content size they give a parent that wraps its content.
#include "platform/ui/UiTypes.h"

namespace tw::ui {

class SWindow;

void ArrangeChildren(SWindow& parent, const Rect& area);
// Size the children need; `widthHint` is the width available or -1.
Size MeasureChildren(SWindow& parent, int widthHint);

}  // namespace tw::ui
