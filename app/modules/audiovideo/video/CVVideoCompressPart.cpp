#include "app/modules/audiovideo/video/CVVideoCompressPart.h"

#include <chrono>
#include <map>

#include "app/core/files/DesktopOpen.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/WindowUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/modules/audiovideo/video/SDlgVideoCompressSetting.h"
#include "app/modules/audiovideo/video/VideoTargets.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/missions/MediaAnalysis.h"
#include "app/ui/pages/MediaPageParts.h"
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
    : main_(main),
      part_(part),
      controller_([hwnd = main.GetHwnd()](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { tw::PostMessage(hwnd, m, w, l); },
                  settingsPath),
      analysis_([hwnd = main.GetHwnd()](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { tw::PostMessage(hwnd, m, w, l); }) {
  controller_.Settings().Load();
  if (auto* p = dynamic_cast<SCtrlPart*>(part_)) p->LoadSrc(L"LAYOUT:PART_VIDEO_COMPRESS");
  if (auto* right = Find(L"winVideoRight")) right->EnableWindow(false);
  auto* header = part_ ? part_->FindChildByName2<tw::ui::SHeaderCtrl>(L"lv_video_header") : nullptr;
  adapter_ = std::make_shared<CPCompressAdapter>(Find(L"btnDropfile"), Find(L"winVideoRight"), &controller_, &analysis_,
                                                 [](CPInfoItem& item) { return AnalyseMediaItem(item); });
  adapter_->SetHeader(header);
  adapter_->SetSettingsDialog([](CPInfoItem& item, std::int64_t suggested) {
    SDlgVideoCompressSetting dialog(item, suggested);
    return dialog.DoModal(CDlgRecallMgr::Instance().GetParentWindow());
  });
  if (auto* list = part_ ? part_->FindChildByName2<SMCListViewEx>(L"lv_video") : nullptr) list->SetAdapter(adapter_);
  adapter_->UpdateHeaderText();
  auto drop = std::make_shared<PathDropTarget>([this](const std::vector<std::wstring>* paths) { OnDropFiles(paths); },
                                               Find(L"btnDropfile"));
  for (const wchar_t* name : {L"winVideoDropall", L"lv_video", L"btnDropfile"})
    if (auto* w = Find(name)) w->SetDropTarget(drop);
}

CVVideoCompressPart::~CVVideoCompressPart() {
  if (clearThread_.joinable()) clearThread_.join();
}

tw::ui::SWindow* CVVideoCompressPart::Find(const wchar_t* name) const {
  return part_ ? part_->FindChildByName(name) : nullptr;
}

tw::ui::SSliderBar* CVVideoCompressPart::Slider() const {
  return part_ ? part_->FindChildByName2<tw::ui::SSliderBar>(L"video_slider") : nullptr;
}

std::wstring CVVideoCompressPart::OutdirText() const {
  return ShownOutputFolder(controller_.Settings().outdir, GlobalSetting::Instance().doneCreatDir);
}

void CVVideoCompressPart::OnInit() {
  if (auto* edit = Find(L"editOutdir")) edit->SetWindowText(OutdirText());
  adapter_->UpdateHeaderText();
  Refresh();
  if (initialised_) {
    adapter_->ReloadRows();
    return;
  }
  auto click = [this](const wchar_t* name, std::function<void()> action) {
    if (auto* w = Find(name)) w->SubscribeEvent(tw::ui::kEvtCmd, [action](tw::ui::EventArgs&) {
      action();
      return true;
    });
  };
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
  click(L"btnDropfile", [this] { OnAddFiles(); });
  click(L"btn_add", [this] { OnAddFiles(); });
  click(L"btn_empty", [this] { OnClearList(); });
  click(L"btn_convert", [this] { OnStartStop(); });
  click(L"btn_addFolder", [this] { OnAddFolder(); });
  click(L"btn_opendir", [this] { OnOpenOutDir(); });
  click(L"btn_selectFolder", [this] { OnBrowseOutDir(); });
  click(L"rdoVideoPathSource", [this] { OnOutputTypeChanged(0); });
  click(L"rdoVideoPathCustom", [this] { OnOutputTypeChanged(1); });
  click(L"rdoVideoQuick", [this] { OnModeChanged(0); });
  click(L"rdoVideoBlance", [this] { OnModeChanged(1); });
  click(L"rdoVideoQuality", [this] { OnModeChanged(2); });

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
  if (auto* w = Find(L"winOutput")) w->EnableWindow(type == 1);
}

void CVVideoCompressPart::OnBrowseOutDir() {
  if (!ChooseOutputFolder(main_.GetHwnd(), controller_.Settings().outdir)) return;
  if (auto* edit = Find(L"editOutdir")) {
    edit->SetWindowText(OutdirText());
    edit->SetAttribute(L"tip", OutdirText());
  }
}

void CVVideoCompressPart::OnOpenOutDir() {
  auto* edit = Find(L"editOutdir");
  OpenOutputFolder(main_.GetHwnd(), edit ? edit->GetWindowText() : std::wstring());
}

void CVVideoCompressPart::OnOutputSubfolderChanged(bool withSubfolder) {
  if (auto* edit = Find(L"editOutdir")) edit->SetWindowText(ShownOutputFolder(controller_.Settings().outdir, withSubfolder));
}

bool CVVideoCompressPart::OnShow(int, std::intptr_t) {
  tw::SetTimer(main_.GetHwnd(), kVideoRedrawTimer, 1000);
  shownPending_ = true;
  return true;
}

void CVVideoCompressPart::OnTimer(tw::UINT_PTR id) {
  if (id != kVideoRedrawTimer) return;
  if (shownPending_) {
    // The main window shows the page only after OnShow: the first tick
    // builds the rows at the list's real size.
    shownPending_ = false;
    adapter_->ReloadRows();
    main_.UpdateLayout();
    ReportElementsIfAsked(main_);
    return;
  }
  adapter_->RedrawRows();
}

bool CVVideoCompressPart::EnsureIdle(bool allowRunningMissions) {
  if (!running_ && (allowRunningMissions || controller_.Missions().Running() == 0)) return true;
  return ShowBusyTip();
}

void CVVideoCompressPart::PostFiles(std::unique_ptr<std::vector<std::wstring>> files) {
  if (tw::PostMessage(main_.GetHwnd(), UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(files.get()), kVideoModule))
    files.release();  // the main window frees it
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

bool CVVideoCompressPart::OnAddFolder() {
  if (!EnsureIdle(true)) return false;
  std::vector<std::wstring> folders;
  if (!PickFolders(folders, main_.GetHwnd()) || folders.empty()) return false;
  auto files = std::make_unique<std::vector<std::wstring>>();
  for (const auto& f : folders) CollectFiles(f.c_str(), *files);
  PostFiles(std::move(files));
  return true;
}

void CVVideoCompressPart::OnDropFiles(const std::vector<std::wstring>* paths) {
  if (!paths) {
    ShowPageTip(TrText(L"您选择的文件名或文件路径异常，请调整文件名或路径后再试"));
    return;
  }
  if (!EnsureIdle(true)) return;
  auto files = std::make_unique<std::vector<std::wstring>>();
  for (const auto& p : *paths) CollectFiles(p.c_str(), *files);
  PostFiles(std::move(files));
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
    ShowPageTip(TrText(L"无法识别该文件格式"));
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
        for (const auto& item : adapter_->Items())
          if (item->path == path) ApplyPageSettings(*item, true);
        if (initialised_) tw::PostMessage(main_.GetHwnd(), UM_PAGE_REFRESH, 0, 0);
        return true;
      },
      [this] { return adapter_->GetCount(); }, main_.GetHwnd());
}

bool CVVideoCompressPart::OnClearList() {
  if (adapter_->GetCount() == 0) return true;
  if (!EnsureIdle(false)) return false;
  if (ShowPageTip(TrText(L"是否从列表中移除所有文件？"), true) == 1) adapter_->RemoveAll();
  Refresh();
  return adapter_->GetCount() == 0;
}

bool CVVideoCompressPart::OnStartStop() {
  if (running_) {
    controller_.Missions().CancelAll();
    return true;
  }
  if (adapter_->StartAll()) {
    if (auto* b = Find(L"btn_convert")) b->SetWindowText(TrText(L"停止压缩"));
    running_ = true;
  }
  return true;
}

tw::LRESULT CVVideoCompressPart::OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == UM_MISSION_DONE) {
    if (lParam != kMissionsAllDone) {
      if (wParam == kMissionSucceeded)
        ++succeeded_;
      else if (wParam == kMissionCancelled)
        ++cancelled_;
      else
        ++failed_;
      ++done_;
      adapter_->RedrawRows();
      return 0;
    }
    if (controller_.Missions().Running() > 0) return 0;
    if (closing_) return 1;
    ShowSummary();
    return 0;
  }
  if (msg == UM_MEDIA_ANALYSED) {
    if (closing_) return 1;
    const int row = adapter_->RowOfSeq(static_cast<std::uint64_t>(lParam));
    const InfoItemPtr item = adapter_->ItemAt(row);
    if (!item) return 0;
    if (wParam != 0) {
      const std::wstring path = adapter_->RemoveItem(item.get());
      Refresh();
      if (!path.empty()) ShowPageTip(FormatWString(TrText(L"%s,文件解析失败"), path), false, L"确定");
    } else {
      ApplyPageSettings(*item, false);
      adapter_->RedrawRows();
    }
    return 0;
  }
  if (msg == UM_PART_CLEARED) {
    if (closing_) {
      closeReady = true;
      tw::PostMessage(main_.GetHwnd(), tw::WM_CLOSE, 0, 0);
    }
    if (clearThread_.joinable()) clearThread_.join();
    return 0;
  }
  return 0;
}

