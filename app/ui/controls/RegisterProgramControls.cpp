#include "app/ui/controls/RegisterProgramControls.h"

#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/controls/combo/SListBoxEx.h"
#include "app/ui/controls/edit/SChatEdit.h"
#include "app/ui/controls/edit/SCtrlEditEx.h"
#include "app/ui/controls/header/SCtrlHeaderCtrl.h"
#include "app/ui/controls/header/SHeaderCtrlEx.h"
#include "app/ui/controls/image/SImageWndEx.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/controls/web/SWkeWebkit.h"
#include "app/ui/controls/widgets/SCtrlIConEx.h"
#include "app/ui/controls/widgets/SStarsRating.h"
#include "app/ui/controls/widgets/SWitchControl.h"

namespace tw::ui {

// In the order of the start-up's factory table; the part windows ("part",
// "captionex"), the tray icon ("shellnotifyicon") and the GIF player and
// skin ("gifplayer", "gif") are registered by their own modules between
// these.
void RegisterProgramControls(ui::ObjectFactory& f) {
  f.RegisterWindow<SMCListViewEx>(L"mclistviewex", L"div");
  f.RegisterWindow<SHeaderCtrlEx>(L"header2", L"header");
  f.RegisterWindow<SCtrlHeaderCtrl>(L"ctrlheader", L"header");
  f.RegisterWindow<SCtrlIConEx>(L"iconex", L"icon");
  f.RegisterWindow<SWkeWebkit>(L"wkeWebkit", L"window");
  f.RegisterWindow<SImageWndEx>(L"imgex", L"img");
  f.RegisterWindow<SComboBoxEx>(L"comboboxEx", L"combobase");
  f.RegisterWindow<SListBoxEx>(L"listboxEx", L"listbox");
  f.RegisterWindow<SWitchControl>(L"switchcontrol", L"sliderbar");
  f.RegisterWindow<SChatEdit>(L"chatedit", L"richedit");
  f.RegisterWindow<SCtrlEditEx>(L"edit2", L"edit");
  f.RegisterWindow<SStarsRating>(L"starsrating", L"window");
}

}  // namespace tw::ui
