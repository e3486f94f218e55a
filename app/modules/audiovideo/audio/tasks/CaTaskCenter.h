#pragma once
// The audio module's engine room: the task queues, the store of listed
// files, the settings snapshot a run copies, and the extensions the page
// accepts. It lists files (reading their media information on the calling
// thread), queues one compression task per file on queue 2, answers cancel
// and busy questions, records progress and runs the page's pickers.
//
// Threads: the UI thread (commands, StartAll, pickers), the page's loading
// thread (IsAcceptedExtension, AddFileRecord, RunGetAudioInfo, look-ups) and
// the queue workers (progress, record reads). The queue map is complete
// after construction and only read; each queue and the store lock
// themselves; the snapshot has paramsMutex_.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/core/tasks/CTaskManager.h"
#include "app/modules/audiovideo/audio/data/CaConvertParams.h"
#include "app/modules/audiovideo/audio/data/CaFileStore.h"
#include "app/modules/audiovideo/audio/tasks/ICaConverter.h"

namespace tw::engine {
class IProgressHandler;
}  // namespace tw::engine

namespace tw::modules::audiovideo {

class CaFileArgConvert;
class ICaPageView;

inline constexpr int kCaQueueCompress = 2;
inline constexpr int kCaQueueInfo = 4;

// Results of CaTaskCenter::AddFile.
inline constexpr int kCaFileAdded = 0;
inline constexpr int kCaFileListed = 1;
inline constexpr int kCaFileRefused = 2;

class CaTaskCenter {
 public:
  CaTaskCenter();
  // Cancels every task and joins every worker before anything they use goes.
  ~CaTaskCenter();
  CaTaskCenter(const CaTaskCenter&) = delete;
  CaTaskCenter& operator=(const CaTaskCenter&) = delete;

  // max(1, hardware threads / 2).
  static int DefaultWorkerCount();

  core::CTaskManager& GetQueue(int key);
  void AddTask(const std::wstring& key, int queueKey, std::shared_ptr<core::ITask> task);
  // Every task of every queue cancelled; no thread joined.
  void CancelAll();
  // Every task cancelled and every worker joined: nothing runs afterwards.
  void StopAndJoin();
  void CancelTask(const std::wstring& path);  // on queue 2
  bool HasTask(const std::wstring& path);     // on queue 2
  bool IsBusy(bool countSuspended);

  CaConvertParams GetParams();
  void SetParams(const CaConvertParams& params);

  // 0 added (and read), 1 already listed (its row selected), 2 refused extension.
  int AddFile(const std::wstring& path);
  // The record made from the path, stored with its WAV alias; no checks.
  void AddFileRecord(const std::wstring& path);
  CaFileInfo GetFileInfo(const std::wstring& key) { return files_.GetByKey(key); }
  void RemoveFile(const std::wstring& key) { files_.RemoveByKey(key); }
  int IndexOfFile(const std::wstring& key) { return files_.IndexOf(key); }
  bool IsAcceptedExtension(const std::wstring& path) const;
  // Reads the file's media information now, on the calling thread; true
  // when it is readable (an unreadable file leaves the store).
  bool RunGetAudioInfo(const std::wstring& path, tw::HWND window);

  // Queues every listed row for compression with the snapshot, after
  // resetting it to converting; rows without a path are reset but skipped.
  bool StartAll(tw::HWND window);
  // Resets row `index` to converting and queues it, as StartAll does each row.
  void StartRow(std::size_t index, const CaConvertParams& params, tw::HWND window);
  void CreateCompressTask(const CaFileInfo& row, const CaConvertParams& params, tw::HWND window);

  // Stores a row's progress; true when its whole percent changed. Fractions
  // past 100 % are not stored.
  bool UpdateProgressByName(const std::wstring& name, double fraction);
  bool UpdateProgressAt(std::size_t index, double fraction);

  // The page's pickers. PickFiles: true when a file was chosen. PickFolder:
  // every file below the chosen folders goes to the main window with
  // UM_OPEN_FILES (also none); true when a folder was chosen.
  // ChooseOutputFolder: a chosen folder becomes the working `dir` and the
  // output-path text; the settings file's copy follows the working values.
  bool PickFiles(tw::HWND owner, std::vector<std::wstring>& out);
  bool PickFolder(tw::HWND owner);
  bool ChooseOutputFolder(tw::HWND owner, CaConvertParams& working, CaFileArgConvert& settingsFile);

  CaFileStore& Files() { return files_; }
  void SetProgressSink(engine::IProgressHandler* sink) { progressSink_ = sink; }
  void SetPage(ICaPageView* page) { page_ = page; }
  // Tests drive the task flow with a fake; null restores the media engine.
  void SetConverterFactory(CaConverterFactory factory) { converterFactory_ = std::move(factory); }
  const std::set<std::wstring>& AcceptedExtensions() const { return acceptedExtensions_; }

 private:
  std::map<int, core::CTaskManager> queues_;  // complete after construction
  CaFileStore files_;
  engine::IProgressHandler* progressSink_ = nullptr;
  std::mutex paramsMutex_;
  CaConvertParams params_;  // guarded by paramsMutex_
  std::set<std::wstring> acceptedExtensions_;
  ICaPageView* page_ = nullptr;
  CaConverterFactory converterFactory_;  // UI thread only
};

}  // namespace tw::modules::audiovideo
