/*
 * Applies the image page's user actions and the task pool's per-file reports to the picture list
 * and the run state. Each action first checks for queued info-reading or conversion tasks and
 * refuses with a tip. Starting copies the working settings into the pool's run settings, sets
 * state bits and queues compressions. Reports arrive through OnFileStarted, OnFileDone and
 * OnInfoLoaded; each updates the row found by path and redraws the page. OnAllDone then ends a
 * run, waits for pictures still being read or loaded, or finishes a pending close; joining_,
 * runPaths_, loading_ and endWaits_ let pictures added mid-run join before the summary.
 */
#include "app/modules/imagegif/image/CiBllMain.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "app/core/files/DesktopOpen.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/AppFolders.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/maker/CProductServiceLoader.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/modules/imagegif/image/CiTaskNotify.h"
#include "app/modules/imagegif/image/IImagePageView.h"
#include "app/modules/imagegif/image/ImageTasks.h"
#include "app/modules/imagegif/image/ImageUsageEvent.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::imagegif {

namespace {

// StartAll sets both bits together and OnAllDone clears them together; ConvertOne adds only
// kStateConverting.
constexpr int kBatchBits = kStateBatchRun | kStateConverting;

// Returns 0 when no prompt is available. Callers treat only 1 as confirmation, so a missing prompt
// counts as declined.
int BllTip(const std::vector<std::wstring>& lines, bool question) {
  auto prompt = GetUserPrompt();
  if (!prompt) return 0;
  return prompt->ShowTip({TrText(L"提示"), lines, TrText(L"确定"), question ? TrText(L"取消") : L""});
}

// Rounds to a whole percent: 0.504 gives 50.4, which rounds to 50, and 0.496 gives 49.6, which
// also rounds to 50, so the two compare equal.
int NearestPercent(double fraction) { return static_cast<int>(std::lround(fraction * 100.0)); }

}  // namespace

CiBllMain::CiBllMain(const std::wstring& settingsPath) : center_(std::make_unique<CiTaskCenter>()) {
  // Loads the file first so the working copy starts from the saved parameters.
  settingsFile_.SetFile(settingsPath.empty() ? CiFileArgCmps::DefaultPath() : settingsPath);
  settingsFile_.Load();
  workingSettings_ = settingsFile_.GetParams();
}

CiBllMain::~CiBllMain() { Shutdown(); }

CiBllMain& CiBllMain::GetInstance() {
  static CiBllMain instance;
  return instance;
}

// A null page gives a null window, and the pool's reports then have no window to go to.
void CiBllMain::SetPage(IImagePageView* page) {
  page_ = page;
  center_->SetPage(page);
  const tw::HWND window = MainWindow();
  center_->SetNotifyWindow(window);
  center_->ReportWindow().Set(window);
}

tw::HWND CiBllMain::MainWindow() const { return page_ ? page_->MainWindow() : nullptr; }

