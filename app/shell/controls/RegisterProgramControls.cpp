#include "app/shell/controls/RegisterProgramControls.h"

#include "app/shell/controls/header/SCtrlHeaderCtrl.h"
#include "app/shell/controls/header/SHeaderCtrlEx.h"
#include "app/shell/controls/listview/SMCListViewEx.h"

namespace tw::shell {

// In the order of the start-up's factory table; part windows, the tray
// icon and the GIF player register their own tags between these.
void RegisterProgramControls(ui::ObjectFactory& f) {
  f.RegisterWindow<SMCListViewEx>(L"mclistviewex", L"div");
  f.RegisterWindow<SHeaderCtrlEx>(L"header2", L"header");
  f.RegisterWindow<SCtrlHeaderCtrl>(L"ctrlheader", L"header");
}

}  // namespace tw::shell
