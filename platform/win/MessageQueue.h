#pragma once
// The message queue of one UI thread and the two GLib sources through which
// its thread's context delivers it: one for sends and posted messages, one of
// lower priority for timers. Everything but the dispatch is thread-safe; the
// dispatch runs on the owner thread only. See Messages.h for the rules.
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <glib.h>

#include "platform/win/WinTypes.h"

namespace tw {

class ThreadWaiter;
class WindowRecord;

// A send waiting for the target thread; answered exactly once.
struct PendingSend {
  std::shared_ptr<WindowRecord> window;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::shared_ptr<ThreadWaiter> sender;
  LRESULT result = 0;  // guarded by the sender's waiter
  bool done = false;   // guarded by the sender's waiter
};

class MessageQueue {
 public:
  // The calling thread's queue, made on first use.
  static std::shared_ptr<MessageQueue> ForCurrentThread();
  // The calling thread's queue, or null when it has none.
  static std::shared_ptr<MessageQueue> CurrentIfAny();
  // Whether the thread has a live queue.
  static bool ThreadHasQueue(DWORD threadId);

  MessageQueue(DWORD threadId, GMainContext* context);
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  DWORD ThreadId() const { return threadId_; }
  GMainContext* Context() const { return context_; }

  // False when the window is dead or the queue has shut down.
  // Posted messages waiting in one queue at most; a post beyond fails.
  static constexpr std::size_t kMaxPosted = 10000;
  bool Post(const std::shared_ptr<WindowRecord>& window, UINT msg, WPARAM wParam, LPARAM lParam);
  bool PostQuit(int exitCode);
  bool EnqueueSend(const std::shared_ptr<PendingSend>& send);
  bool SetTimer(const std::shared_ptr<WindowRecord>& window, std::uintptr_t id, UINT elapseMs);
  bool KillTimer(HWND hwnd, std::uintptr_t id);

  // Owner thread: serves every send waiting now.
  void ServeSends();
  bool HasSends();

  // Owner thread: drops the window's timers and posted messages, and answers
  // its waiting sends with 0.
  void ForgetWindow(HWND hwnd);

  // Owner thread: loop bookkeeping. A loop runs while QuitRequested is false;
  // the outermost loop to leave takes the quit away and returns its code.
  bool QuitRequested();
  void EnterLoop();
  // Returns the exit code when the quit was consumed by the outermost loop.
  int LeaveLoop();
  // Runs one iteration of the context, blocking when nothing is ready.
  void Iterate(bool mayBlock);

  // Called when the owner thread ends: its windows die and every waiting
  // sender gets 0.
  void Shutdown();

  static void CompleteSend(const std::shared_ptr<PendingSend>& send, LRESULT result);

 private:
  struct Posted {
    std::shared_ptr<WindowRecord> window;  // null for the quit marker
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
  };
  struct Timer {
    std::shared_ptr<WindowRecord> window;
    std::chrono::milliseconds period{0};
    std::chrono::steady_clock::time_point due;
  };
  struct Source;

  static gboolean PrepareMessages(GSource* source, gint* timeout);
  static gboolean CheckMessages(GSource* source);
  static gboolean DispatchMessages(GSource* source, GSourceFunc, gpointer);
  static gboolean PrepareTimers(GSource* source, gint* timeout);
  static gboolean CheckTimers(GSource* source);
  static gboolean DispatchTimers(GSource* source, GSourceFunc, gpointer);

  bool HasMessageWork();
  void DispatchOneMessage();
  // Milliseconds until the next timer falls due (0 when one is due, -1 none).
  int TimerTimeout();
  void DispatchOneTimer();
  void Wake();

  const DWORD threadId_;
  GMainContext* context_;       // referenced
  bool pushedContext_ = false;  // owner thread only
  GSource* messageSource_ = nullptr;
  GSource* timerSource_ = nullptr;
  const std::shared_ptr<ThreadWaiter> ownerWaiter_;

  std::mutex mutex_;
  // Guarded by mutex_:
  bool closed_ = false;
  std::deque<std::shared_ptr<PendingSend>> sends_;
  std::deque<Posted> posted_;
  std::map<std::pair<HWND, std::uintptr_t>, Timer> timers_;
  bool quitPosted_ = false;
  int quitPostedCode_ = 0;

  // Owner thread only:
  bool quitRequested_ = false;
  int quitCode_ = 0;
  int loopDepth_ = 0;
};

}  // namespace tw
