/*
 * Implements the crash catcher on process-wide state the handlers may touch: pipes, atomics and
 * one fixed record. The first SetObserver with an observer calls Install, which makes two pipes,
 * starts ReporterLoop, sets an alternate signal stack and registers OnSignal and OnTerminate. A
 * crash goes through HandleCrash, which writes to the wake pipe and polls the done pipe while the
 * reporter calls the observer and answers. The destructor closes the wake pipe's write end to end
 * the loop, then joins.
 */
#include "platform/maker/faultkeep/CDumpCatchMgr.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace {

// In milliseconds; bounds both the crashing thread's wait for the reporter and other crashing
// threads' wait for the report.
constexpr int kReportWaitMs = 60000;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Shared with the handlers: plain data and lock-free atomics only.
std::atomic<CDumpCatchObserverBase*> gObserver{nullptr};
std::atomic<bool> gCrashed{false};
std::atomic<bool> gReportDone{false};
std::atomic<bool> gHasRecord{false};
pthread_t gCrashingThread;
pthread_t gReporterThread;
CrashRecord gRecord{};
const char* gName = "";
int gWake[2] = {-1, -1};
int gDone[2] = {-1, -1};
alignas(16) char gAltStack[64 * 1024];

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    default: return "signal";
  }
}

void SleepMs(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000};
  while (::nanosleep(&t, &t) != 0) {
  }
}

// Async-signal-safe: records the crash, wakes the reporter and waits for it.
void HandleCrash(int sig, const siginfo_t* info, const char* name) {
  // The exchange lets exactly one thread report. That thread crashing again returns at once to its
  // default end; any other thread sleeps in 10 ms steps until the report is done or 60 s pass.
  if (gCrashed.exchange(true)) {
    // Another thread is reporting; the one that crashed first goes on to its end.
    if (pthread_equal(pthread_self(), gCrashingThread)) return;
    for (int waited = 0; !gReportDone.load() && waited < kReportWaitMs; waited += 10) SleepMs(10);
    return;
  }
  gCrashingThread = pthread_self();
  // With no observer there is nothing to report; a crash on the reporter thread cannot be reported
  // by that thread, which would wait on its own pipe.
  if (gObserver.load() == nullptr || pthread_equal(pthread_self(), gReporterThread)) {
    gReportDone = true;
    return;
  }
  // std::terminate gives no siginfo, so the observer then gets null pointers.
  if (info != nullptr) {
    gRecord = CrashRecord{static_cast<std::uint32_t>(sig), static_cast<std::uint32_t>(info->si_code), info->si_addr, 0};
    gHasRecord = true;
  }
  gName = name;
  // If the wake write fails there is no reporter to wait for; otherwise the wait ends when the
  // reporter writes to the done pipe, or after 60 s.
  if (::write(gWake[1], "c", 1) == 1) {
    pollfd fd{gDone[0], POLLIN, 0};
    ::poll(&fd, 1, kReportWaitMs);
  }
  gReportDone = true;
}

void OnSignal(int sig, siginfo_t* info, void*) {
  // Restoring the default action and raising again ends the process as the signal would have
  // without the handler.
  HandleCrash(sig, info, SignalName(sig));
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void OnTerminate() {
  HandleCrash(0, nullptr, "std::terminate");
  // abort raises SIGABRT; OnSignal then finds this thread already reporting and lets the signal
  // take its default course.
  std::abort();
}

}  // namespace

CDumpCatchMgr& CDumpCatchMgr::Instance() {
  static CDumpCatchMgr manager;
  return manager;
}

bool CDumpCatchMgr::Install() {
  // On failure installed stays false, so a later SetObserver with an observer calls Install again.
  if (::pipe2(gWake, O_CLOEXEC) != 0) return false;
  if (::pipe2(gDone, O_CLOEXEC) != 0) return false;
  // Started before the handlers are registered, so any crash they catch has a reporter to wake.
  reporter = std::thread([this] { ReporterLoop(); });
  stack_t alt{};
  alt.ss_sp = gAltStack;
  alt.ss_size = sizeof gAltStack;
  ::sigaltstack(&alt, nullptr);  // stack overflows on the registering thread still get reported
  struct sigaction action{};
  action.sa_sigaction = &OnSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : kFatalSignals) ::sigaction(sig, &action, nullptr);
  std::set_terminate(&OnTerminate);
  return true;
}

void CDumpCatchMgr::SetObserver(CDumpCatchObserverBase* observer) {
  gObserver = observer;
  // Setting null keeps the handlers; they then only mark the crash as done.
  if (observer != nullptr && !installed) installed = Install();
}

void CDumpCatchMgr::ReporterLoop() {
  gReporterThread = pthread_self();
  char c;
  // read returns 0 once the wake pipe's write end is closed, which ends the loop.
  while (::read(gWake[0], &c, 1) == 1) {
    if (CDumpCatchObserverBase* observer = gObserver.load()) {
      const CrashPointers pointers{&gRecord};
      observer->OnCrash(gHasRecord ? &pointers : nullptr, gName);
    }
    // Written even when no observer is set, so the crashing thread does not wait the full 60 s.
    if (::write(gDone[1], "d", 1) != 1) return;
  }
}

CDumpCatchMgr::~CDumpCatchMgr() {
  if (!installed) return;
  // Cleared before the pipes close, so a crash from here on is not passed to the observer.
  gObserver = nullptr;
  ::close(gWake[1]);  // ends the reporter's read
  reporter.join();
  for (int fd : {gWake[0], gDone[0], gDone[1]}) ::close(fd);
}

extern "C" __attribute__((visibility("default"))) IBLLDumpCatchMgrExportInterface* getBLLDumpCatchMgrExportInterface() {
  return &CDumpCatchMgr::Instance();
}
