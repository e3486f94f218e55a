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
void ResetSignals() {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void RunProgram(const char* program, char* const* argv, bool newSession, bool nullStreams, int report) {
  ResetSignals();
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

// A fork that failed in the intermediate process: its errno goes back to the
// host through the pipe, so the start is reported as failed.
[[noreturn]] void ReportForkFailure(int report) {
  const int error = errno;
  (void)!write(report, &error, sizeof error);
  _exit(0);
}

// The intermediate process stays while the program has not taken its input
// file: a program that dies before (its loader failed after exec, it
// crashed, it refused to run) leaves no file nobody will ever read. A program
// that ends well has handed the file on. Gives up after a while, so that a
// program that never reads it does not keep a copy of the host around.
[[noreturn]] void WatchProgram(pid_t child, const char* input) {
  constexpr int kPolls = 6000;  // ten minutes
  const struct timespec poll = {0, 100 * 1000 * 1000};
  for (int i = 0; i < kPolls && access(input, F_OK) == 0; ++i) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) {
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) unlink(input);
      break;
    }
    if (ended < 0 && errno != EINTR) break;
    nanosleep(&poll, nullptr);
  }
  _exit(0);
}

}  // namespace

int StartDetachedProcess(const std::string& program, const std::vector<std::string>& argv, bool newSession,
                         bool nullStreams, const std::string& input) {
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
    // The watcher holds nothing of the host's but its memory.
    if (!input.empty()) {
      const pid_t watcher = fork();
      if (watcher < 0) ReportForkFailure(pipeFds[1]);
      if (watcher != 0) _exit(0);
    }
    const pid_t child = fork();
    if (child == 0) RunProgram(program.c_str(), args.data(), newSession, nullStreams, pipeFds[1]);
    if (child < 0) ReportForkFailure(pipeFds[1]);
    if (input.empty()) _exit(0);
    ResetSignals();
    close_range(3, ~0U, 0);
    WatchProgram(child, input.c_str());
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
