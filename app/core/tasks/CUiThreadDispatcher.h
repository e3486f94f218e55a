#pragma once
// Hands calls from any thread to the UI thread through one window message,
// UM_UITHREAD_CALL (wParam = channel id, lParam = the call). Calls are grouped
// by id; the receiver of an id is a registered CUiThreadChannel, which owns
// the call until it has run. Calls made before the target window exists are
// held (asynchronous ones) or wait for it (synchronous ones from a worker),
// and go out when a window of the window base flushes them.
//
// The UI thread is named once, by BindUiThread on that thread at start-up.
// Until then the one step that depends on it (a synchronous call while there
// is no target window) fails with a debug line; posting and sending to a
// target window, and holding calls for later, work either way.
//
// One mutex guards the dispatcher's fields; a call always runs outside it. A
// channel must stay registered while calls for it may arrive, and be
// unregistered on the UI thread before it is destroyed.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "app/core/tasks/CUiThreadCall.h"
#include "app/core/tasks/CUiThreadChannel.h"
#include "platform/win/WinTypes.h"

namespace tw::core {

class CUiThreadDispatcher {
 public:
  // The process's dispatcher.
  static CUiThreadDispatcher& Instance();

  // Makes the calling thread the UI thread. Once bound it stays: binding
  // again from the same thread is harmless, from another one a debug line
  // and false.
  bool BindUiThread();
  // 0 until bound.
  tw::DWORD UiThreadId();

  void SetTargetWindow(tw::HWND window);
  tw::HWND GetTargetWindow();

  void RegisterChannel(int id, CUiThreadChannel* channel);
  void UnregisterChannel(int id);
  CUiThreadChannel* GetChannel(int id);

  // Hands the call over; false when it was destroyed unrun (no channel for
  // its id, or its window went away before it could be handed over).
  bool Dispatch(int id, std::unique_ptr<CUiThreadCall> call, bool sync);
  // Sends the calls held while there was no target window; the window base
  // calls it when a window initialises.
  void FlushPending();
  // The window base's handling of UM_UITHREAD_CALL: runs the call when the
  // window is the target and the channel of wParam holds it. Answers 0.
  tw::LRESULT OnUiThreadCall(tw::HWND window, tw::WPARAM id, tw::LPARAM call);

 private:
  CUiThreadDispatcher() = default;
  bool DispatchToWindow(tw::HWND window, int id, std::unique_ptr<CUiThreadCall> call, bool sync);

  std::mutex mutex;
  std::condition_variable targetSet;  // signalled when a target window is set
  // Guarded by mutex:
  tw::DWORD uiThreadId = 0;
  tw::HWND targetWindow = nullptr;
  std::map<int, std::map<int, std::unique_ptr<CUiThreadCall>>> pending;
  std::map<int, CUiThreadChannel*> channels;
};

}  // namespace tw::core
