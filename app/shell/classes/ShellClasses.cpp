/*
 * Registers the program's own classes with the given object factory in a fixed order: controls
 * first, then part windows, GIF classes and the tray icon.
 */
#include "app/shell/classes/ShellClasses.h"

#include "app/ui/controls/RegisterProgramControls.h"
#include "app/ui/gif/SGifPlayer.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/shell/tray/SShellNotifyIcon.h"

using namespace tw::ui;

namespace tw::shell {

void RegisterShellClasses(tw::ui::ObjectFactory& factory) {
  tw::ui::RegisterProgramControls(factory);
  RegisterPartClasses(factory);
  RegisterGifClasses(factory);
  RegisterTrayIconClass(factory);
}

}  // namespace tw::shell
