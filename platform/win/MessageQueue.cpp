/*
 * Emulates a Windows thread message queue on a GLib main context. Each thread gets one queue, made
 * on first use by ForCurrentThread and kept in a thread_local holder that shuts it down when the
 * thread ends. Any thread may post, send, quit or set timers: these append under mutex_ and wake
 * the context. Two custom GSources on that context then deliver on the owning thread, one for
 * sends, posts and quit, the other for due timers at idle priority. Sends are answered once
 * through the sender's ThreadWaiter, with 0 when their window or queue goes away first.
 */
#include "platform/win/MessageQueue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/win/ThreadWaiter.h"
#include "platform/win/WindowRecord.h"
#include "platform/win/WindowTable.h"

namespace tw {
namespace {

// Windows' smallest timer period; shorter ones are raised to it.
constexpr UINT kMinTimerMs = 10;

std::mutex registryMutex;
// Ids of threads whose queue is live: added in ForCurrentThread, removed at the end of Shutdown,
// and read by ThreadHasQueue from any thread.
std::set<DWORD> queueThreads;  // guarded by registryMutex

// The kernel thread id; on the main thread it equals the process id, which ForCurrentThread uses
// to recognize that thread.
DWORD CurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

// Ends the thread's queue with the thread.
struct QueueHolder {
  std::shared_ptr<MessageQueue> queue;
  // Runs at thread exit, so a thread's queue stops accepting work even while other threads still
  // hold it.
  ~QueueHolder() {
    if (queue) queue->Shutdown();
  }
};
thread_local QueueHolder holder;

}  // namespace

// GSource must stay the first member: g_source_new allocates sizeof(Source) and the callbacks cast
// the GSource pointer back to Source.
struct MessageQueue::Source {
  GSource base;
  MessageQueue* queue;
};

// The context is the thread-default one if the thread pushed one, GLib's default on the main
// thread, else a fresh context that becomes the thread default until Shutdown pops it.
std::shared_ptr<MessageQueue> MessageQueue::ForCurrentThread() {
  if (holder.queue) return holder.queue;
  const DWORD tid = CurrentThreadId();
  GMainContext* context = g_main_context_get_thread_default();
  bool push = false;
  if (context) {
    g_main_context_ref(context);
  } else if (tid == static_cast<DWORD>(::getpid())) {
    // The main thread shares GLib's (and so GTK's) default context.
    context = g_main_context_ref(g_main_context_default());
  } else {
    context = g_main_context_new();
    push = true;
  }
  auto queue = std::make_shared<MessageQueue>(tid, context);
  // The constructor took its own reference, so this drops the one taken above and the queue alone
  // keeps the context.
  g_main_context_unref(context);
  if (push) {
    g_main_context_push_thread_default(context);
    queue->pushedContext_ = true;
  }
  holder.queue = queue;
  std::lock_guard lock(registryMutex);
  queueThreads.insert(tid);
  return queue;
}

std::shared_ptr<MessageQueue> MessageQueue::CurrentIfAny() { return holder.queue; }

bool MessageQueue::ThreadHasQueue(DWORD threadId) {
  std::lock_guard lock(registryMutex);
  return queueThreads.count(threadId) != 0;
}

// Must run on the owning thread: ownerWaiter_ is that thread's waiter, which EnqueueSend wakes.
MessageQueue::MessageQueue(DWORD threadId, GMainContext* context)
    : threadId_(threadId), context_(g_main_context_ref(context)), ownerWaiter_(ThreadWaiter::ForCurrentThread()) {
  static GSourceFuncs messageFuncs = {PrepareMessages, CheckMessages, DispatchMessages, nullptr, nullptr, nullptr};
  static GSourceFuncs timerFuncs = {PrepareTimers, CheckTimers, DispatchTimers, nullptr, nullptr, nullptr};
  messageSource_ = g_source_new(&messageFuncs, sizeof(Source));
  timerSource_ = g_source_new(&timerFuncs, sizeof(Source));
  if (!messageSource_ || !timerSource_) throw std::runtime_error("message queue: g_source_new failed");
  // How the static callbacks find this queue.
  reinterpret_cast<Source*>(messageSource_)->queue = this;
  reinterpret_cast<Source*>(timerSource_)->queue = this;
  g_source_set_name(messageSource_, "tw messages");
  g_source_set_name(timerSource_, "tw timers");
  // Posted messages at GLib's default priority; timers below them (and below
  // GTK's redraw), as WM_TIMER comes last on Windows.
  g_source_set_priority(messageSource_, G_PRIORITY_DEFAULT);
  g_source_set_priority(timerSource_, G_PRIORITY_DEFAULT_IDLE);
  // A handler may run a nested loop that must go on delivering.
  g_source_set_can_recurse(messageSource_, TRUE);
  g_source_set_can_recurse(timerSource_, TRUE);
  g_source_attach(messageSource_, context_);
  g_source_attach(timerSource_, context_);
}

MessageQueue::~MessageQueue() {
  if (messageSource_) {
    g_source_destroy(messageSource_);
    g_source_unref(messageSource_);
  }
  if (timerSource_) {
    g_source_destroy(timerSource_);
    g_source_unref(timerSource_);
  }
  g_main_context_unref(context_);
}

void MessageQueue::Wake() { g_main_context_wakeup(context_); }

bool MessageQueue::Post(const std::shared_ptr<WindowRecord>& window, UINT msg, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard lock(mutex_);
    // Destroying a window marks it dead before it takes this mutex to purge
    // the queue, so nothing is appended for a window after its purge.
    if (closed_ || !window->Alive()) return false;
    // A thread that stopped handling its messages must not grow without end.
    if (posted_.size() >= kMaxPosted) return false;
    posted_.push_back(Posted{window, msg, wParam, lParam});
  }
  // Woken after the lock is released, so the loop never blocks on mutex_ while being woken.
  Wake();
  return true;
}

