#include "app/modules/imagegif/gif/CGGifCompressPart.h"

#include <chrono>

#include "app/core/files/DesktopOpen.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/missions/MediaAnalysis.h"
#include "app/ui/pages/DroppedPaths.h"
#include "app/ui/pages/MediaTypes.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "app/ui/windows/ElementReport.h"
#include "platform/base/NumberParse.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/controls/SEdit.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"

namespace tw::shell {

namespace {

constexpr std::size_t kMaxGifPathUnits = 260;

int Tip(const std::wstring& line, bool withCancel = false, const wchar_t* ok = L"确认") {
  auto prompt = GetUserPrompt();
  if (!prompt) return 0;
  return prompt->ShowTip({TrText(L"提示"), {line}, TrText(ok), withCancel ? TrText(L"取消") : L""});
}

// Drops on the list area hand their paths to the page.
class GifDropTarget : public tw::ui::IDropTarget {
 public:
  explicit GifDropTarget(CGGifCompressPart& page, tw::ui::SWindow* hint) : page_(page), hint_(hint) {}
  void OnDragEnter() override { Hover(true); }
  void OnDragLeave() override { Hover(false); }
  void OnDrop(const std::vector<std::string>& paths) override {
    Hover(false);
    const auto wide = DroppedPaths(paths);
    page_.OnDropFiles(wide ? &*wide : nullptr);
  }

