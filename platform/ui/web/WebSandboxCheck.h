#pragma once
// WebKit runs each page's web process in bubblewrap's sandbox and ends the
// whole program (a trap, not an error) when bubblewrap cannot start there:
// in a chroot whose / is not a mount point, or in a container without user
// namespaces. So before the first page the sandbox is tried once, the way
// WebKit starts it; where it fails, no page is made and loads fail as
// without an engine. The sandbox itself stays on.
#include <string>

namespace tw::ui {

// Empty when the sandbox starts; else bubblewrap's own reason, which the
// first call also writes to the debug output. Tried on the first call; later
// calls give the same answer.
const std::string& WebSandboxProblem();

// Tests try another bubblewrap (empty: the system's); the next call of
// WebSandboxProblem tries again.
void SetWebSandboxLauncherForTest(const std::string& path);

}  // namespace tw::ui
