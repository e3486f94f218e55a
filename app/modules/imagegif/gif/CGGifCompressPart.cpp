/*
 * Builds the GIF page on top of the shared media page and gives it the controller as its adapter's
 * controller. OnInit refreshes the page each time it is shown but wires the controls only once.
 * After that, the level combo and the size-ratio edit and arrows write straight into the
 * controller's settings. OnSizeRatioChanged is the one place that clamps the ratio and sets which
 * arrows are enabled.
 */
#include "app/modules/imagegif/gif/CGGifCompressPart.h"

#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/pages/MediaTypes.h"
#include "platform/base/NumberParse.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/controls/SEdit.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::imagegif {

namespace {

// Loaded paths longer than this many UTF-16 units are refused, while picked or dropped paths are
// only checked for being GIFs.
constexpr std::size_t kMaxGifPathUnits = 260;

}  // namespace

CGGifCompressPart::CGGifCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath)
    : CPMediaPage(main, part, kGifModule,
                  {L"LAYOUT:PART_GIF_COMPRESS", L"winGifRight", L"lv_gif", L"lv_gif_header", L"win_gif_dropall",
                   L"btn_add", L"btn_addFolder", L"btn_empty", L"btn_convert", L"btn_opendir", L"btn_selectFolder",
                   L"rdoGIFPathSource", L"rdoGIFPathCustom"}),
      controller_([hwnd = main.GetHwnd()](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { tw::PostMessage(hwnd, m, w, l); },
                  settingsPath) {
  MakeMediaAdapter(&controller_);
}

// Joins the clear-list thread before the controller goes away, because that thread reads the busy
// state.
CGGifCompressPart::~CGGifCompressPart() { JoinClearThread(); }

void CGGifCompressPart::OnInit() {
  ShowPageState();
  adapter_->ReloadRows();
  // The state and rows above are refreshed on every call. Everything after this runs only on the
  // first call.
  if (initialised_) return;
  CGGifOutParam& s = controller_.Settings();
  auto* combo = part_ ? part_->FindChildByName2<SComboBoxEx>(L"cbx_compresslevel") : nullptr;
  if (combo) {
    combo->DeleteAll();
    // Item data is the level itself, so a selection index equals compresslevel from 0 to 3.
    for (int level = 0; level < 4; ++level) combo->AddString(TrText(GifLevelName(level)), level);
  }
  BindListCommands();
  if (auto* edit = Find(L"edit_wantpixel")) {
    edit->SubscribeEvent(tw::ui::kEvtRENotify, [this](tw::ui::EventArgs& e) {
      if (static_cast<tw::ui::EventRENotify&>(e).code == tw::ui::EventRENotify::kEnChange) OnSizeRatioChanged();
      return true;
    });
  }
  if (combo) {
    combo->SubscribeEvent(tw::ui::kEvtCBSelChange, [this, combo](tw::ui::EventArgs&) {
      const int sel = combo->GetCurSel();
      // An out-of-range selection, such as -1 when nothing is chosen, leaves the stored level
      // unchanged.
      if (sel >= 0 && sel < combo->GetCount()) controller_.Settings().compresslevel = sel;
      return true;
    });
  }
  OnClick(L"btn_wantpixel_up", [this] { StepSizeRatio(1); });
  OnClick(L"btn_wantpixel_down", [this] { StepSizeRatio(-1); });

  if (auto* edit = Find(L"edit_wantpixel")) edit->SetWindowText(std::to_wstring(s.pixratio));
  if (combo) combo->SetCurSel(s.compresslevel);
  // Called once explicitly so the arrows' enabled state matches the loaded value.
  OnSizeRatioChanged();
  if (auto* help = Find(L"btn_help_pixel")) help->SetAttribute(L"tip", TrText(L"范围：1～100,宽高比数值越低,压缩的GIF文件越小"));
  ShowOutputType();
  initialised_ = true;
}

void CGGifCompressPart::OnSizeRatioChanged() {
  auto* edit = Find(L"edit_wantpixel");
  if (!edit) return;
  const std::wstring text = edit->GetWindowText();
  const int typed = tw::WToI(text);
  int v = typed;
  bool up = true, down = true;
  // Clamps the value to 1–100. For example, "0" becomes 1 with the down arrow disabled, and "150"
  // becomes 100 with the up arrow disabled.
  if (v <= 1) {
    v = 1;
    down = false;
  } else if (v >= 100) {
    v = 100;
    up = false;
  }
  if (auto* b = Find(L"btn_wantpixel_up")) b->EnableWindow(up);
  if (auto* b = Find(L"btn_wantpixel_down")) b->EnableWindow(down);
  // The text is rewritten only when it differs from the clamped number's plain form, for example
  // "050" becomes "50". If the rewrite raises the change event again, the second pass finds the
  // text already in plain form and stops.
  if (v != typed || text != std::to_wstring(v)) {
    edit->SetWindowText(std::to_wstring(v));
    // Moves the caret to the end so typing continues after the rewritten text.
    if (auto* e = dynamic_cast<tw::ui::SEdit*>(edit)) e->SetSel(static_cast<int>(e->GetWindowText().size()), static_cast<int>(e->GetWindowText().size()));
  }
  controller_.Settings().pixratio = v;
}

void CGGifCompressPart::StepSizeRatio(int delta) {
  auto* edit = Find(L"edit_wantpixel");
  if (!edit) return;
  // The value is widened before adding delta so stepping from the int maximum cannot overflow.
  // Then, for example, 100 + 1 gives "101", which OnSizeRatioChanged clamps back to 100.
  edit->SetWindowText(std::to_wstring(static_cast<long long>(tw::WToI(edit->GetWindowText())) + delta));
  OnSizeRatioChanged();
}

bool CGGifCompressPart::AcceptsLoaded(const std::wstring& path) const {
  return IsGifFile(path) && path.size() <= kMaxGifPathUnits;
}

bool CGGifCompressPart::PickFilters(std::vector<tw::ui::FileFilter>& filters) const {
  filters = {{L"GIF(*.gif)", L"*.gif"}};
  return true;
}

}  // namespace tw::modules::imagegif
