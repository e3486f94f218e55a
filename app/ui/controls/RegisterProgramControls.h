#pragma once
// Registers the program's own controls with the toolkit's object factory,
// without replacing a tag that is already taken.
#include "platform/ui/layout/ObjectFactory.h"

namespace tw::ui {

void RegisterProgramControls(ui::ObjectFactory& factory);

}  // namespace tw::ui