// Report and notify windows are cleared before cancelling, so no new reports reach the page once
// it is gone.
void CiBllMain::Shutdown() {
  center_->ReportWindow().Set(nullptr);
  center_->SetNotifyWindow(nullptr);
  center_->CancelAll(false);
  // A worker may be waiting in a send to this thread: serve it while waiting.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Pumping every 2 ms lets a worker blocked in a synchronous send finish. After 60 seconds this
  // returns even if tasks are still busy.
  while (center_->IsBusy() && std::chrono::steady_clock::now() < deadline) {
    tw::PumpPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool CiBllMain::InfoTasksQueued() { return HasImageTaskOfKind(*center_, kInfoTask); }
bool CiBllMain::ConversionTasksQueued() { return HasImageTaskOfKind(*center_, kCompressTask); }

// Both refusals return false, so callers can return them directly.
bool CiBllMain::RefuseInfoRunning() {
  BllTip({TrText(L"正在执行初始化操作中！"), TrText(L"请在初始化完成后再执行此操作。")}, false);
  return false;
}

bool CiBllMain::RefuseConverting() {
  BllTip({TrText(L"正在执行转换操作中！"), TrText(L"请在转换完成后再执行此操作。")}, false);
  return false;
}

void CiBllMain::ShowListState() {
  if (page_) page_->ShowListState(List().GetCount() > 0);
}

bool CiBllMain::CheckOutputFolder() {
  const std::wstring& folder = workingSettings_.outputDir;
  // An empty folder is accepted; the tasks then write to the desktop.
  if (folder.empty() || PathExists(folder) || CreateFolderPath(folder)) return true;
  BllTip({TrText(L"该输出目录不存在！"), folder}, false);
  return false;
}

bool CiBllMain::OnStartButton() {
  if (InfoTasksQueued()) return RefuseInfoRunning();
  // During a whole-list run the button stops the run. Clearing joining_ keeps new pictures from
  // joining. The mask shown here is hidden by OnAllDone once the batch bits go.
  if (HasState(kBatchBits)) {
    tw::PostMessage(MainWindow(), UM_SHOW_MODAL_MASK, 0, 0);
    joining_ = false;
    CancelAllCompressions(*center_);
    return true;
  }
  if (List().GetCount() == 0) return true;
  StartAll();
  ReportImageUsage(workingSettings_, L"<开始转换>按钮");
  return true;
}

void CiBllMain::StartAll() {
  if (workingSettings_.mode == 3 && workingSettings_.filesize == 0) {
    BllTip({TrText(L"输出大小不能小于0，请重新输入")}, false);
    return;
  }
  if (!CheckOutputFolder()) return;
  // Every row listed now goes into runPaths_, so JoinRun only starts rows added after this point.
  AddState(kBatchBits);
  center_->RunSettings() = workingSettings_;
  counters_.Clear();
  joining_ = true;
  runPaths_.clear();
  for (int i = 0; i < List().GetCount(); ++i) runPaths_.insert(List().GetAt(i).path);
  if (page_) page_->SetStartButtonText(TrText(L"停止压缩"));
  StartAllCompressions(*center_, true, MainWindow());
  if (page_) page_->NotifyListChanged();
}

int CiBllMain::ConvertOne(int row, const std::wstring& path, int actionState) {
  if (InfoTasksQueued()) {
    RefuseInfoRunning();
    return actionState;
  }
  if (row < 0 || row >= List().GetCount()) return actionState;
  // actionState 0 means converting, so it is cancelled and the row shows 1. A state of 1 stays
  // unchanged while a batch runs. A negative state (finished, see OnFileDone) skips this branch
  // and converts the row again.
  if ((HasCompression(*center_, path) || HasState(kBatchBits)) && actionState >= 0) {
    if (actionState == 0) {
      CancelCompression(*center_, path);
      return 1;
    }
    return actionState;
  }
  if (!CheckOutputFolder()) return actionState;
  // The row is reset and marked queued before the task starts, so the redraw shows it at zero
  // progress.
  List().ResetOutputSizeAt(row);
  List().SetActionStateAt(row, 0);
  List().SetProgressAt(row, 0);
  List().MarkQueuedAt(row);
  if (page_) page_->NotifyListChanged();
  center_->RunSettings() = workingSettings_;
  // The item is fetched again by path; an empty path means it is no longer listed, and nothing is
  // started.
  const CiImgItem item = List().Get(path);
  if (item.path.empty()) return actionState;
  StartCompression(*center_, item, workingSettings_, MainWindow());
  AddState(kStateConverting);
  return 0;
}

bool CiBllMain::RemoveOne(int row) {
  if (InfoTasksQueued()) return RefuseInfoRunning();
  if (ConversionTasksQueued()) return RefuseConverting();
  if (BllTip({TrText(L"是否从列表中移除该文件？")}, true) != 1) return false;
  const int count = List().GetCount();
  // Checked after the prompt. Example: with 3 rows, removing row 2 leaves 2, so row 1 is selected;
  // removing the only row selects -1.
  if (row < 0 || row >= count) return false;
  CancelCompression(*center_, List().GetAt(row).path);
  List().RemoveAt(row);
  const int now = List().GetCount();
  if (page_) page_->RefreshList(row < now ? row : now - 1);
  ShowListState();
  return true;
}

bool CiBllMain::ClearList() {
  if (InfoTasksQueued()) return RefuseInfoRunning();
  if (Converting()) return RefuseConverting();
  if (List().GetCount() == 0) return true;
  // Declining still returns true.
  if (BllTip({TrText(L"是否从列表中移除所有文件？")}, true) != 1) return true;
  center_->CancelAll(false);
  List().Clear();
  if (page_) page_->NotifyListChanged();
  ShowListState();
  return true;
}

bool CiBllMain::CanLeave() {
  if (InfoTasksQueued()) return RefuseInfoRunning();
  if (Converting()) return RefuseConverting();
  // A non-empty list needs the user's consent before it is emptied. The file's record is saved as
  // is; the setters keep it mirrored.
  if (List().GetCount() > 0 && !AskLeavePage()) return false;
  center_->CancelAll(false);
  List().Clear();
  if (page_) page_->NotifyListChanged();
  ShowListState();
  settingsFile_.Save();
  return true;
}

bool CiBllMain::PrepareClose() {
  // Cleared first so OnAllDone does not defer the close for joining pictures.
  joining_ = false;
  // While tasks are busy, the closing bit is set and the close is refused. OnAllDone later sees
  // the bit, calls this again and posts WM_CLOSE.
  if (center_->IsBusy(true)) {
    AddState(kStateClosing);
    center_->CancelAll(false);
    tw::PostMessage(MainWindow(), UM_SHOW_MODAL_MASK, 0, 0);
    return false;
  }
  settingsFile_.SetParams(workingSettings_);
  settingsFile_.Save();
  DeleteMagickTempFiles(GetImageCacheDir());
  List().Clear();
  return true;
}

bool CiBllMain::OnFileStarted(const CiTaskNotify* record) {
  if (record == nullptr) return false;
  ++counters_.started;
  // Status -1 marks the row as in progress.
  List().SetStatus(record->path, -1);
  if (page_) page_->NotifyListChanged();
  return true;
}

bool CiBllMain::OnFileDone(const CiTaskNotify* record) {
  if (record == nullptr) return false;
  CiImgItemList& list = List();
  const std::wstring& key = record->path;
  // Cancelled rows get status -2 and action state 1, so they can be converted again. Successful
  // rows get 1 and failed rows 0; both get action state -1. A failure keeps its error text and
  // output path for the summary.
  if (record->cancelled != 0) {
    ++counters_.cancelled;
    list.SetStatus(key, -2);
    list.SetProgress(key, 0);
    list.SetActionState(key, 1);
    list.SetOutputSize(key, 0);
  } else if (record->result == 0) {
    ++counters_.succeeded;
    list.SetStatus(key, 1);
    list.SetProgress(key, 1.0);
    list.SetActionState(key, -1);
    list.SetOutputSize(key, GetFileSizeByPath(record->outputPath));
    list.SetOutputPath(key, record->outputPath);
    list.SetResult(key, 0, L"");
  } else {
    ++counters_.failed;
    list.SetStatus(key, 0);
    list.SetProgress(key, 1.0);
    list.SetActionState(key, -1);
    list.SetOutputSize(key, 0);
    list.SetResult(key, record->result, record->text);
    list.SetOutputPath(key, record->outputPath);
  }
  if (page_) page_->NotifyListChanged();
  return true;
}

bool CiBllMain::OnInfoLoaded(const CiTaskNotify* record) {
  if (record == nullptr) return false;
  if (record->result != 0) {
    auto prompt = GetUserPrompt();
    // A failed read shows the path and the error text, then redraws every row; a successful read
    // refreshes only its own row.
    if (prompt) prompt->ShowTip({TrText(L"提示"), {record->path, record->text}, TrText(L"确定"), TrText(L"取消")});
    if (page_) page_->NotifyListChanged();
  } else if (page_) {
    page_->RefreshList(List().IndexOf(record->path));
  }
  ShowListState();
  // A picture read during a whole-list run joins it here.
  JoinRun();
  return true;
}

bool CiBllMain::JoinRun() {
  if (!joining_) return false;
  bool started = false;
  for (int i = 0; i < List().GetCount(); ++i) {
    const CiImgItem item = List().GetAt(i);
    // A row still being read may yet be dropped from the list: it joins once read.
    if (item.path.empty() || item.infoLoaded == 0 || runPaths_.count(item.path) != 0) continue;
    // The path is marked taken before the compression check, so a row already converting on its
    // own is never started twice.
    runPaths_.insert(item.path);
    if (HasCompression(*center_, item.path)) continue;
    StartRowCompression(*center_, i, item, MainWindow());
    started = true;
  }
  if (started && page_) page_->NotifyListChanged();
  return started;
}

void CiBllMain::LoadingEnded() {
  loading_ = false;
  // Posted as the pool reports its end: the pictures listed last were
  // posted before, and the summary comes after what the loading shows.
  if (std::exchange(endWaits_, false)) {
    tw::PostMessage(MainWindow(), UM_TASK_QUEUE_DRAINED, 0,
                    reinterpret_cast<tw::LPARAM>(static_cast<CTaskManager*>(center_.get())));
  }
}

void CiBllMain::OnAllDone() {
  // The second half of PrepareClose: the pool has drained, so the close goes on.
  if (HasState(kStateClosing)) {
    PrepareClose();
    tw::PostMessage(MainWindow(), UM_HIDE_MODAL_MASK, 0, 0);
    if (page_) page_->SetCloseReady();
    tw::PostMessage(MainWindow(), tw::WM_CLOSE, 0, 0);
    return;
  }
  if (ConversionTasksQueued()) return;
  // A picture still being read, or read since the last report, belongs to
  // this run: the summary waits for it.
  if (joining_ && (InfoTasksQueued() || JoinRun())) return;
  // The end waits only when a whole-list run is joining pictures and the loading dialog is still
  // listing files.
  endWaits_ = joining_ && loading_;
  if (endWaits_) return;
  joining_ = false;
  if (HasState(kBatchBits)) {
    tw::PostMessage(MainWindow(), UM_HIDE_MODAL_MASK, 0, 0);
    if (page_) page_->SetStartButtonText(TrText(L"立即压缩"));
    RemoveState(kBatchBits);
  }
  RemoveState(kStateConverting);
  // The counters cover only what happened since StartAll cleared them.
  ShowImageRunSummary(counters_, List(), MainWindow(), GetProductService().GetResultPageUrl(),
                      [](const std::wstring& url) { OpenWebPage(url); });
}

bool CiBllMain::AddFiles() {
  if (Converting()) return RefuseConverting();
  auto paths = std::make_unique<std::vector<std::wstring>>();
  if (!center_->ChooseFiles(MainWindow(), *paths)) return false;
  // The list is handed to the message's receiver only if posting succeeds; otherwise unique_ptr
  // frees it.
  if (tw::PostMessage(MainWindow(), UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(paths.get()), 1)) paths.release();
  return true;
}

bool CiBllMain::AddFolder() {
  if (Converting()) return RefuseConverting();
  return center_->ChooseFolders(MainWindow());
}

// Unlike AddFiles and AddFolder, dropping does not refuse while converting.
void CiBllMain::OnDropFiles(const std::vector<std::wstring>& paths) {
  auto files = std::make_unique<std::vector<std::wstring>>();
  for (const std::wstring& path : paths) CollectFiles(path.c_str(), *files);
  if (tw::PostMessage(MainWindow(), UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(files.get()), 1)) files.release();
}

std::wstring CiBllMain::OutputFolderText(bool withSubfolder) const {
  return tw::ui::OutputFolderText(workingSettings_.outputDir, withSubfolder);
}

void CiBllMain::OpenOutputFolder() {
  // The text the page shows is preferred over the stored folder.
  const std::wstring folder = MakeUniqueFolder(page_ ? page_->GetOutputFolderText() : workingSettings_.outputDir);
  if (!folder.empty()) OpenFolderInExplorer(MainWindow(), folder);
}

bool CiBllMain::ChooseOutputFolder() {
  CDlgFileSel picker;
  picker.SetFolderMode(true);
  picker.SetMultiple(false);
  picker.SetFolder(workingSettings_.outputDir);
  if (picker.Show(MainWindow()) != CDlgFileSel::kChosen || picker.Results().empty()) return true;
  // Normalized to one trailing slash: "C:/out/" becomes "C:/out", then "C:/out/".
  SetOutputDir(RemoveTrailingSlash(picker.Results().front()) + L"/");
  if (page_) page_->SetOutputFolderText(OutputFolderText(GlobalSetting::Instance().doneCreatDir));
  return true;
}

bool CiBllMain::SetRatioSize(double fraction) {
  // True means unchanged. Example: storing 0.504 over 0.5 rounds both to 50, so nothing is stored.
  if (NearestPercent(fraction) == NearestPercent(workingSettings_.ratio_size)) return true;
  workingSettings_.ratio_size = fraction;
  MirrorSettings();
  return false;
}

bool CiBllMain::SetOutputDir(const std::wstring& folder) {
  // An exact text comparison: "C:/out" and "C:/out/" count as different.
  if (folder == workingSettings_.outputDir) return true;
  workingSettings_.outputDir = folder;
  MirrorSettings();
  return false;
}

}  // namespace tw::modules::imagegif