// A flag, not a message: repeated quits before delivery keep only the last code, and it is
// delivered after everything already posted.
bool MessageQueue::PostQuit(int exitCode) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    quitPosted_ = true;
    quitPostedCode_ = exitCode;
  }
  Wake();
  return true;
}

bool MessageQueue::EnqueueSend(const std::shared_ptr<PendingSend>& send) {
  {
    std::lock_guard lock(mutex_);
    if (closed_ || !send->window->Alive()) return false;
    sends_.push_back(send);
  }
  Wake();
  // Also wakes the owner's waiter, so an owner blocked there rather than in the GLib loop can
  // notice and serve the send.
  ownerWaiter_->Wake(nullptr);
  return true;
}

bool MessageQueue::SetTimer(const std::shared_ptr<WindowRecord>& window, std::uintptr_t id, UINT elapseMs) {
  {
    std::lock_guard lock(mutex_);
    if (closed_ || !window->Alive()) return false;
    // Keyed by handle and id: setting the same timer again replaces its period and restarts it;
    // for example 0 ms becomes 10 ms, due 10 ms from now.
    Timer& timer = timers_[{window->Handle(), id}];
    timer.window = window;
    timer.period = std::chrono::milliseconds(std::max(elapseMs, kMinTimerMs));
    timer.due = std::chrono::steady_clock::now() + timer.period;
  }
  Wake();
  return true;
}

bool MessageQueue::KillTimer(HWND hwnd, std::uintptr_t id) {
  std::lock_guard lock(mutex_);
  // No wake: a stale poll timeout only makes the loop wake early and find nothing due.
  return timers_.erase({hwnd, id}) != 0;
}

void MessageQueue::CompleteSend(const std::shared_ptr<PendingSend>& send, LRESULT result) {
  send->sender->Wake([&] {
    // The first answer wins, so a send already answered with 0 by ForgetWindow or Shutdown keeps
    // that result.
    if (send->done) return;
    send->result = result;
    send->done = true;
  });
}

bool MessageQueue::HasSends() {
  std::lock_guard lock(mutex_);
  return !sends_.empty();
}

// Takes one send at a time and calls its handler outside mutex_, since the handler may post or
// send to this queue; sends added meanwhile are served by the same loop.
void MessageQueue::ServeSends() {
  for (;;) {
    std::shared_ptr<PendingSend> send;
    {
      std::lock_guard lock(mutex_);
      if (sends_.empty()) return;
      send = std::move(sends_.front());
      sends_.pop_front();
    }
    const LRESULT result = send->window->Alive() ? send->window->Call(send->msg, send->wParam, send->lParam) : 0;
    CompleteSend(send, result);
  }
}

void MessageQueue::ForgetWindow(HWND hwnd) {
  std::vector<std::shared_ptr<PendingSend>> unanswered;
  {
    std::lock_guard lock(mutex_);
    for (auto it = sends_.begin(); it != sends_.end();) {
      if ((*it)->window->Handle() == hwnd) {
        unanswered.push_back(std::move(*it));
        it = sends_.erase(it);
      } else {
        ++it;
      }
    }
    // Posts may carry no window (a posted WM_QUIT), hence the null check.
    std::erase_if(posted_, [&](const Posted& p) { return p.window && p.window->Handle() == hwnd; });
    std::erase_if(timers_, [&](const auto& entry) { return entry.first.first == hwnd; });
  }
  // Answered outside mutex_, so senders are woken without it held.
  for (const auto& send : unanswered) CompleteSend(send, 0);
}

bool MessageQueue::HasMessageWork() {
  std::lock_guard lock(mutex_);
  return !sends_.empty() || !posted_.empty() || quitPosted_;
}

