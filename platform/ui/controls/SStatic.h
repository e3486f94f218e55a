#pragma once
// "text": a text element; with "multiLines" it wraps at its width.
#include "platform/ui/SWindow.h"

namespace tw::ui {

class SStatic : public SWindow {};

}  // namespace tw::ui
