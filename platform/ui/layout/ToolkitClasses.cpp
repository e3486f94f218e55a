/*
 * Registers the toolkit's built-in element classes and skin classes with an ObjectFactory, pairing
 * each tag with the class that implements it and with a base tag. Elements go through
 * RegisterWindow and skins through RegisterSkin, so the two tag sets are kept in separate calls.
 * Several tags share one class and differ only by tag and base, such as window and div, colorrect
 * and roundrect, or edit and richedit.
 */
#include "platform/ui/layout/ObjectFactory.h"
#include "platform/ui/controls/SButton.h"
#include "platform/ui/controls/SCaption.h"
#include "platform/ui/controls/SCheckBox.h"
#include "platform/ui/controls/SComboBase.h"
#include "platform/ui/controls/SEdit.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/controls/SListBox.h"
#include "platform/ui/controls/SSliderBar.h"
#include "platform/ui/controls/SIconWnd.h"
#include "platform/ui/controls/SImageWnd.h"
#include "platform/ui/controls/SProgress.h"
#include "platform/ui/controls/SScrollView.h"
#include "platform/ui/skins/SSkinAni.h"
#include "platform/ui/skins/SSkinColorRect.h"
#include "platform/ui/skins/SSkinDivider.h"
#include "platform/ui/skins/SSkinImgList.h"
#include "platform/ui/skins/SSkinScrollbar.h"
#include "platform/ui/skins/SSkinShadow.h"
#include "platform/ui/controls/SStatic.h"
#include "platform/ui/controls/STabCtrl.h"

namespace tw::ui {

// An empty base tag means the entry has no base. Here that is window among the elements, and
// colorrect, imglist, shadow, divider and scrollbar among the skins.
void RegisterToolkitClasses(ObjectFactory& f) {
  // Elements: tag, base tag.
  f.RegisterWindow<SWindow>(L"window", L"");
  f.RegisterWindow<SWindow>(L"div", L"window");
  f.RegisterWindow<SCaption>(L"caption", L"window");
  f.RegisterWindow<SScrollView>(L"scrollview", L"window");
  f.RegisterWindow<SStatic>(L"text", L"window");
  f.RegisterWindow<SImageWnd>(L"img", L"window");
  f.RegisterWindow<SIconWnd>(L"icon", L"window");
  f.RegisterWindow<SButton>(L"button", L"window");
  // imgbtn takes button as its base rather than window, so it is one step further down the chain
  // than the plain controls.
  f.RegisterWindow<SImageButton>(L"imgbtn", L"button");
  f.RegisterWindow<SCheckBox>(L"check", L"window");
  f.RegisterWindow<SRadioBox>(L"radio", L"window");
  f.RegisterWindow<SProgress>(L"progress", L"window");
  f.RegisterWindow<STabCtrl>(L"tabctrl", L"window");
  f.RegisterWindow<STabPage>(L"page", L"window");
  f.RegisterWindow<SListBox>(L"listbox", L"window");
  f.RegisterWindow<SComboBase>(L"combobase", L"window");
  // edit names richedit as its base before richedit itself is registered; both tags are
  // implemented by SEdit.
  f.RegisterWindow<SEdit>(L"edit", L"richedit");
  f.RegisterWindow<SEdit>(L"richedit", L"window");
  f.RegisterWindow<SSliderBar>(L"sliderbar", L"window");
  f.RegisterWindow<SHeaderCtrl>(L"header", L"window");
  // Skins: tag, base tag.
  f.RegisterSkin<SSkinColorRect>(L"colorrect", L"");
  f.RegisterSkin<SSkinColorRect>(L"roundrect", L"colorrect");
  f.RegisterSkin<SSkinImgList>(L"imglist", L"");
  // imgframe and skinani both build on imglist, while the other skins stand alone or build on
  // colorrect.
  f.RegisterSkin<SSkinImgFrame>(L"imgframe", L"imglist");
  f.RegisterSkin<SSkinAni>(L"skinani", L"imglist");
  f.RegisterSkin<SSkinShadow>(L"shadow", L"");
  f.RegisterSkin<SSkinDivider>(L"divider", L"");
  f.RegisterSkin<SSkinScrollbar>(L"scrollbar", L"");
}

}  // namespace tw::ui
