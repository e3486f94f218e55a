#include "platform/ui/web/WebSandboxCheck.h"

#include <poll.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/base/DebugOutput.h"
#include "platform/process/CChildProcess.h"

namespace tw::ui {
namespace {

// Where WebKit's build looks for bubblewrap; it does not search PATH.
constexpr const char* kSystemLauncher = "/usr/bin/bwrap";
// A start that takes longer than this counts as failed: a hung launcher
// would hang every page after it too.
constexpr int kTryTimeoutMs = 10000;

std::string testLauncher;
std::optional<std::string> answer;

// The namespaces and mounts WebKit asks of bubblewrap for a web process
// (its own new root, /proc, /dev, a private /tmp; no network, IPC, host name
// or process ids shared), around a program that only ends.
std::string TrySandbox(const std::string& launcher) {
  CChildProcess child;
  CChildProcess::Options options;
  options.program = launcher;
  options.argv = {launcher,      "--die-with-parent", "--unshare-uts", "--unshare-ipc", "--unshare-pid",
                  "--unshare-net", "--ro-bind",       "/",             "/",             "--proc",
                  "/proc",       "--dev",             "/dev",          "--tmpfs",       "/tmp",
                  "--",          "/bin/true"};
  options.err = CChildProcess::Stream::Pipe;
  std::string error;
  if (!child.Start(options, &error)) return error;
  std::optional<int> status = child.WaitFor(kTryTimeoutMs);
  if (!status) {
    child.Kill();
    return launcher + " did not end within " + std::to_string(kTryTimeoutMs / 1000) + " seconds";
  }
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return {};
  // Its reason, when there is one: something it left behind may hold the
  // pipe open, so nothing waits for the end of it.
  std::string said;
  pollfd ready{child.ErrFd(), POLLIN, 0};
  if (::poll(&ready, 1, 0) == 1) ReadAvailable(child.ErrFd(), said);
  said = said.substr(0, said.find('\n'));
  if (!said.empty()) return said;
  return launcher + " failed (wait status " + std::to_string(*status) + ")";
}

// WebKit's own way out, for a user who accepts pages without the sandbox:
// any value but "0" turns it off, and bubblewrap is not started at all.
bool SandboxTurnedOff() {
  const char* off = std::getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
  return off && std::string_view(off) != "0";
}

}  // namespace

const std::string& WebSandboxProblem() {
  if (!answer) {
    answer = SandboxTurnedOff() ? std::string() : TrySandbox(testLauncher.empty() ? kSystemLauncher : testLauncher);
    if (!answer->empty()) OutputDebugText("web view: the sandbox cannot start, pages are not shown (" + *answer + ")");
  }
  return *answer;
}

void SetWebSandboxLauncherForTest(const std::string& path) {
  testLauncher = path;
  answer.reset();
}

}  // namespace tw::ui
