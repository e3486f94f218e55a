#include "tests/e2e/WindowManager.h"

#include <signal.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/process/ProcessSpawn.h"
#include "tests/e2e/E2eSession.h"

namespace e2e {

namespace {

// Whether the window is one of the root window's children: nothing asks a
// window that has gone, which prints BadWindow into the test's output.
// Nullopt when the display cannot be asked.
std::optional<bool> IsTopLevel(const std::string& window) {
  const auto top = RunCapture({"/usr/bin/xwininfo", "-root", "-children"}, 3000);
  if (!top) return std::nullopt;
  return top->find(" " + window + " ") != std::string::npos;
}

// The check window of the manager that owns the screen when it names
// itself `name` there; empty otherwise.
std::string ManagerNamed(const std::string& name) {
  const auto root = RunCapture({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 3000);
  if (!root) return {};
  const std::size_t hash = root->find('#');
  if (hash == std::string::npos) return {};
  std::istringstream id(root->substr(hash + 1));
  std::string window;
  if (!(id >> window)) return {};
  if (!IsTopLevel(window).value_or(false)) return {};  // one that ended leaves its name behind
  const auto named = RunCapture({"/usr/bin/xprop", "-id", window, "_NET_WM_NAME"}, 3000);
  return named && named->find('"' + name + '"') != std::string::npos ? window : std::string();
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
  while ((checkWindow_ = ManagerNamed("Openbox")).empty() && std::chrono::steady_clock::now() < end) {
    int code = 0;
    if (tw::WaitProcessFor(pid_, 0, code) == tw::WaitOutcome::Exited) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  running_ = !checkWindow_.empty();
}

Openbox::~Openbox() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  int code = 0;
  if (tw::WaitProcessFor(pid_, 10000, code) != tw::WaitOutcome::Exited) {
    ::kill(pid_, SIGKILL);
    tw::WaitProcessFor(pid_, 5000, code);
  }
  // Its frames and check window leave the display a moment after its end
  // (the server has to read the end of the connection first): the next test
  // must not find them.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!checkWindow_.empty() && IsTopLevel(checkWindow_).value_or(true) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace e2e
