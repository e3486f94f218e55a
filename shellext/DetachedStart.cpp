#include "shellext/DetachedStart.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

// Between fork and exec only async-signal-safe calls are made: the host may
// run other threads, whose locks the copy would inherit held.
[[noreturn]] void RunProgram(const char* program, char* const* argv, bool newSession, bool nullStreams, int report) {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (newSession) setsid();
  if (nullStreams) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (null > 2) close(null);
    }
  }
  execve(program, argv, environ);
  const int error = errno;
  (void)!write(report, &error, sizeof error);
  _exit(127);
}

}  // namespace

int StartDetachedProcess(const std::string& program, const std::vector<std::string>& argv, bool newSession,
                         bool nullStreams) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // The failure of the start comes back through a pipe that exec closes.
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return errno;
  const pid_t middle = fork();
  if (middle < 0) {
    const int error = errno;
    close(pipeFds[0]);
    close(pipeFds[1]);
    return error;
  }
  if (middle == 0) {
    close(pipeFds[0]);
    const pid_t child = fork();
    if (child == 0) RunProgram(program.c_str(), args.data(), newSession, nullStreams, pipeFds[1]);
    if (child < 0) {
      const int error = errno;
      (void)!write(pipeFds[1], &error, sizeof error);
    }
    _exit(0);
  }
  close(pipeFds[1]);
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  while ((got = read(pipeFds[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(pipeFds[0]);
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}
