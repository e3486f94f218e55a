#include "platform/process/ProcessSpawn.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tw {
namespace {

// Owns the spawn attribute objects so every exit path releases them.
class SpawnSetup {
 public:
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

  int Prepare(const SpawnOptions& o) {
    if (!actionsOk_ || !attrOk_) return ENOMEM;
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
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
  std::vector<std::string> args = options.argv.empty() ? std::vector<std::string>{options.program} : options.argv;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return ::posix_spawn(&pid, options.program.c_str(), setup.Actions(), setup.Attr(), argv.data(), environ);
}

int SpawnProcess(const std::string& program, const std::vector<std::string>& args, pid_t& pid) {
  SpawnOptions options;
  options.program = program;
  options.argv.reserve(args.size() + 1);
  options.argv.push_back(program);
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  return SpawnProcess(options, pid);
}

bool WaitProcess(pid_t pid, int& exitCode) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r != pid) return false;
  if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) exitCode = 128 + WTERMSIG(status);
  else return false;
  return true;
}

}  // namespace tw
