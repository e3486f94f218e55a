/*
 * Keeps the audio page's file list and task queues working together: a file passes the extension
 * check, enters the store as a record and has its media information read at once. StartAll then
 * resets each listed row and queues a CaTaskCompress on the compress queue, keyed by the file's
 * path and carrying the settings snapshot, the store and the progress sink. Cancel and busy
 * questions fan out over the queues made in the constructor, and the pickers hand chosen files to
 * the main window or set the working output folder.
 */
#include "app/modules/audiovideo/audio/tasks/CaTaskCenter.h"

#include <thread>

#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/ui/WindowMessages.h"
#include "app/modules/audiovideo/audio/data/CaAudioFolders.h"
#include "app/modules/audiovideo/audio/data/CaFileArgConvert.h"
#include "app/modules/audiovideo/audio/page/ICaPageView.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskCompress.h"
#include "app/modules/audiovideo/audio/tasks/CaTaskGetAudioInfo.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::audiovideo {

namespace {

// Only A to Z are folded, so extension comparisons ignore ASCII case and leave every other
// character as it is.
std::wstring LowerAscii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

}  // namespace

// hardware_concurrency may report 0, so the clamp keeps at least one worker: 8 threads give 4,
// while 0 or 1 give 1.
int CaTaskCenter::DefaultWorkerCount() {
  const int half = static_cast<int>(std::thread::hardware_concurrency() / 2);
  return half < 1 ? 1 : half;
}

// Queues 0, 2 and 4 are created here with their worker limits, so later lookups find an existing
// entry. The module and cache folders exist before any task writes into them.
CaTaskCenter::CaTaskCenter() {
  for (int key : {0, kCaQueueCompress, kCaQueueInfo}) queues_[key].SetMaxWorkers(DefaultWorkerCount());
  CreateFolderPath(GetModuleAudioDir());
  CreateFolderPath(GetAudioCacheDir());
  for (const CaFormatInfo& row : CaFormatInfo::GetInputRows()) acceptedExtensions_.insert(row.extension);
}

CaTaskCenter::~CaTaskCenter() {
  // The workers use the store and the progress sink: they end first.
  StopAndJoin();
}

void CaTaskCenter::StopAndJoin() {
  for (auto& [key, queue] : queues_) queue.CancelAll(true);
}

CTaskManager& CaTaskCenter::GetQueue(int key) { return queues_[key]; }

void CaTaskCenter::AddTask(const std::wstring& key, int queueKey, std::shared_ptr<ITask> task) {
  GetQueue(queueKey).AddTask(key, std::move(task));
}

void CaTaskCenter::CancelAll() {
  for (auto& [key, queue] : queues_) queue.CancelAll(false);
}

void CaTaskCenter::CancelTask(const std::wstring& path) { GetQueue(kCaQueueCompress).CancelTask(path); }

bool CaTaskCenter::HasTask(const std::wstring& path) { return GetQueue(kCaQueueCompress).HasTask(path); }

bool CaTaskCenter::IsBusy(bool countSuspended) {
  for (auto& [key, queue] : queues_) {
    if (queue.IsBusy(countSuspended)) return true;
  }
  return false;
}

CaConvertParams CaTaskCenter::GetParams() {
  std::lock_guard lock(paramsMutex_);
  return params_;
}

void CaTaskCenter::SetParams(const CaConvertParams& params) {
  std::lock_guard lock(paramsMutex_);
  params_ = params;
}

// A path already in the store is not added again; its row is selected instead. Only an accepted
// extension gets a record, and its media information is read before this returns, with the page's
// main window when a page is set.
int CaTaskCenter::AddFile(const std::wstring& path) {
  const int i = files_.IndexOf(path);
  if (i >= 0) {
    if (page_) page_->SelectRow(i);
    return kCaFileListed;
  }
  if (!IsAcceptedExtension(path)) return kCaFileRefused;
  AddFileRecord(path);
  RunGetAudioInfo(path, page_ ? page_->MainWindow() : nullptr);
  return kCaFileAdded;
}

// The temp WAV path is registered as an alias of the source path in the store.
void CaTaskCenter::AddFileRecord(const std::wstring& path) {
  const CaFileInfo record = CaFileInfo::FromPath(path);
  files_.Add(record);
  if (record.hasTempWav) files_.AddAlias(path, record.tempWavPath);
}

bool CaTaskCenter::IsAcceptedExtension(const std::wstring& path) const {
  return acceptedExtensions_.count(LowerAscii(GetPathExtension(path))) != 0;
}

// The task is made but never queued: ReadInfo runs on this thread, and the info queue only
// receives the notify window.
bool CaTaskCenter::RunGetAudioInfo(const std::wstring& path, tw::HWND window) {
  GetQueue(kCaQueueInfo).SetNotifyWindow(window);
  auto task = std::make_shared<CaTaskGetAudioInfo>(path, this);
  task->window = window;
  return task->ReadInfo();
}

