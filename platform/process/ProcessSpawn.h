#pragma once
// The one place that starts programs: posix_spawn with an argument vector,
// never a shell or a search path. The child gets default handling for every
// signal and an empty signal mask, whatever the parent ignores (SIGPIPE) or
// blocks on its threads.
#include <string>
#include <sys/types.h>
#include <vector>

namespace tw {

// Values for SpawnOptions' streams besides a descriptor the child gets as
// that stream (dup2 clears close-on-exec for the child only).
constexpr int kInheritStream = -1;
constexpr int kNullStream = -2;  // /dev/null

struct SpawnOptions {
  std::string program;            // path of the program file
  std::vector<std::string> argv;  // argv[0] included; empty means {program}
  int in = kInheritStream;
  int out = kInheritStream;
  int err = kInheritStream;
  bool newSession = false;  // setsid: away from the parent's terminal and its signals
};

// 0 and the child's id on success, else the errno of the failed start
// (ENOENT when the program does not exist). Nobody waits for the child unless
// the caller does.
int SpawnProcess(const SpawnOptions& options, pid_t& pid);
// Shorthand: program with the given arguments after argv[0], all streams inherited.
int SpawnProcess(const std::string& program, const std::vector<std::string>& args, pid_t& pid);

// Waits for the child without a limit. The exit code of a child killed by a
// signal is 128 plus the signal number, as shells report it.
bool WaitProcess(pid_t pid, int& exitCode);
enum class WaitOutcome { Exited, TimedOut, Failed };
// Waits at most timeoutMs; the child is reaped only when it has exited.
WaitOutcome WaitProcessFor(pid_t pid, int timeoutMs, int& exitCode);

}  // namespace tw
