#include "app/shell/classes/ShellClasses.h"

#include "app/shell/controls/RegisterProgramControls.h"
#include "app/shell/gif/SGifPlayer.h"
#include "app/shell/parts/SCtrlPart.h"
#include "app/shell/tray/SShellNotifyIcon.h"

void RegisterShellClasses(tw::ui::ObjectFactory& factory) {
  tw::shell::RegisterProgramControls(factory);
  RegisterPartClasses(factory);
  RegisterGifClasses(factory);
  RegisterTrayIconClass(factory);
}
