#include "tests/e2e/WindowManager.h"

#include <signal.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "platform/process/ProcessSpawn.h"
#include "tests/e2e/E2eSession.h"

namespace e2e {

namespace {

// The manager that owns the screen names itself on its check window.
bool ManagerNamed(const std::string& name) {
  const auto root = RunCapture({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 3000);
  if (!root) return false;
  const std::size_t hash = root->find('#');
  if (hash == std::string::npos) return false;
  std::istringstream id(root->substr(hash + 1));
  std::string window;
  if (!(id >> window)) return false;
  const auto named = RunCapture({"/usr/bin/xprop", "-id", window, "_NET_WM_NAME"}, 3000);
  return named && named->find('"' + name + '"') != std::string::npos;
}

}  // namespace

std::string DesktopName(Desktop desktop) { return desktop == Desktop::Openbox ? "Openbox" : "Bare"; }

Openbox::Openbox() {
  tw::SpawnOptions options;
  options.program = "/usr/bin/openbox";
  options.argv = {options.program, "--sm-disable"};
  options.in = options.out = options.err = tw::kNullStream;
  if (tw::SpawnProcess(options, pid_) != 0) {
    pid_ = -1;
    return;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(running_ = ManagerNamed("Openbox")) && std::chrono::steady_clock::now() < end) {
    int code = 0;
    if (tw::WaitProcessFor(pid_, 0, code) == tw::WaitOutcome::Exited) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

Openbox::~Openbox() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  int code = 0;
  if (tw::WaitProcessFor(pid_, 10000, code) != tw::WaitOutcome::Exited) {
    ::kill(pid_, SIGKILL);
    tw::WaitProcessFor(pid_, 5000, code);
  }
}

}  // namespace e2e
