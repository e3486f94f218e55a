/*
 * Starts and joins one child program through posix_spawn. Start fills file actions and spawn
 * attributes held by a SpawnSetup, wires each standard stream, spawns, and keeps only the pipe
 * read ends. pid_ and status_ record whether a child runs and its last wait status. TryWait,
 * WaitFor, Wait and Kill all reap through waitpid and set pid_ to -1 once the child is gone, so a
 * later wait returns the stored status.
 */
#include "CChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// The child receives the parent's current environment through this global.
extern char** environ;

namespace tw {
namespace {

// Resets to -1 so a second call, or the destructor, does not close a descriptor number that has
// since been reused.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// posix_spawn functions return the error number instead of setting errno, so the code is passed
// in.
std::string ErrnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

// Owns the spawn attribute objects so every exit path releases them.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  bool actionsOk = false;
  bool attrOk = false;
  ~SpawnSetup() {
    if (actionsOk) posix_spawn_file_actions_destroy(&actions);
    if (attrOk) posix_spawnattr_destroy(&attr);
  }
};

// Sets up one of the child's standard streams; the parent keeps the read end
// of a pipe in pipeRead.
int SetupStream(SpawnSetup& s, CChildProcess::Stream kind, int target, int& pipeRead, int& pipeWrite) {
  // Returns 0 or an errno value; Inherit adds no action, so the child keeps the parent's
  // descriptor for that number.
  switch (kind) {
    case CChildProcess::Stream::Inherit:
      return 0;
    case CChildProcess::Stream::Null:
      // Standard input is opened read-only; output and error are opened write-only.
      return posix_spawn_file_actions_addopen(&s.actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
    case CChildProcess::Stream::Pipe: {
      int fds[2];
      // Close-on-exec from creation, so a child spawned at the same moment by another thread does
      // not inherit either end.
      if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
      pipeRead = fds[0];
      pipeWrite = fds[1];
      // dup2 onto the standard number clears close-on-exec for the child only.
      return posix_spawn_file_actions_adddup2(&s.actions, pipeWrite, target);
    }
  }
  // Reached only for a value outside the enum.
  return EINVAL;
}

}  // namespace

// Kill also reaps, so no zombie remains; the pipe ends close after the child is gone.
CChildProcess::~CChildProcess() {
  if (pid_ > 0) Kill();
  CloseOut();
  CloseErr();
}

void CChildProcess::CloseOut() { CloseFd(outFd_); }
void CChildProcess::CloseErr() { CloseFd(errFd_); }

bool CChildProcess::Start(const Options& options, std::string* error) {
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return false;
  };
  // Refused while a child runs, so its pid and pipe ends are not overwritten.
  if (pid_ > 0) return fail("a child is already running");
  if (options.program.empty() || options.program[0] != '/') return fail("program path is not absolute");
  // Input may only be Null or Inherit.
  if (options.in == Stream::Pipe) return fail("piped input is not offered");

  SpawnSetup s;
  // Each Ok flag is set only after its init succeeds, so SpawnSetup destroys only what was
  // initialized.
  if (int rc = posix_spawn_file_actions_init(&s.actions); rc != 0) return fail(ErrnoText("file actions", rc));
  s.actionsOk = true;
  if (int rc = posix_spawnattr_init(&s.attr); rc != 0) return fail(ErrnoText("spawn attributes", rc));
  s.attrOk = true;

  // The child starts with default signal handling and nothing blocked, whatever
  // the parent ignores (SIGPIPE) or blocks on its threads.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  // sigfillset includes every signal, so all of them return to default handling in the child.
  posix_spawnattr_setsigdefault(&s.attr, &all);
  posix_spawnattr_setsigmask(&s.attr, &none);
  posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // unused and unusedW would receive pipe ends only for piped input, which is refused above.
  int outRead = -1, outWrite = -1, errRead = -1, errWrite = -1, unused = -1, unusedW = -1;
  auto closeAll = [&] {
    CloseFd(outRead);
    CloseFd(outWrite);
    CloseFd(errRead);
    CloseFd(errWrite);
  };
  // Streams are set up in the order 0, 1, 2; the first failure skips the rest, and closeAll
  // releases any pipe already made.
  int rc = SetupStream(s, options.in, 0, unused, unusedW);
  if (rc == 0) rc = SetupStream(s, options.out, 1, outRead, outWrite);
  if (rc == 0) rc = SetupStream(s, options.err, 2, errRead, errWrite);
  if (rc != 0) {
    closeAll();
    return fail(ErrnoText("stream setup", rc));
  }

  // Copied so data() gives the writable char* that argv needs; e.g. program /bin/ls with empty
  // argv gives {"/bin/ls", nullptr}.
  std::vector<std::string> args = options.argv.empty() ? std::vector<std::string>{options.program} : options.argv;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  rc = posix_spawn(&pid, options.program.c_str(), &s.actions, &s.attr, argv.data(), environ);
  // The parent drops its write ends right after spawning, so its reads see end of input once the
  // child side closes.
  CloseFd(outWrite);
  CloseFd(errWrite);
  if (rc != 0) {
    closeAll();
    return fail(ErrnoText(options.program.c_str(), rc));
  }
  pid_ = pid;
  // -1 means no status has been reaped yet for the new child.
  status_ = -1;
  outFd_ = outRead;
  errFd_ = errRead;
  return true;
}

// With no child, returns the stored status: -1 when none ever ran, else the last one reaped.
std::optional<int> CChildProcess::TryWait() {
  if (pid_ <= 0) return status_;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  // 0 means the child still runs; any other result ends tracking, and a waitpid error leaves the
  // status at -1.
  if (r == 0) return std::nullopt;
  pid_ = -1;
  status_ = r > 0 ? status : -1;
  return status_;
}

std::optional<int> CChildProcess::WaitFor(int timeoutMs) {
  if (auto status = TryWait()) return status;
  // A process descriptor becomes readable when the child ends.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  // Without a process descriptor it sleeps the whole timeout and then checks once.
  if (pidfd < 0) {
    ::poll(nullptr, 0, timeoutMs);
    return TryWait();
  }
  // The poll result is not inspected; TryWait decides whether the child has ended.
  pollfd p{pidfd, POLLIN, 0};
  ::poll(&p, 1, timeoutMs);
  ::close(pidfd);
  return TryWait();
}

// Retries on EINTR; a waitpid failure still clears pid_ and records -1.
int CChildProcess::Wait() {
  if (pid_ <= 0) return status_;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, 0);
  } while (r < 0 && errno == EINTR);
  pid_ = -1;
  status_ = r > 0 ? status : -1;
  return status_;
}

// SIGKILL cannot be caught or ignored, so the following Wait returns once the kernel ends the
// child.
int CChildProcess::Kill() {
  if (pid_ <= 0) return status_;
  ::kill(pid_, SIGKILL);
  return Wait();
}

// Returns after the first successful read, so a caller polling the descriptor calls again when
// more than 16384 bytes are waiting.
bool ReadAvailable(int fd, std::string& into) {
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<size_t>(n));
      return true;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN;
  }
}

}  // namespace tw
