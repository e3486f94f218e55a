/*
 * Starts a program by path with posix_spawn and waits for it. argv points into program and args,
 * which must stay alive until posix_spawn returns. The child inherits environ.
 */
#include "platform/system/ProcessSpawn.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tw {

int SpawnProcess(const std::string& program, const std::vector<std::string>& args, pid_t& pid) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  // posix_spawn functions return an error number instead of setting errno, which is what
  // SpawnProcess passes on.
  if (int rc = ::posix_spawnattr_init(&attr); rc != 0) return rc;
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // SIGPIPE is reset to its default in the child even when this process ignores it.
  sigaddset(&defaults, SIGPIPE);
  int rc = ::posix_spawnattr_setsigmask(&attr, &none);
  if (rc == 0) rc = ::posix_spawnattr_setsigdefault(&attr, &defaults);
  if (rc == 0) rc = ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // The chain stops at the first failure; attr is destroyed in every case once init has succeeded.
  if (rc == 0) rc = ::posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  return rc;
}

bool WaitProcess(pid_t pid, int& exitCode) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  // Any result other than pid, such as ECHILD for a child that is not ours, gives false.
  if (r != pid) return false;
  // Example: a child killed by SIGKILL (9) gives 137.
  if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) exitCode = 128 + WTERMSIG(status);
  else return false;
  return true;
}

}  // namespace tw
