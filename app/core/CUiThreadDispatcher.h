#pragma once
// Hands calls from any thread to the UI thread through one window message,
// UM_UITHREAD_CALL (wParam = channel id, lParam = the call). Calls are grouped
// by id; the receiver of an id is a registered CUiThreadChannel, which owns
// the call until it has run. Calls made before the target window exists are
// held (asynchronous ones) or wait for it (synchronous ones from a worker),
// and go out when a window of the window base flushes them.
//
// One mutex guards the dispatcher's fields; a call always runs outside it. A
// channel must stay registered while calls for it may arrive, and be
// unregistered on the UI thread before it is destroyed.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "app/core/CUiThreadCall.h"
#include "app/core/CUiThreadChannel.h"
#include "platform/win/WinTypes.h"

class CUiThreadDispatcher {
 public:
  // The process's dispatcher; the thread that first asks is the UI thread.
  static CUiThreadDispatcher& Instance();

  tw::DWORD UiThreadId() const { return uiThreadId; }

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
  CUiThreadDispatcher();
  bool DispatchToWindow(tw::HWND window, int id, std::unique_ptr<CUiThreadCall> call, bool sync);

  std::mutex mutex;
  std::condition_variable targetSet;  // signalled when a target window is set
  // Guarded by mutex (uiThreadId is set once, before anyone else can see it):
  const tw::DWORD uiThreadId;
  tw::HWND targetWindow = nullptr;
  std::map<int, std::map<int, std::unique_ptr<CUiThreadCall>>> pending;
  std::map<int, CUiThreadChannel*> channels;
};
