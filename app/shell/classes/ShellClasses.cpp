#include "app/shell/classes/ShellClasses.h"

#include "app/shell/gif/SGifPlayer.h"
#include "app/shell/parts/SCtrlPart.h"

void RegisterShellClasses(tw::ui::ObjectFactory& factory) {
  RegisterPartClasses(factory);
  RegisterGifClasses(factory);
}
