#pragma once
// Privileges of processes. Elevated means an effective user id of 0.
#include <sys/types.h>

namespace tw::core {

// True when the process runs with effective uid 0, or when its status cannot
// be read for lack of permission (a process we may not inspect counts as
// elevated); false for a process that does not exist.
bool IsProcessElevated(pid_t processId);
// Shutting down goes through logind, which asks for what it needs itself.
bool EnableShutdownPrivilege();

}  // namespace tw::core
