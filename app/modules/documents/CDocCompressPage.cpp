/*
 * Drives the life of a document page: binding its commands, filling the list adapter from pickers,
 * drops and the loading dialog, a redraw timer, and the start/stop button. It also keeps the
 * per-mission tallies behind the summary. Files picked or dropped are posted to the main window
 * under the page's module number, not added directly. Mission outcomes arrive as UM_MISSION_DONE
 * messages that fill the counters until the all-done notice shows the summary and resets them. A
 * close with work still running starts a thread that waits for the busy count to fall to zero and
 * then posts UM_PART_CLEARED, which makes the page re-post WM_CLOSE.
 */
#include "app/modules/documents/CDocCompressPage.h"

#include <chrono>

#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/modules/documents/settings/CDocOutParam.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/missions/MissionState.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/pages/RunSummary.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "app/ui/windows/ElementReport.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"

namespace tw::shell {

namespace {

// The only timer the page sets and kills on the main window; OnTimer ignores every other id.
constexpr tw::UINT_PTR kRedrawTimer = 38;

}  // namespace

CDocCompressPage::CDocCompressPage(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const DocPageNames& names)
    : main_(main), part_(part), names_(names) {}

// A still-joinable std::thread would terminate the program when destroyed.
CDocCompressPage::~CDocCompressPage() { JoinClearThread(); }

void CDocCompressPage::JoinClearThread() {
  if (clearThread_.joinable()) clearThread_.join();
}

void CDocCompressPage::MakeAdapter(
    const std::function<std::shared_ptr<CPDocAdapter>(tw::ui::SWindow*, tw::ui::SWindow*)>& make) {
  // Only an SCtrlPart gets the layout loaded.
  if (auto* p = dynamic_cast<SCtrlPart*>(part_)) p->LoadSrc(names_.layout);
  // Disabled until the list holds files; ShowListState enables it.
  if (auto* right = Find(names_.rightPanel)) right->EnableWindow(false);
  auto* header = part_ ? part_->FindChildByName2<tw::ui::SHeaderCtrl>(names_.header) : nullptr;
  // Built after the layout loads, so the empty hint and right panel can be found by name.
  adapter_ = make(Find(L"btnDropfile"), Find(names_.rightPanel));
  adapter_->SetHeader(header);
  if (auto* list = part_ ? part_->FindChildByName2<SMCListViewEx>(names_.list) : nullptr) list->SetAdapter(adapter_);
  adapter_->UpdateHeaderText();
  // One drop target is shared by the three elements. It hands on null when the dropped paths could
  // not be read.
  auto drop = std::make_shared<PageDropTarget>([this](const std::vector<std::wstring>* paths) { OnDropFiles(paths); },
                                              Find(L"btnDropfile"));
  for (const wchar_t* name : {names_.dropArea, names_.list, L"btnDropfile"})
    if (auto* w = Find(name)) w->SetDropTarget(drop);
}

tw::ui::SWindow* CDocCompressPage::Find(const wchar_t* name) const {
  return part_ ? part_->FindChildByName(name) : nullptr;
}

void CDocCompressPage::OnClick(const wchar_t* name, std::function<void()> action) {
  if (auto* w = Find(name)) w->SubscribeEvent(tw::ui::kEvtCmd, [action = std::move(action)](tw::ui::EventArgs&) {
    action();
    return true;
  });
}

std::wstring CDocCompressPage::OutdirText() const {
  return OutputFolderText(DocSettings().outputdir, GlobalSetting::Instance().doneCreatDir);
}

void CDocCompressPage::ShowListState() {
  // An empty list shows the drop hint and disables the settings panel.
  const bool empty = adapter_->GetCount() == 0;
  if (auto* hint = Find(L"btnDropfile")) hint->SetVisible(empty);
  if (auto* right = Find(names_.rightPanel)) right->EnableWindow(!empty);
}

void CDocCompressPage::ShowPageState() {
  ShowListState();
  ShowOutdir(GlobalSetting::Instance().doneCreatDir);
  adapter_->UpdateHeaderText();
}

void CDocCompressPage::BindCommonCommands() {
  OnClick(L"btnDropfile", [this] { OnPickFiles(); });
  OnClick(L"btnAdd", [this] { OnPickFiles(); });
  OnClick(L"btnAddFolder", [this] { OnPickFolder(); });
  OnClick(L"btnEmpty", [this] { OnClearList(); });
  OnClick(names_.convert, [this] { OnStartStop(); });
  OnClick(L"btnOpendir", [this] { OnOpenOutDir(); });
  OnClick(L"btnSelectFolder", [this] { OnBrowseOutDir(); });
  OnClick(names_.pathSource, [this] { OnOutputTypeChanged(0); });
  OnClick(names_.pathCustom, [this] { OnOutputTypeChanged(1); });
}

void CDocCompressPage::ShowOutputType() {
  const int type = DocSettings().outputType;
  if (auto* w = Find(names_.pathSource)) w->SetCheck(type == 0);
  if (auto* w = Find(names_.pathCustom)) w->SetCheck(type == 1);
  if (auto* w = Find(L"winOutput")) w->EnableWindow(type == 1);
}

void CDocCompressPage::OnOutputTypeChanged(int type) {
  // Changed in memory only; SaveSettings writes it when the page closes or is left.
  DocSettings().outputType = type;
  ShowOutdir(GlobalSetting::Instance().doneCreatDir);
}

void CDocCompressPage::OnBrowseOutDir() {
  // A cancelled browse leaves the folder and the box unchanged.
  if (!BrowseOutputFolder(main_.GetHwnd(), DocSettings().outputdir)) return;
  ShowOutdir(GlobalSetting::Instance().doneCreatDir);
}

void CDocCompressPage::OnOpenOutDir() { OpenOutputFolder(main_.GetHwnd(), OutdirText()); }

void CDocCompressPage::OnOutputSubfolderChanged(bool withSubfolder) { ShowOutdir(withSubfolder); }

void CDocCompressPage::ShowOutdir(bool withSubfolder) {
  ShowOutputBox(Find(L"winOutput"), Find(L"editOutdir"), OutputFolderText(DocSettings().outputdir, withSubfolder),
                DocSettings().outputType == 1, withSubfolder);
}

bool CDocCompressPage::OnShow(int, std::intptr_t) {
  // A tick every 1000 ms; shownPending_ makes the first tick do the full build.
  tw::SetTimer(main_.GetHwnd(), kRedrawTimer, 1000);
  shownPending_ = true;
  return true;
}

void CDocCompressPage::OnTimer(tw::UINT_PTR id) {
  if (id != kRedrawTimer) return;
  if (shownPending_) {
    // The main window shows the page only after OnShow: the first tick
    // builds the rows at the list's real size.
    shownPending_ = false;
    adapter_->ReloadRows();
    main_.UpdateLayout();
    ReportElementsIfAsked(main_);
    reportedRows_ = adapter_->GetCount();
    return;
  }
  // Later ticks only redraw, and report elements when the row count differs from the last report.
  adapter_->RedrawRows();
  ReportElementsOnChange(main_, adapter_->GetCount(), reportedRows_);
}

void CDocCompressPage::Refresh() {
  ShowListState();
  adapter_->UpdateHeaderText();
}

bool CDocCompressPage::CheckIdle(bool allowWhileMissionsRun) {
  // A run in progress always blocks. Missions block unless the caller allows them, so adding is
  // allowed while missions run but clearing and leaving are not.
  if (!running_ && (allowWhileMissionsRun || Missions().Running() == 0)) return true;
  ShowBusyTip();
  return false;
}

void CDocCompressPage::PostFiles(std::unique_ptr<std::vector<std::wstring>> files) {
  PostOpenFiles(main_.GetHwnd(), std::move(files), Module());
}

bool CDocCompressPage::OnPickFiles() {
  tw::ui::FileFilter filter;
  // Without a filter the call returns false and shows no busy tip.
  if (!PickFilter(filter) || !CheckIdle(true)) return false;
  auto files = std::make_unique<std::vector<std::wstring>>();
  // A cancelled or empty pick posts nothing.
  if (!PickFiles(*files, main_.GetHwnd(), {filter}) || files->empty()) return false;
  PostFiles(std::move(files));
  return true;
}

bool CDocCompressPage::OnPickFolder() {
  if (!CheckIdle(true)) return false;
  std::vector<std::wstring> folders;
  if (!PickFolders(folders, main_.GetHwnd()) || folders.empty()) return false;
  PostFiles(CollectPagePaths(folders));
  return true;
}

void CDocCompressPage::OnDropFiles(const std::vector<std::wstring>* paths) {
  // Null means the drop target could not read the paths.
  if (!paths) {
    PageTip(TrText(L"您选择的文件名或文件路径异常，请调整文件名或路径后再试"));
    return;
  }
  if (!CheckIdle(true)) return;
  PostFiles(CollectPagePaths(*paths));
}

int CDocCompressPage::AddFiles(const std::vector<std::wstring>& files) {
  std::vector<std::wstring> accepted;
  for (const auto& p : files)
    if (Accepts(p)) accepted.push_back(p);
  if (accepted.empty()) {
    PageTip(TrText(L"无法识别该文件格式"));
  } else {
    const int added = adapter_->AddFiles(accepted);
    // The offered count includes rejected files, so 3 accepted out of 5 dropped reports as added
    // out of 5.
    OnFilesAdded(added, static_cast<int>(files.size()));
    Refresh();
  }
  return adapter_->GetCount();
}

void CDocCompressPage::LoadFiles(std::vector<std::wstring> files) {
  RunLoadFiles(
      *this, files, Module(),
      [this](const std::wstring& path) {
        // Runs on the loading thread. The refresh is posted to the UI thread rather than done
        // here, and only after the page is initialised.
        if (!Accepts(path) || !adapter_->AddFile(path)) return false;
        if (initialised_) tw::PostMessage(main_.GetHwnd(), UM_PAGE_REFRESH, 0, 0);
        return true;
      },
      [this] { return adapter_->GetCount(); }, main_.GetHwnd());
}

bool CDocCompressPage::OnClearList() {
  // An empty list counts as cleared without the busy check.
  if (adapter_->GetCount() == 0) return true;
  if (!CheckIdle(false)) return false;
  // Files are removed only when the user confirms (1). The return value says whether the list
  // ended up empty.
  if (PageTip(TrText(L"是否从列表中移除所有文件？"), true) == 1) adapter_->RemoveAll();
  Refresh();
  return adapter_->GetCount() == 0;
}

bool CDocCompressPage::OnStartStop() {
  if (running_) {
    // running_ stays true; the all-done notice reaches ShowSummary, which resets it and the button
    // text.
    Missions().CancelAll();
    return true;
  }
  // The button and flag change only when StartAll reports that a run began.
  if (adapter_->StartAll()) {
    if (auto* b = Find(names_.convert)) b->SetWindowText(TrText(L"停止压缩"));
    running_ = true;
  }
  return true;
}

tw::LRESULT CDocCompressPage::OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == UM_MISSION_DONE) {
    if (lParam != kMissionsAllDone) {
      // Any outcome other than succeeded or cancelled counts as failed.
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
    // An all-done notice is ignored while missions still run. While closing, the summary is
    // skipped.
    if (Missions().Running() > 0) return 0;
    if (closing_) return 1;
    ShowSummary();
    return 0;
  }
  if (msg == UM_PART_CLEARED) {
    if (closing_) {
      // The waiting thread has finished, so the re-posted WM_CLOSE finds the page ready.
      closeReady = true;
      tw::PostMessage(main_.GetHwnd(), tw::WM_CLOSE, 0, 0);
    }
    JoinClearThread();
    return 0;
  }
  return 0;
}

