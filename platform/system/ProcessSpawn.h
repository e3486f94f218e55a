#pragma once
// Starting programs: posix_spawn with an argument vector, never a shell or
// a search path. The child gets an empty signal mask and default SIGPIPE.
#include <string>
#include <sys/types.h>
#include <vector>

namespace tw {

// 0 and the child's id on success, else the errno of the failed start
// (ENOENT when the program does not exist).
int SpawnProcess(const std::string& program, const std::vector<std::string>& args, pid_t& pid);
// Waits for the child without a limit. The exit code of a child killed by a
// signal is 128 plus the signal number, as shells report it.
bool WaitProcess(pid_t pid, int& exitCode);

}  // namespace tw
