#pragma once
// The life of a list-and-mission page (GIF, video, PDF, Office) around its
// list adapter and mission manager: the files it takes from pickers, drops
// and the loading dialog, the redraw timer, the start/stop button, the
// per-mission counters and run summary, clearing, leaving, and the close
// that waits for running work on a thread of its own. A derived page
// supplies its names, adapter, mission manager, settings and which files it
// takes. Everything runs on the UI thread except LoadFiles (the loading
// dialog's thread, through the adapter's locked AddFile) and the clear-list
// thread, which only reads the busy indicators and posts to the main window.
//
// `ListAdapter` is a TFileListAdapter with AddFiles(paths) and AddFile(path);
// `MissionManager` is a TMissionManager.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/core/settings/GlobalSetting.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/listpage/CListPageBase.h"
#include "app/ui/missions/MissionState.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/pages/RunSummary.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "app/ui/windows/ElementReport.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/host/IFilePicker.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"

namespace tw::ui {

// The main window's timer that redraws the rows of the page on screen.
inline constexpr tw::UINT_PTR kListPageRedrawTimer = 38;

template <class ListAdapter, class MissionManager>
class TListPage : public CListPageBase {
 public:
  ~TListPage() override { JoinClearThread(); }

  tw::LRESULT OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;
  void OnTimer(tw::UINT_PTR id) override;
  int AddFiles(const std::vector<std::wstring>& files) override;
  bool OnShow(int module, std::intptr_t argument) override;
  bool PrepareClose() override;
  bool CanLeave(int module, const std::vector<std::wstring>& files) override;
  void Refresh() override;
  void LoadFiles(std::vector<std::wstring> files) override;
  void LoadingStarted() override { loading_ = true; }
  void LoadingEnded() override;

  bool OnStartStop();
  bool OnClearList();
  bool OnPickFiles();
  bool OnPickFolder();
  void OnDropFiles(const std::vector<std::wstring>* paths);

  bool IsRunning() const { return running_; }
  int RunningMissions() { return Missions().Running(); }
  ListAdapter& Adapter() { return *adapter_; }

 protected:
  using CListPageBase::CListPageBase;

  virtual MissionManager& Missions() = 0;
  virtual void SaveSettings() = 0;
  // Whether the page lists `path`; may run on the loading thread.
  virtual bool Accepts(const std::wstring& path) const = 0;
  // Whether the loading dialog's `path` is listed (loading thread).
  virtual bool AcceptsLoaded(const std::wstring& path) const { return Accepts(path); }
  // Lists a file of the loading dialog (loading thread); a refusal may say
  // why in `reason`, which the skipped-files list shows beside its name.
  virtual bool ListLoaded(const std::wstring& path, std::wstring& /*reason*/) { return adapter_->AddFile(path); }
  // The loading thread listed `path`.
  virtual void OnFileLoaded(const std::wstring& /*path*/) {}
  // The file picker's filters; false: the page offers no picker now.
  virtual bool PickFilters(std::vector<tw::ui::FileFilter>& filters) const = 0;
  // Whether files may be added now; a refusal has told the user why.
  virtual bool MayAdd() { return CheckIdle(true); }
  // Whether the list may be emptied or left now; a refusal has told why.
  virtual bool MayClear() { return CheckIdle(false); }
  // After AddFiles listed `added` of `offered` files.
  virtual void OnFilesAdded(int /*added*/, int /*offered*/) {}
  // The summary's text for successes with failures.
  virtual const wchar_t* SummaryText() const { return L"成功%d个文件，失败%d个文件"; }
  // The output the summary's button selects.
  virtual std::wstring FirstOutput() { return FirstOutputOf(adapter_->Items()); }
  // Work besides the missions that closing waits for.
  virtual bool BackgroundBusy() { return false; }
  // On the clear-list thread, before it waits: drops the work not started.
  virtual void DropBackgroundWork() {}

  // Derived constructors call it once they can give the adapter its
  // controller: builds the list with the adapter `make` returns for the
  // empty hint and settings panel, and its drop target.
  void MakeAdapter(
      const std::function<std::shared_ptr<ListAdapter>(tw::ui::SWindow* emptyHint, tw::ui::SWindow* rightPanel)>& make);
  // Derived destructors call it before their members go.
  void JoinClearThread() {
    if (clearThread_.joinable()) clearThread_.join();
  }
  // False (with the busy tip) while a run goes, or, unless
  // `allowWhileMissionsRun`, while a mission still runs.
  bool CheckIdle(bool allowWhileMissionsRun);
  // The list state, the output box and the header, as each OnInit starts.
  void ShowPageState();
  // The commands every list page has: add, clear, start and the output box.
  void BindListCommands();

  std::atomic<bool> initialised_{false};  // read by LoadFiles on the loading thread
  bool running_ = false;
  bool closing_ = false;
  std::shared_ptr<ListAdapter> adapter_;