void CDocCompressPage::ShowSummary() {
  ShowRunSummary(main_.GetHwnd(), {succeeded_, finished_, cancelled_, failed_}, L"成功%d个文件，失败%d个文件",
                 [this] { return FirstOutputOf(adapter_->Items()); });
  OnSummaryShown();
  succeeded_ = finished_ = cancelled_ = failed_ = 0;
  if (auto* b = Find(names_.convert)) b->SetWindowText(TrText(L"立即压缩"));
  running_ = false;
  adapter_->RedrawRows();
}

bool CDocCompressPage::PrepareClose() {
  // Cancels first, then checks: missions still winding down make the page not idle.
  Missions().CancelAll();
  const bool idle = !running_ && Missions().Running() == 0;
  tw::PostMessage(main_.GetHwnd(), UM_SHOW_MODAL_MASK, 0, 0);
  tw::KillTimer(main_.GetHwnd(), kRedrawTimer);
  closing_ = true;
  // At most one waiting thread, even if PrepareClose runs again before it ends.
  if (!idle && !clearThread_.joinable()) clearThread_ = std::thread([this] { ClearListThread(); });
  SaveSettings();
  // False tells the caller not to close yet; UM_PART_CLEARED triggers the close later.
  return idle;
}

void CDocCompressPage::ClearListThread() {
  while (Missions().Running() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The mask is hidden before the cleared notice is posted.
  tw::PostMessage(main_.GetHwnd(), UM_HIDE_MODAL_MASK, 0, 0);
  tw::PostMessage(main_.GetHwnd(), UM_PART_CLEARED, 0, 0);
}

bool CDocCompressPage::CanLeave(int, const std::vector<std::wstring>&) {
  if (!CheckIdle(false)) return false;
  // A non-empty list needs the user's confirmation (1) before it is cleared.
  if (adapter_->GetCount() > 0 && PageTip(TrText(L"返回首页将清除当前列表文件，请确认是否返回？"), true) != 1) return false;
  adapter_->RemoveAll();
  Refresh();
  // A list that RemoveAll left non-empty blocks leaving.
  if (adapter_->GetCount() != 0) return false;
  SaveSettings();
  // The timer stops only once leaving is certain.
  tw::KillTimer(main_.GetHwnd(), kRedrawTimer);
  return true;
}

}  // namespace tw::shell