 private:
  void Hover(bool on) {
    if (!hint_ || !hint_->IsVisible()) return;
    hint_->ModifyState(on ? unsigned{tw::ui::kStateHover} : 0u, on ? 0u : unsigned{tw::ui::kStateHover});
    hint_->Invalidate();
  }
  CGGifCompressPart& page_;
  tw::ui::SWindow* hint_;
};

}  // namespace

CGGifCompressPart::CGGifCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath)
    : main_(main),
      part_(part),
      controller_([hwnd = main.GetHwnd()](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { tw::PostMessage(hwnd, m, w, l); },
                  settingsPath),
      analysis_([hwnd = main.GetHwnd()](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { tw::PostMessage(hwnd, m, w, l); }) {
  if (auto* p = dynamic_cast<SCtrlPart*>(part_)) p->LoadSrc(L"LAYOUT:PART_GIF_COMPRESS");
  if (auto* right = Find(L"winGifRight")) right->EnableWindow(false);
  auto* header = part_ ? part_->FindChildByName2<tw::ui::SHeaderCtrl>(L"lv_gif_header") : nullptr;
  adapter_ = std::make_shared<CPCompressAdapter>(Find(L"btnDropfile"), Find(L"winGifRight"), &controller_, &analysis_,
                                                 [](CPInfoItem& item) { return AnalyseMediaItem(item); });
  adapter_->SetHeader(header);
  if (auto* list = part_ ? part_->FindChildByName2<SMCListViewEx>(L"lv_gif") : nullptr) list->SetAdapter(adapter_);
  adapter_->UpdateHeaderText();
  auto drop = std::make_shared<GifDropTarget>(*this, Find(L"btnDropfile"));
  for (const wchar_t* name : {L"win_gif_dropall", L"lv_gif", L"btnDropfile"})
    if (auto* w = Find(name)) w->SetDropTarget(drop);
}

CGGifCompressPart::~CGGifCompressPart() {
  if (clearThread_.joinable()) clearThread_.join();
}

tw::ui::SWindow* CGGifCompressPart::Find(const wchar_t* name) const {
  return part_ ? part_->FindChildByName(name) : nullptr;
}

std::wstring CGGifCompressPart::OutdirText() const {
  const std::wstring& outdir = controller_.Settings().outdir;
  return GlobalSetting::Instance().doneCreatDir ? RemoveTrailingSlash(outdir) + L"/TollwickZip/" : outdir;
}

void CGGifCompressPart::ShowListState() {
  const bool empty = adapter_->GetCount() == 0;
  if (auto* hint = Find(L"btnDropfile")) hint->SetVisible(empty);
  if (auto* right = Find(L"winGifRight")) right->EnableWindow(!empty);
}

void CGGifCompressPart::OnInit() {
  ShowListState();
  if (auto* edit = Find(L"editOutdir")) edit->SetWindowText(OutdirText());
  adapter_->UpdateHeaderText();
  adapter_->ReloadRows();
  if (initialised_) return;
  CGGifOutParam& s = controller_.Settings();
  auto* combo = part_ ? part_->FindChildByName2<SComboBoxEx>(L"cbx_compresslevel") : nullptr;
  if (combo) {
    combo->DeleteAll();
    for (int level = 0; level < 4; ++level) combo->AddString(TrText(GifLevelName(level)), level);
  }
  auto click = [this](const wchar_t* name, std::function<void()> action) {
    if (auto* w = Find(name)) w->SubscribeEvent(tw::ui::kEvtCmd, [action](tw::ui::EventArgs&) {
      action();
      return true;
    });
  };
  click(L"btnDropfile", [this] { OnAddFiles(); });
  click(L"btn_add", [this] { OnAddFiles(); });
  if (auto* edit = Find(L"edit_wantpixel")) {
    edit->SubscribeEvent(tw::ui::kEvtRENotify, [this](tw::ui::EventArgs& e) {
      if (static_cast<tw::ui::EventRENotify&>(e).code == tw::ui::EventRENotify::kEnChange) OnSizeRatioChanged();
      return true;
    });
  }
  click(L"btn_convert", [this] { OnStartStop(); });
  if (combo) {
    combo->SubscribeEvent(tw::ui::kEvtCBSelChange, [this, combo](tw::ui::EventArgs&) {
      const int sel = combo->GetCurSel();
      if (sel >= 0 && sel < combo->GetCount()) controller_.Settings().compresslevel = sel;
      return true;
    });
  }
  click(L"btn_selectFolder", [this] { OnBrowseOutDir(); });
  click(L"btn_opendir", [this] { OnOpenOutDir(); });
  click(L"btn_addFolder", [this] { OnAddFolder(); });
  click(L"btn_empty", [this] { OnRemoveAll(); });
  click(L"rdoGIFPathSource", [this] { OnOutputTypeChanged(0); });
  click(L"rdoGIFPathCustom", [this] { OnOutputTypeChanged(1); });
  click(L"btn_wantpixel_up", [this] { StepSizeRatio(1); });
  click(L"btn_wantpixel_down", [this] { StepSizeRatio(-1); });

  if (auto* edit = Find(L"edit_wantpixel")) edit->SetWindowText(std::to_wstring(s.pixratio));
  if (combo) combo->SetCurSel(s.compresslevel);
  OnSizeRatioChanged();
  if (auto* help = Find(L"btn_help_pixel")) help->SetAttribute(L"tip", TrText(L"范围：1～100,宽高比数值越低,压缩的GIF文件越小"));
  if (auto* w = Find(L"rdoGIFPathSource")) w->SetCheck(s.outputType == 0);
  if (auto* w = Find(L"rdoGIFPathCustom")) w->SetCheck(s.outputType == 1);
  if (auto* w = Find(L"winOutput")) w->EnableWindow(s.outputType == 1);
  initialised_ = true;
}

void CGGifCompressPart::OnSizeRatioChanged() {
  auto* edit = Find(L"edit_wantpixel");
  if (!edit) return;
  const std::wstring text = edit->GetWindowText();
  const int typed = tw::WToI(text);
  int v = typed;
  bool up = true, down = true;
  if (v <= 1) {
    v = 1;
    down = false;
  } else if (v >= 100) {
    v = 100;
    up = false;
  }
  if (auto* b = Find(L"btn_wantpixel_up")) b->EnableWindow(up);
  if (auto* b = Find(L"btn_wantpixel_down")) b->EnableWindow(down);
  if (v != typed || text != std::to_wstring(v)) {
    edit->SetWindowText(std::to_wstring(v));
    if (auto* e = dynamic_cast<tw::ui::SEdit*>(edit)) e->SetSel(static_cast<int>(e->GetWindowText().size()), static_cast<int>(e->GetWindowText().size()));
  }
  controller_.Settings().pixratio = v;
}

void CGGifCompressPart::StepSizeRatio(int delta) {
  auto* edit = Find(L"edit_wantpixel");
  if (!edit) return;
  edit->SetWindowText(std::to_wstring(static_cast<long long>(tw::WToI(edit->GetWindowText())) + delta));
  OnSizeRatioChanged();
}

void CGGifCompressPart::OnOutputTypeChanged(int type) {
  controller_.Settings().outputType = type;
  if (auto* w = Find(L"winOutput")) w->EnableWindow(type == 1);
}

void CGGifCompressPart::OnBrowseOutDir() {
  std::vector<std::wstring> chosen;
  if (!PickFolders(chosen, main_.GetHwnd()) || chosen.empty()) return;
  const std::wstring folder = MakeUniqueFolder(chosen.front());
  if (folder.empty()) return;
  controller_.Settings().outdir = folder;
  if (auto* edit = Find(L"editOutdir")) {
    edit->SetWindowText(OutdirText());
    edit->SetAttribute(L"tip", OutdirText());
  }
}

void CGGifCompressPart::OnOpenOutDir() {
  auto* edit = Find(L"editOutdir");
  const std::wstring folder = edit ? MakeUniqueFolder(edit->GetWindowText()) : std::wstring();
  if (folder.empty() || !OpenFolderInExplorer(main_.GetHwnd(), folder)) Tip(TrText(L"该目录不存在"));
}

void CGGifCompressPart::OnOutputSubfolderChanged(bool withSubfolder) {
  const std::wstring& outdir = controller_.Settings().outdir;
  if (auto* edit = Find(L"editOutdir"))
    edit->SetWindowText(withSubfolder ? RemoveTrailingSlash(outdir) + L"/TollwickZip/" : outdir);
}

bool CGGifCompressPart::OnShow(int, std::intptr_t) {
  tw::SetTimer(main_.GetHwnd(), kPageRedrawTimer, 1000);
  shownPending_ = true;
  return true;
}

void CGGifCompressPart::OnTimer(tw::UINT_PTR id) {
  if (id != kPageRedrawTimer) return;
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

void CGGifCompressPart::Refresh() {
  ShowListState();
  adapter_->UpdateHeaderText();
}

bool CGGifCompressPart::ShowBusyTip() {
  if (auto prompt = GetUserPrompt())
    prompt->ShowTip({TrText(L"提示"), {TrText(L"正在执行转换操作中！"), TrText(L"请在转换完成后再执行此操作。")},
                     TrText(L"确认"), L""});
  return false;
}

void CGGifCompressPart::PostFiles(std::unique_ptr<std::vector<std::wstring>> files) {
  if (tw::PostMessage(main_.GetHwnd(), UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(files.get()), kGifModule))
    files.release();  // the main window frees it
}

bool CGGifCompressPart::OnAddFiles() {
  if (running_) return ShowBusyTip();
  auto files = std::make_unique<std::vector<std::wstring>>();
  if (!PickFiles(*files, main_.GetHwnd(), {{L"GIF(*.gif)", L"*.gif"}}) || files->empty()) return false;
  PostFiles(std::move(files));
  return true;
}

bool CGGifCompressPart::OnAddFolder() {
  if (running_) return ShowBusyTip();
  std::vector<std::wstring> folders;
  if (!PickFolders(folders, main_.GetHwnd()) || folders.empty()) return false;
  auto files = std::make_unique<std::vector<std::wstring>>();
  for (const auto& f : folders) CollectFiles(f.c_str(), *files);
  PostFiles(std::move(files));
  return true;
}

void CGGifCompressPart::OnDropFiles(const std::vector<std::wstring>* paths) {
  if (!paths) {
    Tip(TrText(L"您选择的文件名或文件路径异常，请调整文件名或路径后再试"));
    return;
  }
  if (running_) {
    ShowBusyTip();
    return;
  }
  auto files = std::make_unique<std::vector<std::wstring>>();
  for (const auto& p : *paths) CollectFiles(p.c_str(), *files);
  PostFiles(std::move(files));
}

void CGGifCompressPart::AddGifFiles(const std::vector<std::wstring>& paths) {
  std::vector<std::wstring> gifs;
  for (const auto& p : paths)
    if (IsGifFile(p)) gifs.push_back(p);
  if (gifs.empty()) {
    Tip(TrText(L"无法识别该文件格式"));
    return;
  }
  adapter_->AddFiles(gifs);
  Refresh();
}

int CGGifCompressPart::AddFiles(const std::vector<std::wstring>& files) {
  AddGifFiles(files);
  return adapter_->GetCount();
}

void CGGifCompressPart::LoadFiles(std::vector<std::wstring> files) {
  RunLoadFiles(
      *this, files, kGifModule,
      [this](const std::wstring& path) {
        if (!IsGifFile(path) || path.size() > kMaxGifPathUnits) return false;
        if (!adapter_->AddFile(path)) return false;
        if (initialised_) tw::PostMessage(main_.GetHwnd(), UM_PAGE_REFRESH, 0, 0);
        return true;
      },
      [this] { return adapter_->GetCount(); }, main_.GetHwnd());
}

bool CGGifCompressPart::OnRemoveAll() {
  if (adapter_->GetCount() == 0) return true;
  if (running_) return ShowBusyTip();
  if (Tip(TrText(L"是否从列表中移除所有文件？"), true) == 1) adapter_->RemoveAll();
  Refresh();
  return adapter_->GetCount() == 0;
}

bool CGGifCompressPart::OnStartStop() {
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

tw::LRESULT CGGifCompressPart::OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == UM_MISSION_DONE) {
    if (lParam != kMissionsAllDone) {
      if (wParam == kMissionSucceeded)
        ++succeeded_;
      else if (wParam == kMissionCancelled)
        ++cancelled_;
      else
        ++failed_;
      ++finished_;
      adapter_->RedrawRows();
      return 0;
    }
    if (controller_.Missions().Running() > 0) return 0;
    if (closing_) return 1;
    if (running_) ShowRunSummary();
    return 0;
  }
  if (msg == UM_MEDIA_ANALYSED) {
    if (closing_) return 1;
    const int row = adapter_->RowOfSeq(static_cast<std::uint64_t>(lParam));
    if (wParam != 0 && row >= 0) {
      const InfoItemPtr item = adapter_->ItemAt(row);
      const std::wstring path = adapter_->RemoveItem(item.get());
      Refresh();
      if (!path.empty()) Tip(FormatWString(TrText(L"%s,文件解析失败"), path), false, L"确定");
    } else {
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

void CGGifCompressPart::ShowRunSummary() {
  if (succeeded_ > 0 || cancelled_ > 0) {
    if (succeeded_ > 0 || failed_ > 0) {
      std::wstring text = failed_ == 0 ? FormatWString(TrText(L"成功%d个文件"), succeeded_)
                                       : FormatWString(TrText(L"成功%d个文件,失败%d个文件"), succeeded_, failed_);
      if (cancelled_ > 0) text += FormatWString(TrText(L"，用户取消%d个文件"), cancelled_);
      if (Tip(text, true, L"前往导出文件夹") == 1) {
        for (const auto& item : adapter_->Items()) {
          std::lock_guard lock(item->mutex);
          if (item->code == 0 && !item->outputPath.empty()) {
            SelectInExplorer(main_.GetHwnd(), item->outputPath);
            break;
          }
        }
      }
    }
  } else if (finished_ > 0) {
    // A stop before any mission began drops them all unreported: nothing to sum up.
    Tip(FormatWString(TrText(L"压缩失败: 共%d个文件"), finished_));
  }
  std::map<std::wstring, std::wstring> discarded;
  controller_.Missions().TakeResults(discarded);
  succeeded_ = finished_ = cancelled_ = failed_ = 0;
  if (auto* b = Find(L"btn_convert")) b->SetWindowText(TrText(L"立即压缩"));
  running_ = false;
  adapter_->RedrawRows();
}

bool CGGifCompressPart::PrepareClose() {
  controller_.Missions().CancelAll();
  const bool idle = !running_ && controller_.Missions().Running() == 0 && !analysis_.Busy();
  tw::PostMessage(main_.GetHwnd(), UM_SHOW_MODAL_MASK, 0, 0);
  tw::KillTimer(main_.GetHwnd(), kPageRedrawTimer);
  closing_ = true;
  if (!idle && !clearThread_.joinable()) clearThread_ = std::thread([this] { ClearListThread(); });
  controller_.Settings().Save();
  return idle;
}

void CGGifCompressPart::ClearListThread() {
  // Waiting analyses are dropped first, so closing waits for one file at most.
  analysis_.Clear();
  while (analysis_.Busy() || controller_.Missions().Running() > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  tw::PostMessage(main_.GetHwnd(), UM_HIDE_MODAL_MASK, 0, 0);
  tw::PostMessage(main_.GetHwnd(), UM_PART_CLEARED, 0, 0);
}

bool CGGifCompressPart::CanLeave(int, const std::vector<std::wstring>&) {
  if (running_) return ShowBusyTip();
  if (adapter_->GetCount() > 0 && Tip(TrText(L"返回首页将清除当前列表文件，请确认是否返回？"), true) != 1) return false;
  adapter_->RemoveAll();
  Refresh();
  if (adapter_->GetCount() != 0) return false;
  controller_.Settings().Save();
  tw::KillTimer(main_.GetHwnd(), kPageRedrawTimer);
  return true;
}

}  // namespace tw::shell
