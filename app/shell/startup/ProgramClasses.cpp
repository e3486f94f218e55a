#include "app/shell/startup/ProgramClasses.h"

#include "app/shell/tray/SShellNotifyIcon.h"
#include "platform/ui/ObjectFactory.h"

void RegisterProgramClasses(tw::ui::ObjectFactory& factory) {
  // PROGRAM CONTROLS: the registration function of the program's controls
  // ("mclistviewex", "header2", "part", "captionex", ...) is called here, in
  // the order of the factory table, once it exists.
  RegisterTrayIconClass(factory);
}
