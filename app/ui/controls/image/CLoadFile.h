#pragma once
// One load of a remote image control, run on the control's own worker: a
// "file:///" address from disk, an http or https address through the core
// HTTP client; up to `retries` attempts until one succeeds or the task is
// cancelled. A success posts UM_REMOTE_IMAGE_LOADED to the notify window
// (when it still exists) with the control's element handle as lParam.
#include <atomic>
#include <memory>
#include <string>

#include "app/core/tasks/ITask.h"
#include "app/ui/controls/image/CASyncBitmap.h"
#include "platform/win/WinTypes.h"

namespace tw::ui {

struct LoadFileSettings {
  int connectMs = 3000;
  int sendMs = 3000;
  int receiveMs = 3000;
  int retries = 3;
};

class CLoadFile : public core::ITask {
 public:
  CLoadFile(HWND notify, std::wstring source, std::shared_ptr<CASyncBitmap> holder, int controlHandle,
            LoadFileSettings settings);
  bool Run() override;
  bool Cancel() override;
  // One attempt; true when a picture reached the holder.
  bool Attempt();

 private:
  HWND notify_;
  std::wstring source_;
  std::atomic<int> cancel_{0};
  std::shared_ptr<CASyncBitmap> holder_;
  int control_;
  LoadFileSettings settings_;
};

}  // namespace tw::ui