// One item per dispatch, sends before posts before the quit flag; the source stays ready while
// work remains, so GLib calls again, letting other sources run between items.
void MessageQueue::DispatchOneMessage() {
  std::shared_ptr<PendingSend> send;
  Posted posted;
  bool havePosted = false;
  bool quit = false;
  int quitCode = 0;
  {
    std::lock_guard lock(mutex_);
    if (!sends_.empty()) {
      send = std::move(sends_.front());
      sends_.pop_front();
    } else if (!posted_.empty()) {
      posted = std::move(posted_.front());
      posted_.pop_front();
      havePosted = true;
    } else if (quitPosted_) {
      // The quit comes after everything posted before it.
      quitPosted_ = false;
      quit = true;
      quitCode = quitPostedCode_;
    }
  }
  if (send) {
    const LRESULT result = send->window->Alive() ? send->window->Call(send->msg, send->wParam, send->lParam) : 0;
    CompleteSend(send, result);
  } else if (havePosted) {
    if (posted.msg == WM_QUIT) {
      // A WM_QUIT posted as a message also ends the loop, with its code in wParam.
      quitRequested_ = true;
      quitCode_ = static_cast<int>(posted.wParam);
    } else if (posted.window->Alive()) {
      posted.window->Call(posted.msg, posted.wParam, posted.lParam);
    }
  } else if (quit) {
    quitRequested_ = true;
    quitCode_ = quitCode;
  }
}

// -1 with no timers, 0 when one is due, else the wait rounded up: a timer due in 2.3 ms gives 3,
// so the poll does not wake just before it and spin.
int MessageQueue::TimerTimeout() {
  std::lock_guard lock(mutex_);
  if (timers_.empty()) return -1;
  auto next = std::chrono::steady_clock::time_point::max();
  for (const auto& [key, timer] : timers_) next = std::min(next, timer.due);
  const auto now = std::chrono::steady_clock::now();
  if (next <= now) return 0;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
  return static_cast<int>(std::min<std::int64_t>(wait, G_MAXINT));
}

void MessageQueue::DispatchOneTimer() {
  std::shared_ptr<WindowRecord> window;
  std::uintptr_t id = 0;
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // Points into timers_, so it is used only while mutex_ is held; the window is copied out for
    // the call.
    Timer* first = nullptr;
    for (auto& [key, timer] : timers_) {
      if (timer.due <= now && (!first || timer.due < first->due)) {
        first = &timer;
        id = key.second;
      }
    }
    if (!first) return;
    // Counting the next period from now, not from the missed due time, is
    // what coalesces the ticks a busy thread missed into one.
    first->due = now + first->period;
    window = first->window;
  }
  if (window->Alive()) window->Call(WM_TIMER, id, 0);
}

gboolean MessageQueue::PrepareMessages(GSource* source, gint* timeout) {
  *timeout = -1;
  return reinterpret_cast<Source*>(source)->queue->HasMessageWork();
}

gboolean MessageQueue::CheckMessages(GSource* source) {
  return reinterpret_cast<Source*>(source)->queue->HasMessageWork();
}

gboolean MessageQueue::DispatchMessages(GSource* source, GSourceFunc, gpointer) {
  reinterpret_cast<Source*>(source)->queue->DispatchOneMessage();
  return G_SOURCE_CONTINUE;
}

gboolean MessageQueue::PrepareTimers(GSource* source, gint* timeout) {
  const int wait = reinterpret_cast<Source*>(source)->queue->TimerTimeout();
  *timeout = wait;
  return wait == 0;
}

gboolean MessageQueue::CheckTimers(GSource* source) {
  return reinterpret_cast<Source*>(source)->queue->TimerTimeout() == 0;
}

gboolean MessageQueue::DispatchTimers(GSource* source, GSourceFunc, gpointer) {
  reinterpret_cast<Source*>(source)->queue->DispatchOneTimer();
  return G_SOURCE_CONTINUE;
}

bool MessageQueue::QuitRequested() { return quitRequested_; }

void MessageQueue::EnterLoop() { ++loopDepth_; }

// In nested loops the quit stays requested until the outermost loop leaves: at depth 2 the inner
// loop leaves to 1 with the flag still set, so the outer one also ends and clears it at 0.
int MessageQueue::LeaveLoop() {
  --loopDepth_;
  const int code = quitCode_;
  if (loopDepth_ == 0) quitRequested_ = false;
  return code;
}

void MessageQueue::Iterate(bool mayBlock) { g_main_context_iteration(context_, mayBlock ? TRUE : FALSE); }

void MessageQueue::Shutdown() {
  // Windows first, so that no new post or send is accepted for them.
  WindowTable::Instance().RemoveThread(threadId_);
  std::deque<std::shared_ptr<PendingSend>> unanswered;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    unanswered.swap(sends_);
    posted_.clear();
    timers_.clear();
  }
  // Every send still waiting gets 0, so no sender stays blocked on a thread that ended.
  for (const auto& send : unanswered) CompleteSend(send, 0);
  // After this neither source is dispatched again, though the queue object lives while others hold
  // it and further calls fail on closed_.
  g_source_destroy(messageSource_);
  g_source_destroy(timerSource_);
  if (pushedContext_) {
    g_main_context_pop_thread_default(context_);
    pushedContext_ = false;
  }
  std::lock_guard lock(registryMutex);
  queueThreads.erase(threadId_);
}

}  // namespace tw
