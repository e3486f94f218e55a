#include "app/modules/audiovideo/video/CVVideoCompressPart.h"

#include <chrono>
#include <map>

#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/modules/audiovideo/video/SDlgVideoCompressSetting.h"
#include "app/modules/audiovideo/video/VideoTargets.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/missions/MediaAnalysis.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/pages/RunSummary.h"
#include "app/ui/pages/MediaTypes.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "app/ui/windows/ElementReport.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/controls/SSliderBar.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"

namespace tw::shell {

namespace {

constexpr int kPageSliderTrack = 226;

bool IdleOrFinished(const CPInfoItem& item) {
  const int state = item.runState.load();
  return state == 0 || state == 2;
}

}  // namespace

CVVideoCompressPart::CVVideoCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part,
                                         const std::wstring& settingsPath)
    : CPMediaPage(main, part, kVideoModule, L"LAYOUT:PART_VIDEO_COMPRESS"),
      controller_([hwnd = main.GetHwnd()](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { tw::PostMessage(hwnd, m, w, l); },
                  settingsPath) {
  controller_.Settings().Load();
  MakeAdapter(&controller_, L"btnDropfile", L"winVideoRight", L"lv_video", L"lv_video_header", L"winVideoDropall");
  adapter_->SetSettingsDialog([](CPInfoItem& item, std::int64_t suggested) {
    SDlgVideoCompressSetting dialog(item, suggested);
    return dialog.DoModal(CDlgRecallMgr::Instance().GetParentWindow());
  });
}

CVVideoCompressPart::~CVVideoCompressPart() { JoinClearThread(); }

tw::ui::SSliderBar* CVVideoCompressPart::Slider() const {
  return part_ ? part_->FindChildByName2<tw::ui::SSliderBar>(L"video_slider") : nullptr;
}

std::wstring CVVideoCompressPart::OutdirText() const {
  return OutputFolderText(controller_.Settings().outdir, GlobalSetting::Instance().doneCreatDir);
}

void CVVideoCompressPart::OnInit() {
  ShowOutdir(GlobalSetting::Instance().doneCreatDir);
  adapter_->UpdateHeaderText();
  Refresh();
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
  OnClick(L"btnDropfile", [this] { OnAddFiles(); });
  OnClick(L"btn_add", [this] { OnAddFiles(); });
  OnClick(L"btn_empty", [this] { OnClearList(); });
  OnClick(L"btn_convert", [this] { OnStartStop(); });
  OnClick(L"btn_addFolder", [this] { OnAddFolder(); });
  OnClick(L"btn_opendir", [this] { OnOpenOutDir(); });
  OnClick(L"btn_selectFolder", [this] { OnBrowseOutDir(); });
  OnClick(L"rdoVideoPathSource", [this] { OnOutputTypeChanged(0); });
  OnClick(L"rdoVideoPathCustom", [this] { OnOutputTypeChanged(1); });
  OnClick(L"rdoVideoQuick", [this] { OnModeChanged(0); });
  OnClick(L"rdoVideoBlance", [this] { OnModeChanged(1); });
  OnClick(L"rdoVideoQuality", [this] { OnModeChanged(2); });

  const CVVideoOutParam& s = controller_.Settings();
  if (auto* w = Find(L"rdoVideoPathSource")) w->SetCheck(s.outputType == 0);
  if (auto* w = Find(L"rdoVideoPathCustom")) w->SetCheck(s.outputType == 1);
  if (auto* w = Find(L"winOutput")) w->EnableWindow(s.outputType == 1);
  if (auto* help = Find(L"btn_title_help_pixel"))
    help->SetAttribute(L"tip", TrText(L"仅mp4能保持原格式压缩！其他格式将转换成mp4格式进行压缩。"));
  const wchar_t* radio = s.compresslevel == 0 ? L"rdoVideoQuick" : s.compresslevel == 2 ? L"rdoVideoQuality" : L"rdoVideoBlance";
  if (auto* w = Find(radio)) w->SetCheck(true);
  Refresh();
  initialised_ = true;
}

void CVVideoCompressPart::Refresh() {
  const bool empty = adapter_->GetCount() == 0;
  if (auto* hint = Find(L"btnDropfile")) hint->SetVisible(empty);
  if (auto* right = Find(L"winVideoRight")) right->EnableWindow(!empty);
  if (auto* bubble = Find(L"video_slider_tooltip_img")) bubble->SetVisible(!empty);
  if (auto* slider = Slider()) slider->SetValue(empty ? 0 : controller_.Settings().compresspercent - 10);
  adapter_->UpdateHeaderText();
  UpdateSliderLabel();
}

void CVVideoCompressPart::UpdateSliderLabel() {
  const int v = Slider() ? Slider()->GetValue() : 0;
  if (auto* img = Find(L"video_slider_tooltip_img"))
    img->SetAttribute(L"pos", FormatWString(L"%d,0,@34,@20", SliderBubbleX(v, kPageSliderTrack)));
  if (auto* text = Find(L"video_slider_tooltip_text")) text->SetWindowText(FormatWString(L"%d%%", v + 10));
}

void CVVideoCompressPart::OnSliderReleased() {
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

void CVVideoCompressPart::OnOutputTypeChanged(int type) {
  controller_.Settings().outputType = type;
  ShowOutdir(GlobalSetting::Instance().doneCreatDir);
}

void CVVideoCompressPart::OnBrowseOutDir() {
  if (!BrowseOutputFolder(main_.GetHwnd(), controller_.Settings().outdir)) return;
  ShowOutdir(GlobalSetting::Instance().doneCreatDir);
}

void CVVideoCompressPart::OnOpenOutDir() { OpenOutputFolder(main_.GetHwnd(), OutdirText()); }

void CVVideoCompressPart::OnOutputSubfolderChanged(bool withSubfolder) { ShowOutdir(withSubfolder); }

void CVVideoCompressPart::ShowOutdir(bool withSubfolder) {
  const auto& s = controller_.Settings();
  ShowOutputBox(Find(L"winOutput"), Find(L"editOutdir"), OutputFolderText(s.outdir, withSubfolder), s.outputType == 1,
                withSubfolder);
}

bool CVVideoCompressPart::EnsureIdle(bool allowRunningMissions) {
  if (!running_ && (allowRunningMissions || controller_.Missions().Running() == 0)) return true;
  return ShowBusyTip();
}

bool CVVideoCompressPart::OnAddFiles() {
  if (!EnsureIdle(true)) return false;
  auto files = std::make_unique<std::vector<std::wstring>>();
  std::vector<tw::ui::FileFilter> filters;
  for (const auto& f : GetVideoFileFilters()) filters.push_back({f.name, f.patterns});
  if (!PickFiles(*files, main_.GetHwnd(), filters) || files->empty()) return false;
  PostFiles(std::move(files));
  return true;
}

void CVVideoCompressPart::ApplyPageSettings(CPInfoItem& item, bool withRates) {
  const CVVideoOutParam& s = controller_.Settings();
  std::lock_guard lock(item.mutex);
  item.mode = s.compresslevel;
  item.percent = s.compresspercent;
  if (!withRates) return;
  item.targetAudioBps = AudioTargetBps(item.audioKbps);
  item.targetVideoBps = VideoTargetBps(s.compresspercent, item.videoKbps);
}

int CVVideoCompressPart::AddFiles(const std::vector<std::wstring>& files) {
  std::vector<std::wstring> kept;
  for (const auto& p : files)
    if (IsSupportedVideoFile(p)) kept.push_back(p);
  if (kept.empty()) {
    PageTip(TrText(L"无法识别该文件格式"));
    return adapter_->GetCount();
  }
  const int added = adapter_->AddFiles(kept);
  ShowFilteredFilesTip(added, static_cast<int>(files.size()));
  Refresh();
  return adapter_->GetCount();
}

void CVVideoCompressPart::LoadFiles(std::vector<std::wstring> files) {
  RunLoadFiles(
      *this, files, kVideoModule,
      [this](const std::wstring& path) {
        if (!IsSupportedVideoFile(path) || !adapter_->AddFile(path)) return false;
        // The new item is the last one unless the UI thread added files meanwhile.
        InfoItemPtr added = adapter_->ItemAt(adapter_->GetCount() - 1);
        for (int row = adapter_->GetCount() - 1; row >= 0 && (!added || added->path != path); --row)
          added = adapter_->ItemAt(row);
        if (added && added->path == path) ApplyPageSettings(*added, true);
        if (initialised_) tw::PostMessage(main_.GetHwnd(), UM_PAGE_REFRESH, 0, 0);
        return true;
      },
      [this] { return adapter_->GetCount(); }, main_.GetHwnd());
}

bool CVVideoCompressPart::OnClearList() {
  if (adapter_->GetCount() == 0) return true;
  if (!EnsureIdle(false)) return false;
  if (PageTip(TrText(L"是否从列表中移除所有文件？"), true) == 1) adapter_->RemoveAll();
  Refresh();
  return adapter_->GetCount() == 0;
}

void CVVideoCompressPart::ShowSummary() {
  ShowRunSummary(main_.GetHwnd(), {succeeded_, done_, cancelled_, failed_}, L"成功%d个文件，失败%d个文件", [this] {
    for (const auto& item : adapter_->Items()) {
      std::lock_guard lock(item->mutex);
      if (item->code == 0 && item->result.load() == 1 && !item->outputPath.empty()) return item->outputPath;
    }
    return std::wstring();
  });
  EndRun();
}

}  // namespace tw::shell
