// The conversion run of the audio business object: starting every row or
// one row, progress, each file's result, and the summary once the
// compression queue has drained. UI thread.
#include "app/core/files/DesktopOpen.h"
#include "app/core/files/FileOps.h"
#include "app/core/maker/CCodeData.h"
#include "app/core/maker/CProductServiceLoader.h"
#include "app/core/maker/UsageEvents.h"
#include "app/core/text/SizeFormat.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/modules/audiovideo/audio/CaBllMain.h"
#include "app/modules/audiovideo/audio/page/CAdapterFileList.h"
#include "app/modules/audiovideo/audio/page/ICaPageView.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskNotify.h"
#include "app/ui/pages/RunSummary.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::audiovideo {

bool CaBllMain::StartAll() {
  AddState(kCaStateWholeList | kCaStateRunning);
  taskCenter_.SetParams(working_);
  runStats_[kCaQueueCompress].Reset();
  joining_ = true;
  runFiles_.clear();
  CaFileStore& files = taskCenter_.Files();
  for (std::size_t i = 0; i < files.GetCount(); ++i) runFiles_.insert(files.GetAt(i).row.key);
  if (page_) {
    page_->SetStartButtonText(TrText(L"停止压缩"));
    taskCenter_.StartAll(page_->MainWindow());
  }
  return true;
}

void CaBllMain::StopRun() {
  joining_ = false;
  taskCenter_.GetQueue(kCaQueueCompress).CancelAll(false);
}

void CaBllMain::LoadingEnded() {
  loading_ = false;
  // Posted as the pool reports its end: the files listed last were posted
  // before, and the summary comes after what the loading shows.
  if (endWaits_ && page_) {
    tw::PostMessage(page_->MainWindow(), UM_TASK_QUEUE_DRAINED, 0,
                    reinterpret_cast<tw::LPARAM>(&taskCenter_.GetQueue(kCaQueueCompress)));
  }
}

bool CaBllMain::JoinRun() {
  if (!joining_ || !page_) return false;
  CaFileStore& files = taskCenter_.Files();
  bool started = false;
  for (std::size_t i = 0; i < files.GetCount(); ++i) {
    const CaFileInfo file = files.GetAt(i);
    // A file still being probed may yet leave the list: it joins once read.
    if (file.infoRead == 0 || file.row.status != kCaStatusWaiting || runFiles_.count(file.row.key) != 0) continue;
    runFiles_.insert(file.row.key);
    if (taskCenter_.HasTask(file.row.key)) continue;
    taskCenter_.StartRow(i, taskCenter_.GetParams(), page_->MainWindow());
    started = true;
  }
  if (started) page_->NotifyRowsChanged();
  return started;
}

int CaBllMain::ConvertOne(std::size_t index, const std::wstring& key, int button) {
  CaFileStore& files = taskCenter_.Files();
  if (index >= files.GetCount()) return button;
  if (taskCenter_.HasTask(key)) {
    if (button != kCaButtonCancel) return button;
    taskCenter_.CancelTask(key);
    return kCaButtonStart;
  }
  taskCenter_.UpdateProgressAt(index, 0.0);
  files.ResetStatusAt(index);
  files.SwapStatusTextAt(index, L" --");
  if (page_) page_->NotifyRowsChanged();
  const CaFileInfo row = files.GetAt(index);
  taskCenter_.SetParams(working_);
  taskCenter_.CreateCompressTask(row, working_, page_ ? page_->MainWindow() : nullptr);
  AddState(kCaStateRunning);
  ReportUsage(working_, L"列表中的<单个转换>icon");
  return kCaButtonCancel;
}

bool CaBllMain::OnFileDone(const CaTaskNotify* notice, CAdapterFileList* adapter) {
  if (!notice || !adapter) return false;
  CaFileStore& files = taskCenter_.Files();
  runStats_[kCaQueueCompress].CountDone(*notice);
  const std::wstring& key = notice->file;
  if (notice->cancelled) {
    adapter->UpdateProgress(key, 0.0);
    files.SetProgress(key, 0.0);
    files.SetStatus(key, kCaStatusWaiting);
    files.SetButton(key, kCaButtonStart);
    files.SwapStatusText(key, L" --");
    return true;
  }
  std::wstring statusText = L" --";
  if (notice->result != 0) {
    adapter->SetError(key, notice->result, notice->message);
    adapter->SetStatus(key, kCaStatusFailed);
  } else {
    adapter->SetStatus(key, kCaStatusSucceeded);
    statusText = FormatFileSize(GetFileSizeByPath(notice->outputPath));
  }
  adapter->MarkFinished(key);
  adapter->SetStatusText(key, statusText);
  adapter->SetOutputPath(key, notice->outputPath);
  return true;
}

