#pragma once
// The record that travels with UM_AUDIO_FILE_STARTED and UM_AUDIO_FILE_DONE:
// made by the task, owned and freed by the receiver.
#include <memory>
#include <string>

#include "platform/win/WinTypes.h"

namespace tw::modules::audiovideo {

struct CaTaskNotify {
  std::wstring file;        // started: the input converted; done: the task's key
  std::wstring outputPath;  // done: the reserved output, empty when none
  int cancelled = 0;
  int result = 0;           // 0 success, -1 the task's own failure, else the engine's code
  std::wstring message;     // the failure text
};

// Posts the record to the window; a record that cannot be delivered (the
// window is gone) is freed here.
void PostTaskNotify(tw::HWND window, tw::UINT message, std::unique_ptr<CaTaskNotify> notify);

// Takes over the record a message carried (null for a null wParam).
std::unique_ptr<CaTaskNotify> TakeTaskNotify(tw::WPARAM wParam);

}  // namespace tw::modules::audiovideo
