/*
 * Builds the video page on CPMediaPage. The controller holds the settings and missions. The page
 * pushes the current mode and compression percent into items when they are loaded or analysed, and
 * when the slider or mode radios change. The slider shows percent minus 10 (range 0 to 90, so 10%
 * to 100%), with a bubble label following its position. FirstOutput returns the first successful
 * output path.
 */
#include "app/modules/audiovideo/video/CVVideoCompressPart.h"

#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/modules/audiovideo/video/SDlgVideoCompressSetting.h"
#include "app/modules/audiovideo/video/VideoTargets.h"
#include "app/ui/pages/MediaTypes.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/controls/SSliderBar.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::audiovideo {

namespace {

constexpr int kPageSliderTrack = 226;

// Items in state 0 or 2 are idle or finished; queued or running items keep the values they started
// with.
bool IdleOrFinished(const CPInfoItem& item) {
  const int state = item.runState.load();
  return state == 0 || state == 2;
}

}  // namespace

CVVideoCompressPart::CVVideoCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part,
                                         const std::wstring& settingsPath)
    : CPMediaPage(main, part, kVideoModule,
                  {L"LAYOUT:PART_VIDEO_COMPRESS", L"winVideoRight", L"lv_video", L"lv_video_header",
                   L"winVideoDropall", L"btn_add", L"btn_addFolder", L"btn_empty", L"btn_convert", L"btn_opendir",
                   L"btn_selectFolder", L"rdoVideoPathSource", L"rdoVideoPathCustom"}),
      controller_([hwnd = main.GetHwnd()](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { tw::PostMessage(hwnd, m, w, l); },
                  settingsPath) {
  controller_.Settings().Load();
  MakeMediaAdapter(&controller_);
  // The per-item settings dialog opens modally over the parent window CDlgRecallMgr supplies and
  // returns DoModal's result.
  adapter_->SetSettingsDialog([](CPInfoItem& item, std::int64_t suggested) {
    SDlgVideoCompressSetting dialog(item, suggested);
    return dialog.DoModal(CDlgRecallMgr::Instance().GetParentWindow());
  });
}

CVVideoCompressPart::~CVVideoCompressPart() { JoinClearThread(); }

tw::ui::SSliderBar* CVVideoCompressPart::Slider() const {
  return part_ ? part_->FindChildByName2<tw::ui::SSliderBar>(L"video_slider") : nullptr;
}

void CVVideoCompressPart::OnInit() {
  ShowPageState();
  Refresh();
  // A second OnInit only reloads the rows; the slider events and click handlers are subscribed
  // once.
  if (initialised_) {
    adapter_->ReloadRows();
    return;
  }
  if (auto* slider = Slider()) {
    slider->SetRange(0, 90);
    slider->SubscribeEvent(tw::ui::kEvtSliderPos, [this](tw::ui::EventArgs&) {
      UpdateSliderLabel();
      return true;
    });
    slider->SubscribeEvent(tw::ui::kEvtMouseLButtonUp, [this](tw::ui::EventArgs&) {
      OnSliderReleased();
      return true;
    });
  }
  BindListCommands();
  OnClick(L"rdoVideoQuick", [this] { OnModeChanged(0); });
  OnClick(L"rdoVideoBlance", [this] { OnModeChanged(1); });
  OnClick(L"rdoVideoQuality", [this] { OnModeChanged(2); });

  const CVVideoOutParam& s = controller_.Settings();
  ShowOutputType();
  if (auto* help = Find(L"btn_title_help_pixel"))
    help->SetAttribute(L"tip", TrText(L"仅mp4能保持原格式压缩！其他格式将转换成mp4格式进行压缩。"));
  // compresslevel 0 checks Quick, 2 checks Quality, and any other value checks Balanced.
  const wchar_t* radio = s.compresslevel == 0 ? L"rdoVideoQuick" : s.compresslevel == 2 ? L"rdoVideoQuality" : L"rdoVideoBlance";
  if (auto* w = Find(radio)) w->SetCheck(true);
  Refresh();
  initialised_ = true;
}

void CVVideoCompressPart::Refresh() {
  CPMediaPage::Refresh();
  const bool empty = adapter_->GetCount() == 0;
  if (auto* bubble = Find(L"video_slider_tooltip_img")) bubble->SetVisible(!empty);
  // An empty list shows the slider at 0; otherwise a compresspercent of 60 places it at 50.
  if (auto* slider = Slider()) slider->SetValue(empty ? 0 : controller_.Settings().compresspercent - 10);
  UpdateSliderLabel();
}

void CVVideoCompressPart::UpdateSliderLabel() {
  const int v = Slider() ? Slider()->GetValue() : 0;
  if (auto* img = Find(L"video_slider_tooltip_img"))
    img->SetAttribute(L"pos", FormatWString(L"%d,0,@34,@20", SliderBubbleX(v, kPageSliderTrack)));
  // The label adds back the 10 removed for the slider, so value 0 reads 10%.
  if (auto* text = Find(L"video_slider_tooltip_text")) text->SetWindowText(FormatWString(L"%d%%", v + 10));
}

void CVVideoCompressPart::OnSliderReleased() {
  // The setting is taken on release, not on every move; each idle or finished item gets the
  // percent and a target video rate computed from its own videoKbps.
  const int percent = (Slider() ? Slider()->GetValue() : 0) + 10;
  controller_.Settings().compresspercent = percent;
  for (const auto& item : adapter_->Items()) {
    if (!IdleOrFinished(*item)) continue;
    std::lock_guard lock(item->mutex);
    item->percent = percent;
    item->targetVideoBps = VideoTargetBps(percent, item->videoKbps);
  }
  adapter_->RedrawRows();
}

void CVVideoCompressPart::OnModeChanged(int mode) {
  controller_.Settings().compresslevel = mode;
  for (const auto& item : adapter_->Items()) {
    if (!IdleOrFinished(*item)) continue;
    std::lock_guard lock(item->mutex);
    item->mode = mode;
  }
}

bool CVVideoCompressPart::PickFilters(std::vector<tw::ui::FileFilter>& filters) const {
  filters = GetVideoFileFilters();
  return true;
}

void CVVideoCompressPart::ApplyPageSettings(CPInfoItem& item, bool withRates) {
  const CVVideoOutParam& s = controller_.Settings();
  // The item's mutex is held because a mission's Run copies these fields under it when it starts.
  std::lock_guard lock(item.mutex);
  item.mode = s.compresslevel;
  item.percent = s.compresspercent;
  if (!withRates) return;
  item.targetAudioBps = AudioTargetBps(item.audioKbps);
  item.targetVideoBps = VideoTargetBps(s.compresspercent, item.videoKbps);
}

bool CVVideoCompressPart::Accepts(const std::wstring& path) const { return IsSupportedVideoFile(path); }

void CVVideoCompressPart::OnFilesAdded(int added, int offered) { ShowFilteredFilesTip(added, offered); }

void CVVideoCompressPart::OnFileLoaded(const std::wstring& path) {
  // The new item is the last one unless the UI thread added files meanwhile.
  InfoItemPtr added = adapter_->ItemAt(adapter_->GetCount() - 1);
  for (int row = adapter_->GetCount() - 1; row >= 0 && (!added || added->path != path); --row)
    added = adapter_->ItemAt(row);
  if (added && added->path == path) ApplyPageSettings(*added, true);
}

std::wstring CVVideoCompressPart::FirstOutput() {
  for (const auto& item : adapter_->Items()) {
    std::lock_guard lock(item->mutex);
    // Only an item with code 0, result 1 and a kept path counts as a successful output.
    if (item->code == 0 && item->result.load() == 1 && !item->outputPath.empty()) return item->outputPath;
  }
  return {};
}

}  // namespace tw::modules::audiovideo
