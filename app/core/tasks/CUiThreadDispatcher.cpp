/*
 * Routes calls to the UI thread through UM_UITHREAD_CALL, with the call's address as lParam.
 * Dispatch picks a path: straight to a set target window, held in pending when the call is
 * asynchronous and there is no window, run at once on the bound UI thread, or waited for on other
 * threads until SetTargetWindow signals targetSet. DispatchToWindow parks each call in its channel
 * before the message goes out, and OnUiThreadCall takes it back out, runs it and completes it.
 */
#include "app/core/tasks/CUiThreadDispatcher.h"

#include "app/core/ui/WindowMessages.h"
#include "platform/base/DebugOutput.h"
#include "platform/win/Messages.h"

namespace tw::core {

CUiThreadDispatcher& CUiThreadDispatcher::Instance() {
  // A function-local static, built on first use with thread-safe initialisation.
  static CUiThreadDispatcher dispatcher;
  return dispatcher;
}

bool CUiThreadDispatcher::BindUiThread() {
  const tw::DWORD self = tw::GetCurrentThreadId();
  std::lock_guard lock(mutex);
  // The first thread to bind wins; later binds only compare against it.
  if (uiThreadId == 0) uiThreadId = self;
  if (uiThreadId == self) return true;
  tw::OutputDebugText("CUiThreadDispatcher: the UI thread is bound already; another thread's bind is refused\n");
  return false;
}

tw::DWORD CUiThreadDispatcher::UiThreadId() {
  std::lock_guard lock(mutex);
  return uiThreadId;
}

void CUiThreadDispatcher::SetTargetWindow(tw::HWND window) {
  {
    std::lock_guard lock(mutex);
    targetWindow = window;
  }
  // Wakes synchronous Dispatch calls waiting for a window. They recheck the predicate, so a null
  // window leaves them waiting.
  targetSet.notify_all();
}

tw::HWND CUiThreadDispatcher::GetTargetWindow() {
  std::lock_guard lock(mutex);
  return targetWindow;
}

void CUiThreadDispatcher::RegisterChannel(int id, CUiThreadChannel* channel) {
  std::lock_guard lock(mutex);
  channels[id] = channel;
}

void CUiThreadDispatcher::UnregisterChannel(int id) {
  std::lock_guard lock(mutex);
  channels.erase(id);
}

CUiThreadChannel* CUiThreadDispatcher::GetChannel(int id) {
  std::lock_guard lock(mutex);
  auto it = channels.find(id);
  return it == channels.end() ? nullptr : it->second;
}

bool CUiThreadDispatcher::DispatchToWindow(tw::HWND window, int id, std::unique_ptr<CUiThreadCall> call, bool sync) {
  CUiThreadChannel* channel = GetChannel(id);
  // Without a receiver nobody would ever free the call.
  if (!channel) return false;
  call->SetSync(sync);
  const int sequence = call->Sequence();
  // The call is held before the message goes out, so the channel has it however soon the message
  // is handled.
  CUiThreadCall* address = channel->Hold(std::move(call));
  const auto lParam = reinterpret_cast<tw::LPARAM>(address);
  const auto wParam = static_cast<tw::WPARAM>(id);
  if (sync) {
    tw::SendMessage(window, UM_UITHREAD_CALL, wParam, lParam);
  } else if (tw::PostMessage(window, UM_UITHREAD_CALL, wParam, lParam)) {
    return true;
  }
  // A send has been handled by now, or its window died first; a failed post
  // never arrives. Either way a call still waiting will never run.
  const bool ran = !channel->IsWaiting(sequence);
  if (!ran) channel->Complete(sequence);
  return ran;
}

bool CUiThreadDispatcher::Dispatch(int id, std::unique_ptr<CUiThreadCall> call, bool sync) {
  if (!call) return false;
  std::unique_lock lock(mutex);
  if (targetWindow) {
    tw::HWND window = targetWindow;
    lock.unlock();
    return DispatchToWindow(window, id, std::move(call), sync);
  }
  if (!sync) {
    call->SetSync(false);
    // Held per id and sequence until FlushPending; no channel is needed yet.
    pending[id][call->Sequence()] = std::move(call);
    return true;
  }
  if (uiThreadId == 0) {
    // Whether to run it here or wait for a window depends on which thread
    // this is; nobody said.
    lock.unlock();
    tw::OutputDebugText("CUiThreadDispatcher: synchronous call before BindUiThread; dropped unrun\n");
    return false;
  }
  if (tw::GetCurrentThreadId() == uiThreadId) {
    // Waiting here would wait for ourselves: run it now, when someone
    // receives the id.
    auto it = channels.find(id);
    CUiThreadChannel* channel = it == channels.end() ? nullptr : it->second;
    lock.unlock();
    if (!channel) return false;
    call->Invoke();
    channel->Complete(call->Sequence());
    return true;
  }
  // Releases the mutex while waiting and takes it again once a target window is set.
  targetSet.wait(lock, [&] { return targetWindow != nullptr; });
  tw::HWND window = targetWindow;
  lock.unlock();
  return DispatchToWindow(window, id, std::move(call), true);
}

void CUiThreadDispatcher::FlushPending() {
  std::map<int, std::map<int, std::unique_ptr<CUiThreadCall>>> queued;
  tw::HWND window = nullptr;
  {
    std::lock_guard lock(mutex);
    if (!targetWindow) return;
    window = targetWindow;
    // The swap empties pending under the lock; the sends happen after the lock is released.
    queued.swap(pending);
  }
  for (auto& [id, calls] : queued) {
    if (!GetChannel(id)) continue;  // freed with `queued`
    for (auto& [sequence, call] : calls) {
      // Held calls were marked asynchronous in Dispatch, so they go out as posts.
      const bool sync = call->Sync();
      DispatchToWindow(window, id, std::move(call), sync);
    }
  }
}

tw::LRESULT CUiThreadDispatcher::OnUiThreadCall(tw::HWND window, tw::WPARAM id, tw::LPARAM call) {
  // A message reaching any window other than the current target is ignored, and the call stays in
  // its channel.
  if (!window || window != GetTargetWindow()) return 0;
  CUiThreadChannel* channel = GetChannel(static_cast<int>(id));
  if (!channel) return 0;
  // lParam is matched against the held addresses before use, so a stale or unknown value stops
  // here.
  CUiThreadCall* taken = channel->Take(reinterpret_cast<const void*>(call));
  if (!taken) return 0;
  taken->Invoke();
  // Complete destroys the call, which also releases its owner.
  channel->Complete(taken->Sequence());
  return 0;
}

}  // namespace tw::core
