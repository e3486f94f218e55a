#include "platform/process/CChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process/ProcessSpawn.h"

namespace tw {
namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string ErrnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

// The child's side of one standard stream: /dev/null, the owner's own stream,
// or the write end of a new close-on-exec pipe whose read end the owner keeps.
int OpenStream(CChildProcess::Stream kind, int& source, int& pipeRead, int& pipeWrite) {
  switch (kind) {
    case CChildProcess::Stream::Inherit:
      source = kInheritStream;
      return 0;
    case CChildProcess::Stream::Null:
      source = kNullStream;
      return 0;
    case CChildProcess::Stream::Pipe: {
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
      pipeRead = fds[0];
      pipeWrite = fds[1];
      source = pipeWrite;
      return 0;
    }
  }
  return EINVAL;
}

}  // namespace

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
  if (pid_ > 0) return fail("a child is already running");
  if (options.program.empty() || options.program[0] != '/') return fail("program path is not absolute");
  if (options.in == Stream::Pipe) return fail("piped input is not offered");

  SpawnOptions spawn;
  spawn.program = options.program;
  spawn.argv = options.argv;
  int outRead = -1, outWrite = -1, errRead = -1, errWrite = -1, unused = -1, unusedW = -1;
  auto closeAll = [&] {
    CloseFd(outRead);
    CloseFd(outWrite);
    CloseFd(errRead);
    CloseFd(errWrite);
  };
  int rc = OpenStream(options.in, spawn.in, unused, unusedW);
  if (rc == 0) rc = OpenStream(options.out, spawn.out, outRead, outWrite);
  if (rc == 0) rc = OpenStream(options.err, spawn.err, errRead, errWrite);
  if (rc != 0) {
    closeAll();
    return fail(ErrnoText("stream setup", rc));
  }

  pid_t pid = -1;
  rc = SpawnProcess(spawn, pid);
  CloseFd(outWrite);
  CloseFd(errWrite);
  if (rc != 0) {
    closeAll();
    return fail(ErrnoText(options.program.c_str(), rc));
  }
  pid_ = pid;
  status_ = -1;
  outFd_ = outRead;
  errFd_ = errRead;
  return true;
}

std::optional<int> CChildProcess::TryWait() {
  if (pid_ <= 0) return status_;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return std::nullopt;
  pid_ = -1;
  status_ = r > 0 ? status : -1;
  return status_;
}

std::optional<int> CChildProcess::WaitFor(int timeoutMs) {
  if (auto status = TryWait()) return status;
  // A process descriptor becomes readable when the child ends.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd < 0) {
    ::poll(nullptr, 0, timeoutMs);
    return TryWait();
  }
  pollfd p{pidfd, POLLIN, 0};
  ::poll(&p, 1, timeoutMs);
  ::close(pidfd);
  return TryWait();
}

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

int CChildProcess::Kill() {
  if (pid_ <= 0) return status_;
  ::kill(pid_, SIGKILL);
  return Wait();
}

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
