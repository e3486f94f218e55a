#pragma once
// The program's own element and skin classes, registered with the toolkit's
// object factory by the start-up (after the toolkit's own classes).
#include "platform/ui/layout/ObjectFactory.h"

namespace tw::shell {

void RegisterShellClasses(tw::ui::ObjectFactory& factory);

}  // namespace tw::shell
