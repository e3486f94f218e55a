/*
 * Implements the public calls of the message layer on top of the window table and each thread's
 * MessageQueue. Each call looks the handle up in the table, then either calls the procedure
 * directly on the owner thread or hands the work to the owner's queue. A cross-thread SendMessage
 * builds a PendingSend, queues it and blocks on the calling thread's waiter until the owner
 * answers. Both loops bracket their iterations with EnterLoop and LeaveLoop, so a quit unwinds
 * nested loops from the inside out.
 */
#include "platform/win/Messages.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/win/MessageQueue.h"
#include "platform/win/ThreadWaiter.h"
#include "platform/win/WindowState.h"
#include "platform/win/WindowTable.h"

namespace tw {

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

HWND CreateMessageWindow(const std::wstring& className, const std::wstring& title, WindowProc proc) {
  std::shared_ptr<MessageQueue> queue = MessageQueue::ForCurrentThread();
  // The record is in the table before WM_CREATE is called, so the procedure can already look up
  // its own handle.
  auto record = WindowTable::Instance().Add(queue->ThreadId(), queue, className, title, std::move(proc));
  record->Call(WM_CREATE, 0, 0);
  return record->Handle();
}

bool DestroyWindow(HWND hwnd) {
  std::shared_ptr<WindowRecord> record = WindowTable::Instance().Find(hwnd);
  // A dead handle, or a window of another thread, returns false without WM_DESTROY being sent.
  if (!record || record->ThreadId() != GetCurrentThreadId()) return false;
  record->Call(WM_DESTROY, 0, 0);
  // The procedure may have destroyed the window itself.
  if (!WindowTable::Instance().Remove(hwnd)) return true;
  // This runs only when this call removed the record: it drops the window's timers and posted
  // messages and answers its waiting sends with 0. A queue that no longer exists has nothing left
  // to forget.
  if (std::shared_ptr<MessageQueue> queue = record->Queue()) queue->ForgetWindow(hwnd);
  return true;
}

bool IsWindow(HWND hwnd) { return hwnd && WindowTable::Instance().Find(hwnd) != nullptr; }

HWND FindWindow(const wchar_t* className, const wchar_t* title) {
  return WindowTable::Instance().FindByName(className, title);
}

std::wstring GetWindowClassName(HWND hwnd) {
  std::wstring name;
  // The name is copied under the table's mutex, which guards className; a dead handle gives an
  // empty string.
  if (auto record = WindowTable::Instance().Find(hwnd)) WindowTable::Instance().Locked([&] { name = record->className; });
  return name;
}

std::wstring GetWindowText(HWND hwnd) {
  std::wstring title;
  if (auto record = WindowTable::Instance().Find(hwnd)) WindowTable::Instance().Locked([&] { title = record->title; });
  return title;
}

bool SetWindowText(HWND hwnd, const std::wstring& title) {
  auto record = WindowTable::Instance().Find(hwnd);
  if (!record) return false;
  WindowTable::Instance().Locked([&] { record->title = title; });
  return true;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  auto record = WindowTable::Instance().Find(hwnd);
  if (!record) return 0;
  if (processId) *processId = static_cast<DWORD>(::getpid());
  return record->ThreadId();
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Its record lives on the sender's stack: only a send may carry it.
  if (msg == WM_COPYDATA) return false;
  auto record = WindowTable::Instance().Find(hwnd);
  if (!record) return false;
  std::shared_ptr<MessageQueue> queue = record->Queue();
  // False when the owner's queue no longer exists or Post refuses it (dead window, shut-down
  // queue, or kMaxPosted messages already waiting).
  return queue && queue->Post(record, msg, wParam, lParam);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto record = WindowTable::Instance().Find(hwnd);
  if (!record) return 0;
  // On the owner thread nothing is queued and nothing waits; the result is the procedure's own.
  if (record->ThreadId() == GetCurrentThreadId()) return record->Call(msg, wParam, lParam);
  std::shared_ptr<MessageQueue> queue = record->Queue();
  if (!queue) return 0;
  auto send = std::make_shared<PendingSend>();
  send->window = record;
  send->msg = msg;
  send->wParam = wParam;
  send->lParam = lParam;
  send->sender = ThreadWaiter::ForCurrentThread();
  // EnqueueSend fails once the queue has shut down, and then 0 comes back without any wait.
  if (!queue->EnqueueSend(send)) return 0;
  // done and result are read under the sender's waiter mutex that guards them. While blocked, this
  // thread serves sends aimed at its own queue, so two threads sending to each other both make
  // progress.
  send->sender->WaitServingSends([&] { return send->done; });
  return send->result;
}

void PostQuitMessage(int exitCode) { MessageQueue::ForCurrentThread()->PostQuit(exitCode); }

bool SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
  auto record = WindowTable::Instance().Find(hwnd);
  if (!record) return false;
  std::shared_ptr<MessageQueue> queue = record->Queue();
  return queue && queue->SetTimer(record, id, elapseMs);
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
  auto record = WindowTable::Instance().Find(hwnd);
  if (!record) return false;
  std::shared_ptr<MessageQueue> queue = record->Queue();
  return queue && queue->KillTimer(hwnd, id);
}

int RunMessageLoop() {
  std::shared_ptr<MessageQueue> queue = MessageQueue::ForCurrentThread();
  // LeaveLoop of the outermost loop takes the quit away and returns its exit code.
  queue->EnterLoop();
  while (!queue->QuitRequested()) queue->Iterate(true);
  return queue->LeaveLoop();
}

bool PumpPendingMessages() {
  std::shared_ptr<MessageQueue> queue = MessageQueue::ForCurrentThread();
  queue->EnterLoop();
  while (!queue->QuitRequested() && g_main_context_pending(queue->Context())) queue->Iterate(false);
  // Sampled before LeaveLoop, which clears the quit when this pump is the outermost loop.
  const bool quit = queue->QuitRequested();
  queue->LeaveLoop();
  return !quit;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off, so a command with flags in those bits
      // still matches.
      if ((wParam & 0xFFF0) == SC_RESTORE) ShowWindow(hwnd, SW_RESTORE);
      if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
      return 0;
    default:
      return 0;
  }
}

}  // namespace tw