 private:
  void ShowSummary();
  void ClearListThread();

  bool shownPending_ = false;  // OnShow ran; the first timer tick finds the page on screen
  int reportedRows_ = -1;      // row count of the last element report
  RunCounts counts_;
  bool joining_ = false;      // the run goes on and was not stopped: listed files join it
  std::uint64_t runSeq_ = 0;  // newest item the running run has taken in
  bool loading_ = false;       // the loading dialog lists files into this page
  bool summaryWaits_ = false;  // the run's missions ended while files were still being listed
  std::thread clearThread_;
};

template <class A, class M>
void TListPage<A, M>::MakeAdapter(
    const std::function<std::shared_ptr<A>(tw::ui::SWindow*, tw::ui::SWindow*)>& make) {
  if (auto* right = Find(names_.rightPanel)) right->EnableWindow(false);
  adapter_ = make(Find(kEmptyHint), Find(names_.rightPanel));
  adapter_->SetHeader(part_ ? part_->FindChildByName2<tw::ui::SHeaderCtrl>(names_.header) : nullptr);
  if (auto* list = part_ ? part_->FindChildByName2<SMCListViewEx>(names_.list) : nullptr) list->SetAdapter(adapter_);
  adapter_->UpdateHeaderText();
  TakeDrops([this](const std::vector<std::wstring>* paths) { OnDropFiles(paths); });
}

template <class A, class M>
void TListPage<A, M>::ShowPageState() {
  ShowListState(adapter_->GetCount() == 0);
  ShowOutdir(core::GlobalSetting::Instance().doneCreatDir);
  adapter_->UpdateHeaderText();
}

template <class A, class M>
void TListPage<A, M>::BindListCommands() {
  OnClick(kEmptyHint, [this] { OnPickFiles(); });
  OnClick(names_.add, [this] { OnPickFiles(); });
  OnClick(names_.addFolder, [this] { OnPickFolder(); });
  OnClick(names_.clear, [this] { OnClearList(); });
  OnClick(names_.convert, [this] { OnStartStop(); });
  BindOutputCommands();
}

template <class A, class M>
bool TListPage<A, M>::OnShow(int, std::intptr_t) {
  tw::SetTimer(main_.GetHwnd(), kListPageRedrawTimer, 1000);
  shownPending_ = true;
  return true;
}

template <class A, class M>
void TListPage<A, M>::OnTimer(tw::UINT_PTR id) {
  if (id != kListPageRedrawTimer) return;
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
  adapter_->RedrawRows();
  ReportElementsOnChange(main_, adapter_->GetCount(), reportedRows_);
}

template <class A, class M>
void TListPage<A, M>::Refresh() {
  ShowListState(adapter_->GetCount() == 0);
  adapter_->UpdateHeaderText();
  // Files that reached the page during a run are run in it, not left waiting;
  // after a stop they wait, as the stopped rows do.
  if (joining_) runSeq_ = adapter_->StartListedAfter(runSeq_);
}

template <class A, class M>
bool TListPage<A, M>::CheckIdle(bool allowWhileMissionsRun) {
  if (!running_ && (allowWhileMissionsRun || Missions().Running() == 0)) return true;
  return ShowBusyTip();
}

template <class A, class M>
bool TListPage<A, M>::OnPickFiles() {
  std::vector<tw::ui::FileFilter> filters;
  if (!PickFilters(filters) || !MayAdd()) return false;
  auto files = std::make_unique<std::vector<std::wstring>>();
  if (!PickFiles(*files, main_.GetHwnd(), filters) || files->empty()) return false;
  PostFiles(std::move(files));
  return true;
}

template <class A, class M>
bool TListPage<A, M>::OnPickFolder() {
  if (!MayAdd()) return false;
  std::vector<std::wstring> folders;
  if (!PickFolders(folders, main_.GetHwnd()) || folders.empty()) return false;
  PostFiles(CollectPagePaths(folders));
  return true;
}

template <class A, class M>
void TListPage<A, M>::OnDropFiles(const std::vector<std::wstring>* paths) {
  if (!paths) {
    PageTip(core::TrText(L"您选择的文件名或文件路径异常，请调整文件名或路径后再试"));
    return;
  }
  if (!MayAdd()) return;
  PostFiles(CollectPagePaths(*paths));
}

template <class A, class M>
int TListPage<A, M>::AddFiles(const std::vector<std::wstring>& files) {
  std::vector<std::wstring> accepted;
  for (const auto& p : files)
    if (Accepts(p)) accepted.push_back(p);
  if (accepted.empty()) {
    PageTip(core::TrText(L"无法识别该文件格式"));
  } else {
    const int added = adapter_->AddFiles(accepted);
    OnFilesAdded(added, static_cast<int>(files.size()));
    Refresh();
  }
  return adapter_->GetCount();
}

template <class A, class M>
void TListPage<A, M>::LoadFiles(std::vector<std::wstring> files) {
  RunLoadFilesWithReasons(
      *this, files, Module(),
      [this](const std::wstring& path, std::wstring& reason) {
        if (!AcceptsLoaded(path) || !ListLoaded(path, reason)) return false;
        OnFileLoaded(path);
        if (initialised_) tw::PostMessage(main_.GetHwnd(), core::UM_PAGE_REFRESH, 0, 0);
        return true;
      },
      [this] { return adapter_->GetCount(); }, main_.GetHwnd());
}

template <class A, class M>
void TListPage<A, M>::LoadingEnded() {
  loading_ = false;
  // The rows listed last were posted before this: their refresh has started
  // them (and a later report ends the run), or the run ends now.
  if (std::exchange(summaryWaits_, false))
    tw::PostMessage(main_.GetHwnd(), core::UM_MISSION_DONE, 0, kMissionsAllDone);
}

template <class A, class M>
bool TListPage<A, M>::OnClearList() {
  if (adapter_->GetCount() == 0) return true;
  if (!MayClear()) return false;
  if (PageTip(core::TrText(L"是否从列表中移除所有文件？"), true) == 1) adapter_->RemoveAll();
  Refresh();
  return adapter_->GetCount() == 0;
}

template <class A, class M>
bool TListPage<A, M>::OnStartStop() {
  if (running_) {
    joining_ = false;
    Missions().CancelAll();
    // A run that only waited for the loading ends now; one with a mission
    // still stopping ends on its report.
    if (std::exchange(summaryWaits_, false) && Missions().Running() == 0)
      tw::PostMessage(main_.GetHwnd(), core::UM_MISSION_DONE, 0, kMissionsAllDone);
    return true;
  }
  runSeq_ = adapter_->LastSeq();
  if (adapter_->StartAll()) {
    if (auto* b = Find(names_.convert)) b->SetWindowText(core::TrText(L"停止压缩"));
    running_ = true;
    joining_ = true;
  }
  return true;
}

template <class A, class M>
tw::LRESULT TListPage<A, M>::OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == core::UM_MISSION_DONE) {
    if (lParam != kMissionsAllDone) {
      if (wParam == kMissionSucceeded)
        ++counts_.succeeded;
      else if (wParam == kMissionCancelled)
        ++counts_.cancelled;
      else
        ++counts_.failed;
      ++counts_.done;
      adapter_->RedrawRows();
      return 0;
    }
    if (Missions().Running() > 0) return 0;
    if (closing_) return 1;
    // A file still being listed belongs to a run not stopped: the summary waits.
    summaryWaits_ = joining_ && loading_;
    if (!summaryWaits_) ShowSummary();
    return 0;
  }
  if (msg == core::UM_PART_CLEARED) {
    if (closing_) {
      closeReady = true;
      tw::PostMessage(main_.GetHwnd(), tw::WM_CLOSE, 0, 0);
    }
    JoinClearThread();
  }
  return 0;
}