void CVVideoCompressPart::ShowSummary() {
  const VideoSummary summary = MakeVideoSummary(succeeded_, failed_, cancelled_, done_);
  if (summary.shown) {
    ActivateWindow(main_.GetHwnd());
    const int answer = ShowPageTip(summary.text, true);
    if (answer == 1 && summary.type != 1) {
      for (const auto& item : adapter_->Items()) {
        std::lock_guard lock(item->mutex);
        if (item->code == 0 && item->result.load() == 1 && !item->outputPath.empty()) {
          SelectInExplorer(main_.GetHwnd(), item->outputPath);
          break;
        }
      }
    }
  }
  std::map<std::wstring, std::wstring> discarded;
  controller_.Missions().TakeResults(discarded);
  succeeded_ = done_ = cancelled_ = failed_ = 0;
  if (auto* b = Find(L"btn_convert")) b->SetWindowText(TrText(L"立即压缩"));
  running_ = false;
  adapter_->RedrawRows();
}

bool CVVideoCompressPart::PrepareClose() {
  controller_.Missions().CancelAll();
  const bool idle = !running_ && controller_.Missions().Running() == 0 && !analysis_.Busy();
  tw::PostMessage(main_.GetHwnd(), UM_SHOW_MODAL_MASK, 0, 0);
  tw::KillTimer(main_.GetHwnd(), kVideoRedrawTimer);
  closing_ = true;
  if (!idle && !clearThread_.joinable()) clearThread_ = std::thread([this] { ClearListThread(); });
  controller_.Settings().Save();
  return idle;
}

void CVVideoCompressPart::ClearListThread() {
  // Waiting analyses are dropped first, so closing waits for one file at most.
  analysis_.Clear();
  while (analysis_.Busy() || controller_.Missions().Running() > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  tw::PostMessage(main_.GetHwnd(), UM_HIDE_MODAL_MASK, 0, 0);
  tw::PostMessage(main_.GetHwnd(), UM_PART_CLEARED, 0, 0);
}

bool CVVideoCompressPart::CanLeave(int, const std::vector<std::wstring>&) {
  if (!EnsureIdle(false)) return false;
  if (adapter_->GetCount() > 0 && ShowPageTip(TrText(L"返回首页将清除当前列表文件，请确认是否返回？"), true) != 1) return false;
  adapter_->RemoveAll();
  Refresh();
  tw::KillTimer(main_.GetHwnd(), kVideoRedrawTimer);
  controller_.Settings().Save();
  return true;
}

}  // namespace tw::shell
