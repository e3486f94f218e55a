/*
 * Starts programs with posix_spawn and waits for them. SpawnSetup initializes file actions and
 * attributes in its constructor, Prepare fills them from SpawnOptions, and the destructor releases
 * them. SpawnProcess builds the null-terminated argv and spawns. WaitProcess and WaitProcessFor
 * reap the child with waitpid and turn its wait status into a shell-style exit code through
 * ExitCodeOf.
 */
#include "platform/process/ProcessSpawn.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tw {
namespace {

// Owns the spawn attribute objects so every exit path releases them.
class SpawnSetup {
 public:
  // Init failures are only recorded here; Prepare reports them as ENOMEM before either object is
  // used.
  SpawnSetup() {
    actionsOk_ = ::posix_spawn_file_actions_init(&actions_) == 0;
    attrOk_ = ::posix_spawnattr_init(&attr_) == 0;
  }
  ~SpawnSetup() {
    if (actionsOk_) ::posix_spawn_file_actions_destroy(&actions_);
    if (attrOk_) ::posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Returns 0 or the first failing errno; once rc is nonzero, later steps are skipped.
  int Prepare(const SpawnOptions& o) {
    if (!actionsOk_ || !attrOk_) return ENOMEM;
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    // POSIX_SPAWN_SETSID gives the child its own session with no controlling terminal.
    if (o.newSession) flags |= POSIX_SPAWN_SETSID;
    int rc = ::posix_spawnattr_setsigdefault(&attr_, &all);
    if (rc == 0) rc = ::posix_spawnattr_setsigmask(&attr_, &none);
    if (rc == 0) rc = ::posix_spawnattr_setflags(&attr_, flags);
    if (rc == 0) rc = AddStream(o.in, 0);
    if (rc == 0) rc = AddStream(o.out, 1);
    if (rc == 0) rc = AddStream(o.err, 2);
    return rc;
  }
  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const posix_spawnattr_t* Attr() const { return &attr_; }

 private:
  // Any non-negative source is duplicated onto target; e.g. out = 5 makes the child's fd 1 a copy
  // of the parent's fd 5. Negative values other than the two markers get EINVAL.
  int AddStream(int source, int target) {
    if (source == kInheritStream) return 0;
    if (source == kNullStream) {
      return ::posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    if (source < 0) return EINVAL;
    return ::posix_spawn_file_actions_adddup2(&actions_, source, target);
  }

  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attr_{};
  bool actionsOk_ = false;
  bool attrOk_ = false;
};

}  // namespace

int SpawnProcess(const SpawnOptions& options, pid_t& pid) {
  SpawnSetup setup;
  if (int rc = setup.Prepare(options); rc != 0) return rc;
  // A copy, so each element's data() is a writable char* as posix_spawn's argv needs.
  std::vector<std::string> args = options.argv.empty() ? std::vector<std::string>{options.program} : options.argv;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return ::posix_spawn(&pid, options.program.c_str(), setup.Actions(), setup.Attr(), argv.data(), environ);
}

// Builds argv as the program followed by args; e.g. ("/bin/echo", {"hi"}) gives {"/bin/echo",
// "hi"}.
int SpawnProcess(const std::string& program, const std::vector<std::string>& args, pid_t& pid) {
  SpawnOptions options;
  options.program = program;
  options.argv.reserve(args.size() + 1);
  options.argv.push_back(program);
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  return SpawnProcess(options, pid);
}

namespace {

// A signal death maps to 128 plus the signal number, e.g. SIGKILL (9) gives 137; any other status
// yields false.
bool ExitCodeOf(int status, int& exitCode) {
  if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) exitCode = 128 + WTERMSIG(status);
  else return false;
  return true;
}

}  // namespace

WaitOutcome WaitProcessFor(pid_t pid, int timeoutMs, int& exitCode) {
  // The deadline is fixed up front, so time spent in interrupted polls counts against the timeout.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // A process descriptor turns readable when the child ends; without one
  // (an old kernel) the wait looks every 10 ms.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // A nonzero result ends the wait: the pid itself means reaped, and -1 means waitpid failed,
    // e.g. for a pid that is not this process's child.
    if (r != 0) {
      if (pidfd >= 0) ::close(pidfd);
      if (r != pid) return WaitOutcome::Failed;
      return ExitCodeOf(status, exitCode) ? WaitOutcome::Exited : WaitOutcome::Failed;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A timeout of zero or less still checks the child once before returning TimedOut.
    if (left.count() <= 0) {
      if (pidfd >= 0) ::close(pidfd);
      return WaitOutcome::TimedOut;
    }
    pollfd p{pidfd, POLLIN, 0};
    // E.g. with 25 ms left and no descriptor, the polls last 10, 10, then 5 ms.
    const int span = static_cast<int>(pidfd >= 0 ? left.count() : std::min<std::int64_t>(left.count(), 10));
    ::poll(pidfd >= 0 ? &p : nullptr, pidfd >= 0 ? 1 : 0, span);  // EINTR just looks again
  }
}

// Blocks until the child ends, retrying on EINTR; false when waitpid fails or the status is
// neither an exit nor a signal death.
bool WaitProcess(pid_t pid, int& exitCode) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r != pid) return false;
  return ExitCodeOf(status, exitCode);
}


}  // namespace tw