template <class A, class M>
void TListPage<A, M>::ShowSummary() {
  ShowRunSummary(main_.GetHwnd(), counts_, SummaryText(), [this] { return FirstOutput(); });
  std::map<std::wstring, std::wstring> discarded;
  Missions().TakeResults(discarded);
  counts_ = {};
  if (auto* b = Find(names_.convert)) b->SetWindowText(core::TrText(L"立即压缩"));
  running_ = false;
  joining_ = false;
  adapter_->RedrawRows();
}

template <class A, class M>
bool TListPage<A, M>::PrepareClose() {
  joining_ = false;
  Missions().CancelAll();
  const bool idle = !running_ && Missions().Running() == 0 && !BackgroundBusy();
  tw::PostMessage(main_.GetHwnd(), core::UM_SHOW_MODAL_MASK, 0, 0);
  tw::KillTimer(main_.GetHwnd(), kListPageRedrawTimer);
  closing_ = true;
  if (!idle && !clearThread_.joinable()) clearThread_ = std::thread([this] { ClearListThread(); });
  SaveSettings();
  return idle;
}

template <class A, class M>
void TListPage<A, M>::ClearListThread() {
  // Waiting work is dropped first, so closing waits for what runs at most.
  DropBackgroundWork();
  while (BackgroundBusy() || Missions().Running() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  tw::PostMessage(main_.GetHwnd(), core::UM_HIDE_MODAL_MASK, 0, 0);
  tw::PostMessage(main_.GetHwnd(), core::UM_PART_CLEARED, 0, 0);
}

template <class A, class M>
bool TListPage<A, M>::CanLeave(int, const std::vector<std::wstring>&) {
  if (!MayClear()) return false;
  if (adapter_->GetCount() > 0 && !AskLeavePage()) return false;
  adapter_->RemoveAll();
  Refresh();
  if (adapter_->GetCount() != 0) return false;
  SaveSettings();
  tw::KillTimer(main_.GetHwnd(), kListPageRedrawTimer);
  return true;
}

}  // namespace tw::ui