// The snapshot is taken once, so every row of this run uses the same settings even if SetParams is
// called meanwhile. Tasks already on the compress queue are reactivated first, and each one that
// reactivates starts a worker; a null task ends that scan.
bool CaTaskCenter::StartAll(tw::HWND window) {
  const CaConvertParams params = GetParams();
  CTaskManager& queue = GetQueue(kCaQueueCompress);
  for (int i = 0; i < queue.GetTaskCount(); ++i) {
    std::shared_ptr<ITask> task = queue.GetTaskAt(static_cast<std::size_t>(i));
    if (!task) break;
    if (queue.ReactivateTask(task)) queue.StartWorker();
  }
  const std::size_t count = files_.GetCount();
  for (std::size_t i = 0; i < count; ++i) StartRow(i, params, window);
  return true;
}

// The row is reset to 0 and shows converting before anything is queued, so this also happens to a
// row that has no path.
void CaTaskCenter::StartRow(std::size_t index, const CaConvertParams& params, tw::HWND window) {
  const CaFileInfo row = files_.GetAt(index);
  files_.SetProgressAt(index, 0.0);
  files_.ResetStatusAt(index);
  files_.SetButtonAt(index, kCaButtonCancel);
  files_.SwapStatusTextAt(index, L" --");
  // A row whose record has no path cannot run; the rows after it still do.
  if (!row.media.path.empty()) CreateCompressTask(row, params, window);
}

// A missing factory passes null, which CaTaskCompress replaces with the engine converter. The
// subfolder choice is read from the global setting now, so a later change does not reach tasks
// already queued.
void CaTaskCenter::CreateCompressTask(const CaFileInfo& row, const CaConvertParams& params, tw::HWND window) {
  CTaskManager& queue = GetQueue(kCaQueueCompress);
  queue.SetNotifyWindow(window);
  auto task = std::make_shared<CaTaskCompress>(converterFactory_ ? converterFactory_() : nullptr);
  task->progressSink = progressSink_;
  task->settings = params;
  task->store = &files_;
  task->fileKey = row.media.path;
  task->window = window;
  task->outputSubfolder = GlobalSetting::Instance().doneCreatDir;
  queue.AddTask(row.media.path, std::move(task));
}

bool CaTaskCenter::UpdateProgressByName(const std::wstring& name, double fraction) {
  if (files_.GetCount() == 0) return false;
  const int percent = static_cast<int>(fraction * 100);
  if (percent > 100) return false;
  const double previous = files_.SetProgress(name, fraction);
  if (previous < 0) return false;
  return static_cast<int>(previous * 100) != percent;
}

bool CaTaskCenter::UpdateProgressAt(std::size_t index, double fraction) {
  if (index >= files_.GetCount()) return false;
  const int percent = static_cast<int>(fraction * 100);
  if (percent > 100) return false;
  const double previous = files_.SetProgressAt(index, fraction);
  if (previous < 0) return false;
  return static_cast<int>(previous * 100) != percent;
}

// The first filter joins every accepted extension in set order, so {flac, mp3} gives
// "*.flac;*.mp3;". The result only says whether out holds anything after the dialog.
bool CaTaskCenter::PickFiles(tw::HWND owner, std::vector<std::wstring>& out) {
  std::wstring all;
  for (const std::wstring& extension : acceptedExtensions_) all += L"*." + extension + L";";
  const std::vector<tw::ui::FileFilter> filters = {{L"All Support", LowerAscii(all)}, {L"MP3", L"*.mp3"},
                                                   {L"WAV", L"*.wav"},             {L"WMA", L"*.wma"},
                                                   {L"AC3", L"*.ac3"},             {L"FLAC", L"*.flac"}};
  ::PickFiles(out, owner, filters);
  return !out.empty();
}

bool CaTaskCenter::PickFolder(tw::HWND owner) {
  std::vector<std::wstring> folders;
  if (!PickFolders(folders, owner) || folders.empty()) return false;
  auto files = std::make_unique<std::vector<std::wstring>>();
  for (const std::wstring& folder : folders) CollectFiles(folder.c_str(), *files);
  const tw::HWND main = page_ ? page_->MainWindow() : owner;
  // The posted message owns the list only when posting succeeds; otherwise the unique_ptr frees it
  // here.
  if (tw::PostMessage(main, UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(files.get()), 3)) files.release();
  return true;
}

// The chosen folder is made unique first, and an empty result leaves dir and the shown text
// unchanged. With the subfolder setting on, "D:/Music/" is shown as "D:/Music/TollwickZip/". The
// settings file is updated and true is returned whether or not a folder was chosen.
bool CaTaskCenter::ChooseOutputFolder(tw::HWND owner, CaConvertParams& working, CaFileArgConvert& settingsFile) {
  CDlgFileSel picker;
  picker.SetMultiple(false);
  picker.SetFolderMode(true);
  picker.SetFolder(working.dir);
  if (picker.Show(owner) == CDlgFileSel::kChosen && !picker.Results().empty()) {
    const std::wstring folder = MakeUniqueFolder(picker.Results().front());
    if (!folder.empty()) {
      working.dir = folder;
      std::wstring shown = folder;
      if (GlobalSetting::Instance().doneCreatDir) shown = RemoveTrailingSlash(folder) + L"/TollwickZip/";
      if (page_) page_->SetOutputPathText(shown);
    }
  }
  settingsFile.SetParams(working);
  return true;
}

}  // namespace tw::modules::audiovideo