bool CaBllMain::AnyRowConverting() {
  CaFileStore& files = taskCenter_.Files();
  for (std::size_t i = 0; i < files.GetCount(); ++i)
    if (files.GetAt(i).row.status == kCaStatusConverting) return true;
  return false;
}

void CaBllMain::ShowRunSummary() {
  CaRunStats& stats = runStats_[kCaQueueCompress];
  const CaRunSummary summary = MakeRunSummary(stats);
  stats.Reset();
  if (summary.kind == CaSummaryKind::None) return;
  const int answer = ShowRunResult(static_cast<SDlgTipHType>(summary.type), summary.line1);
  if (answer != kDlgEndOk) return;
  const tw::HWND main = page_ ? page_->MainWindow() : nullptr;
  if (summary.kind == CaSummaryKind::Failure) {
    const std::wstring url = GetProductService().GetResultPageUrl();
    if (!url.empty()) OpenWebPage(url);
    return;
  }
  CaFileStore& files = taskCenter_.Files();
  for (std::size_t i = 0; i < files.GetCount(); ++i) {
    const CaFileRow row = files.GetAt(i).row;
    if (row.errorCode == 0 && !row.outputPath.empty()) {
      SelectInExplorer(main, row.outputPath);
      return;
    }
  }
}

bool CaBllMain::OnAllDone(CTaskManager* drained) {
  if (HasState(kCaStateClosing) && !taskCenter_.IsBusy(true)) {
    StopAll();
    if (page_) {
      tw::PostMessage(page_->MainWindow(), UM_HIDE_MODAL_MASK, 0, 0);
      page_->SetCloseReady();
      tw::PostMessage(page_->MainWindow(), tw::WM_CLOSE, 0, 0);
    }
    return true;
  }
  if (drained == &taskCenter_.GetQueue(kCaQueueInfo) && !endWaits_) return true;
  if (taskCenter_.GetQueue(kCaQueueCompress).IsBusy(true)) return true;
  // The pool also drains between two files of a run when its workers finish
  // faster than the run queues them; that notice comes before the later
  // files' reports. The run is over only once no row waits for its report.
  if (AnyRowConverting()) return true;
  // A file listed since the last report belongs to this run: it runs first.
  if (JoinRun()) return true;
  // A file still being listed or probed belongs to this run: it joins once read.
  endWaits_ = joining_ && (loading_ || taskCenter_.GetQueue(kCaQueueInfo).IsBusy(true));
  if (endWaits_) return true;
  joining_ = false;
  if (HasState(kCaStateWholeList | kCaStateRunning)) {
    CaFileStore& files = taskCenter_.Files();
    for (std::size_t i = 0; i < files.GetCount(); ++i) files.SetButtonAt(i, kCaButtonRerun);
    if (page_) {
      page_->NotifyRowsChanged();
      page_->SetStartButtonText(TrText(L"立即压缩"));
    }
  }
  RemoveState(kCaStateWholeList | kCaStateRunning);
  ShowRunSummary();
  return true;
}

void CaBllMain::ReportUsage(const CaConvertParams& params, const std::wstring& button) {
  MakeUsageEventBase();
  if (!IsUsageReportOn()) return;
  CCodeData event;
  event.SetWindow(L"MainWnd");
  event.SetButton(button);
  event.SetType(L"click");
  event.SetExtData(L"function_module", L"audio");
  event.SetExtData(L"export_format", params.format.id == kCaFormatKeepSource ? L"" : params.format.extension);
  event.SetExtData(L"compressmode", CaConvertParams::GetModeText(params.type));
  event.SetExtData(L"compressivestrength", params.type == 0 ? params.GetStrengthText() : L"");
  event.SetExtData(L"expectedsize", params.type == 1 ? params.GetStrengthText() : L"");
  event.SetExtData(L"aspectratio", L"");
  event.SetExtData(L"averagebitrate", L"");
  SendUsageEvent(L"1", event);
}

}  // namespace tw::modules::audiovideo
