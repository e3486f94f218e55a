#pragma once
// The base of the audio module's tasks: the settings copy, the store, the
// file key and the window they report to, and the reading of a file's media
// information (through a temporary WAV for sources only a reader opens),
// which the information task and the compression task share.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "app/core/tasks/ITask.h"
#include "app/engine/MCConvertParam.h"
#include "app/modules/audiovideo/audio/data/CaConvertParams.h"
#include "app/modules/audiovideo/audio/data/CaFileInfo.h"
#include "platform/win/WinTypes.h"

namespace tw::engine {
class IProgressHandler;
class ISAAnalysis;
class MCMediaProbe;
}  // namespace tw::engine

namespace tw::modules::audiovideo {

class CaFileStore;

class ICaTaskBase : public core::ITask {
 public:
  ICaTaskBase() = default;
  ~ICaTaskBase() override;

  // Set by the creator before the task is queued.
  engine::IProgressHandler* progressSink = nullptr;  // not owned
  CaConvertParams settings;
  CaFileStore* store = nullptr;  // not owned; null in a task that has none
  std::wstring fileKey;          // the source's path: its key in the store and in the queue
  tw::HWND window = nullptr;     // receives the task's messages

  // Refreshes `record` (the caller's copy) with the probed information of its
  // source, through the WAV `tempWav` when the record needs one. The probe
  // result is stored once, the first time (infoRead). An unreadable file is
  // taken out of the store only by a task that lists files
  // (removesUnreadable); the compression task leaves its row to report.
  bool PrepareInput(CaFileInfo& record, const std::wstring& tempWav);

 protected:
  bool removesUnreadable = false;
  // Stops a reader or probe under way in PrepareInput; later calls do not
  // start one.
  void StopPreparing();

 private:
  std::mutex prepareMutex_;
  bool prepareStopped_ = false;           // guarded by prepareMutex_
  engine::ISAAnalysis* activeReader_ = nullptr;   // guarded by prepareMutex_
  engine::MCMediaProbe* activeProbe_ = nullptr;   // guarded by prepareMutex_
};

}  // namespace tw::modules::audiovideo
