#include "tests/e2e/E2eSession.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/base/TextCodec.h"
#include "platform/process/ProcessSpawn.h"
#include "shellext/SelectionListFile.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The exit code when the child has ended by the deadline.
std::optional<int> WaitChild(pid_t pid, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0 || Clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A program's end and what it wrote.
struct Captured {
  std::optional<int> code;  // none when it could not start or outlived the time-out
  std::string out;
  std::string err;  // when asked for; else it goes where the test's own goes
};

struct WindowLook {
  Rect rect;
  bool viewable = false;
};

Captured Capture(const std::vector<std::string>& argv, int timeoutMs, bool keepErr) {
  Captured result;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return result;
  // Standard error in a file of its own: it is read once the program ended,
  // so the program never blocks on it while this reads standard output.
  const int errFd = keepErr ? ::memfd_create("e2e-stderr", MFD_CLOEXEC) : -1;
  if (keepErr && errFd < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return result;
  }
  tw::SpawnOptions options;
  options.program = argv.at(0);
  options.argv = argv;
  options.in = tw::kNullStream;
  options.out = fds[1];
  options.err = keepErr ? errFd : tw::kInheritStream;
  pid_t pid = -1;
  const int started = tw::SpawnProcess(options, pid);
  ::close(fds[1]);
  if (started != 0) {
    ::close(fds[0]);
    if (errFd >= 0) ::close(errFd);
    return result;
  }
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      char buf[4096];
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      result.out.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fds[0]);
  result.code = WaitChild(pid, std::max<int>(0, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     end - Clock::now()).count())));
  if (!result.code) {
    ::kill(pid, SIGKILL);
    WaitChild(pid, 5000);
  }
  if (errFd >= 0) {
    char buf[4096];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(errFd, buf, sizeof buf, at);
      if (n <= 0) break;
      result.err.append(buf, static_cast<std::size_t>(n));
      at += n;
    }
    ::close(errFd);
  }
  return result;
}

}  // namespace

std::optional<std::string> RunCapture(const std::vector<std::string>& argv, int timeoutMs) {
  Captured run = Capture(argv, timeoutMs, false);
  if (run.code != 0) return std::nullopt;
  return std::move(run.out);
}

void Session::SetUp() {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!twtest::Exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised names hold "/": one folder per test, not a nested one left behind.
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  std::replace(name.begin(), name.end(), '/', '_');
  root_ = (std::filesystem::temp_directory_path() / ("tw-e2e-" + std::to_string(::getpid()) + "-" + name)).string();
  std::filesystem::remove_all(root_);
  for (const char* d : {"home", "data", "config", "runtime"}) std::filesystem::create_directories(root_ + "/" + d);
  std::filesystem::permissions(root_ + "/runtime", std::filesystem::perms::owner_all);
  ::setenv("HOME", (root_ + "/home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (root_ + "/runtime").c_str(), 1);
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");  // no tray host: the program runs without one
  ::setenv("NO_AT_BRIDGE", "1", 1);
  if (dataFolderMade_) ASSERT_TRUE(twtest::RunProgram({twtest::BinaryDir() + "/bin/twzip-install-data"}));
}

void Session::TearDown() {
  if (root_.empty()) return;
  if (HasFailure()) {
    const std::string dir = twtest::BinaryDir() + "/tests/e2e-failures";
    std::filesystem::create_directories(dir);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string file = std::string(info->test_suite_name()) + "." + info->name() + ".png";
    std::replace(file.begin(), file.end(), '/', '-');  // parameterised names
    const std::string shot = dir + "/" + file;
    if (Screenshot(shot)) std::cerr << "screenshot of the failure: " << shot << "\n";
    for (const Program& p : programs_) std::cerr << "--- output of TWZip " << p.pid << ":\n" << Log(p);
  }
  for (Program& p : programs_) {
    if (p.exitCode >= 0) continue;
    ::kill(p.pid, SIGTERM);
    if (!WaitChild(p.pid, 10000)) {
      ::kill(p.pid, SIGKILL);
      WaitChild(p.pid, 5000);
    }
    ExpectWindowsClosed(p);  // the next test's windows are looked for on the same display
  }
  windowManager_.reset();  // after the failure's screenshot, taken under it
  if (adopting_) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

bool Session::StartWindowManager() {
  if (!twtest::Exists("/usr/bin/openbox") || !twtest::Exists("/usr/bin/xprop")) return false;
  windowManager_ = std::make_unique<Openbox>();
  return windowManager_->Running();
}

std::string Session::WindowProperty(const std::string& windowId, const std::string& property) {
  std::vector<std::string> argv = {"/usr/bin/xprop"};
  if (windowId == "-root") {
    argv.push_back("-root");
  } else {
    argv.insert(argv.end(), {"-id", windowId});
  }
  argv.push_back(property);
  return RunCapture(argv, 5000).value_or("");
}

// TW_E2E_PROGRAM names another copy, an installed one (see check_install.py).
std::string Session::TWZipPath() const {
  if (!program_.empty()) return program_;
  const char* other = std::getenv("TW_E2E_PROGRAM");
  return other && *other ? other : twtest::BinaryDir() + "/bin/TWZip";
}

Program& Session::Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                        const std::vector<std::string>& launcher) {
  Program p;
  p.log = root_ + "/twzip-" + std::to_string(programs_.size()) + ".log";
  const int fd = ::open(p.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0);
  std::vector<std::string> argv = launcher;
  argv.push_back("/usr/bin/env");
  argv.insert(argv.end(), env.begin(), env.end());
  argv.push_back(TWZipPath());
  argv.insert(argv.end(), args.begin(), args.end());
  tw::SpawnOptions options;
  options.program = argv[0];
  options.argv = argv;
  options.in = tw::kNullStream;
  options.out = fd;
  options.err = fd;
  EXPECT_EQ(tw::SpawnProcess(options, p.pid), 0);
  ::close(fd);
  programs_.push_back(p);
  return programs_.back();
}

bool Session::WaitExit(Program& p, int timeoutMs) {
  auto code = WaitChild(p.pid, timeoutMs);
  if (!code) return false;
  p.exitCode = *code;
  ExpectWindowsClosed(p);
  return true;
}

void Session::AdoptOrphans() {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  adopting_ = true;
}

Program* Session::WaitForAdopted(const Program& starter, int timeoutMs) {
  std::error_code ec;
  const auto program = std::filesystem::canonical(TWZipPath(), ec);
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const pid_t pid = std::stoi(name);
      if (std::any_of(programs_.begin(), programs_.end(), [pid](const Program& p) { return p.pid == pid; })) continue;
      // The parent is the fourth field of stat, after the name in parentheses.
      const std::string stat = twtest::ReadFile(entry.path() / "stat");
      const auto close = stat.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream fields(stat.substr(close + 1));
      std::string state;
      pid_t parent = 0;
      fields >> state >> parent;
      std::error_code linkError;
      if (parent != ::getpid() || std::filesystem::read_symlink(entry.path() / "exe", linkError) != program) continue;
      programs_.push_back(Program{pid, starter.log});
      return &programs_.back();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

std::string Session::Log(const Program& p) const { return twtest::Exists(p.log) ? twtest::ReadFile(p.log) : ""; }

bool Session::WaitForLog(const Program& p, const std::string& text, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Log(p).find(text) == std::string::npos) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return true;
}

std::vector<Rect> ReportedRows(const std::string& log, const std::string& list, const std::string& cell) {
  const size_t start = log.rfind("element " + list + " ");
  std::vector<Rect> rows;
  if (start == std::string::npos) return rows;
  std::istringstream lines(log.substr(start));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string word, name;
    Rect r;
    if (fields >> word >> name >> r.left >> r.top >> r.right >> r.bottom && word == "element" && name == cell)
      rows.push_back(r);
  }
  return rows;
}

bool Session::WaitForRows(const Program& p, const std::string& list, const std::string& cell, size_t count,
                          int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (ReportedRows(Log(p), list, cell).size() != count) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return WaitForNoMask(p, static_cast<int>(std::max<decltype(left)>(0, left)));
}

namespace {

// The window manager's check window named on the root window; empty when
// none is, or when the one named has gone (a window manager that ended
// leaves the name behind).
std::string SupportingWmCheck() {
  auto out = RunCapture({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 3000);
  if (!out || out->find("window id # ") == std::string::npos) return {};
  std::string id;
  std::istringstream(out->substr(out->find("# ") + 2)) >> id;
  // Quietly: the BadWindow of a window that has gone is the answer here.
  if (Capture({"/usr/bin/xprop", "-id", id, "_NET_SUPPORTING_WM_CHECK"}, 3000, true).code != 0) return {};
  return id;
}

// Window ids as numbers: xdotool writes them in decimal, xprop and xwininfo
// in hexadecimal.
unsigned long WindowNumber(const std::string& id) { return std::strtoul(id.c_str(), nullptr, 0); }

// The ids in "0x..." words of the text, in order.
std::vector<unsigned long> HexIds(const std::string& text) {
  std::vector<unsigned long> ids;
  for (std::size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2)) {
    if (at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1]))) continue;  // "10x10": a size
    ids.push_back(std::strtoul(text.c_str() + at, nullptr, 16));
  }
  return ids;
}

// The ids `xdotool search` lists for the conditions, empty when none
// matches; nullopt when it cannot search. xdotool walks the window tree and
// ends with BadWindow, listing nothing, when a window closes under it (a
// menu, a tooltip, a chooser's pop-up, a window manager's frame): that walk
// is taken again.
std::optional<std::vector<std::string>> SearchWindows(const std::vector<std::string>& conditions) {
  std::vector<std::string> argv = {"/usr/bin/xdotool", "search"};
  argv.insert(argv.end(), conditions.begin(), conditions.end());
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (true) {
    const Captured run = Capture(argv, 3000, true);
    // It ends with 1 and says nothing when nothing matched.
    if (run.code == 0 || (run.code == 1 && run.err.empty())) {
      std::vector<std::string> ids;
      std::istringstream lines(run.out);
      for (std::string id; lines >> id;) ids.push_back(id);
      return ids;
    }
    if (Clock::now() > end) {
      std::cerr << "xdotool search failed: " << run.err << "\n";
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Where a window is on the screen, and whether it is shown; none when it
// has closed (the caller reports that, or passes over it when it waits for
// one that stays). xwininfo, not `xdotool getwindowgeometry`: under a
// window manager that frames it, xdotool counts the frame's title bar twice.
std::optional<WindowLook> LookAt(const std::string& windowId) {
  const Captured run = Capture({"/usr/bin/xwininfo", "-id", windowId}, 10000, true);
  if (run.code != 0) return std::nullopt;
  std::map<std::string, std::string> fields;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const auto colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const auto key = line.find_first_not_of(' '), value = line.find_first_not_of(' ', colon + 1);
    if (value != std::string::npos) fields[line.substr(key, colon - key)] = line.substr(value);
  }
  const int x = std::atoi(fields["Absolute upper-left X"].c_str()), y = std::atoi(fields["Absolute upper-left Y"].c_str());
  const int w = std::atoi(fields["Width"].c_str()), h = std::atoi(fields["Height"].c_str());
  if (w <= 0 || h <= 0) return std::nullopt;
  return WindowLook{Rect{x, y, x + w, y + h}, fields["Map State"] == "IsViewable"};
}

// The first window the candidates list that is still shown, with a
// geometry, when it is looked at again, waited for: one that closed after
// it was listed (a tooltip, a menu) is passed over; empty at the deadline.
// A `steady` window is taken only when a second look a moment later finds
// it shown at the same place and size.
std::string FirstViewable(const std::function<std::vector<std::string>()>& candidates, int timeoutMs,
                          bool steady = false) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    for (const auto& id : candidates()) {
      const auto look = LookAt(id);
      if (!look || !look->viewable) continue;
      if (!steady) return id;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const auto again = LookAt(id);
      if (again && again->viewable && again->rect == look->rect) return id;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

}  // namespace

std::set<std::string> Session::VisibleWindows() {
  const auto ids = SearchWindows({"--onlyvisible", "--name", ".*"});
  // An empty list would read as "every window closed" or "all of them are new".
  EXPECT_TRUE(ids) << "the visible windows cannot be listed";
  return ids ? std::set<std::string>(ids->begin(), ids->end()) : std::set<std::string>();
}

std::vector<std::string> Session::ProgramWindows(const std::vector<std::string>& conditions) {
  std::vector<std::string> all;
  for (const Program& p : programs_) {
    if (p.exitCode >= 0) continue;
    if (const auto ids = WindowsOf(p, conditions)) all.insert(all.end(), ids->begin(), ids->end());
  }
  return all;
}

std::optional<std::vector<std::string>> Session::WindowsOf(const Program& p, const std::vector<std::string>& conditions) {
  std::vector<std::string> search = {"--all", "--onlyvisible", "--pid", std::to_string(p.pid)};
  search.insert(search.end(), conditions.begin(), conditions.end());
  return SearchWindows(search);
}

bool Session::WaitForNoMask(const Program& p, int timeoutMs) {
  // A mask is the program's only window without a name: the program names
  // its dialogs, tips and tooltips.
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::optional<std::vector<std::string>> masks;
  while (!(masks = WindowsOf(p, {"--name", "^$"})) || !masks->empty()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

void Session::ExpectWindowsClosed(const Program& p) {
  // The server closes an ended program's windows once it has read the end
  // of its connection, which on a busy machine comes after the program's
  // end: a window looked for next must not be one of those.
  const auto end = Clock::now() + std::chrono::seconds(20);
  std::optional<std::vector<std::string>> left;
  while ((left = SearchWindows({"--pid", std::to_string(p.pid)})) && !left->empty() && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(left && left->empty()) << "the windows of TWZip " << p.pid << " stay on the display after its end";
}

std::string Session::WaitForNewWindow(const std::set<std::string>& before, int timeoutMs) {
  // The programs' own windows only: under a window manager each new window
  // comes with a dozen pieces of frame, all of them visible windows too.
  return FirstViewable(
      [&] {
        auto ids = ProgramWindows({});
        std::erase_if(ids, [&](const std::string& id) { return before.count(id) > 0; });
        return ids;
      },
      timeoutMs);
}

bool Session::WaitForWindowGone(const std::string& windowId, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (VisibleWindows().count(windowId)) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

std::optional<bool> Session::IsAbove(const std::string& upper, const std::string& lower) {
  // Both lists run from the bottom up.
  std::vector<unsigned long> order;
  if (!SupportingWmCheck().empty()) {
    auto out = RunCapture({"/usr/bin/xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, 3000);
    if (!out) return std::nullopt;
    order = HexIds(out->substr(std::min(out->size(), out->find('#'))));
  } else {
    auto out = RunCapture({"/usr/bin/xwininfo", "-root", "-children"}, 3000);
    if (!out) return std::nullopt;
    // xwininfo lists the topmost child first.
    order = HexIds(out->substr(std::min(out->size(), out->find("child"))));
    std::reverse(order.begin(), order.end());
  }
  const auto u = std::find(order.begin(), order.end(), WindowNumber(upper));
  const auto l = std::find(order.begin(), order.end(), WindowNumber(lower));
  if (u == order.end() || l == order.end()) return std::nullopt;
  return u > l;
}

void Session::Key(const std::string& keys) {
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "key", "--clearmodifiers", keys}));
}

void Session::Type(const std::string& text, int delayMs) {
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "type", "--clearmodifiers", "--delay", std::to_string(delayMs), text}, 30000));
}

bool Session::ChooseInFileChooser(const std::string& chooser, const std::string& path, int keyDelayMs) {
  // Keys typed before the chooser has drawn itself, or before its location
  // entry is up, are lost on a busy machine: the path goes in once the entry
  // has shown the key that brings it up. That key is "/": from the file list
  // it opens the entry, and in the entry it is a letter, so a second press
  // cannot close the entry again (Ctrl+L toggles it, and the Ctrl+A meant
  // for the entry then selected every file of the list). It is pressed again
  // when nothing changed (the key was lost); a path that still went wrong
  // makes the chooser say the folder does not exist, which Return dismisses.
  // The path goes by its Open button (bottom right; Return may go to the
  // entry's completion first); the typed keys come before the click in the
  // queue. A window manager may still move the chooser after it maps: each
  // attempt reads where it is now. The end is the chooser's own: what comes
  // next (a dialog, or the main window that stayed on the screen) is the
  // caller's to wait for. A relative path is typed once: a wrong one may have
  // taken the chooser into another folder, where it names nothing.
  const int attempts = path.starts_with('/') || path.starts_with('~') ? 3 : 1;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    const auto chooserRect = WindowGeometry(chooser);
    if (!chooserRect) return WaitForWindowGone(chooser, 0);
    MovePointer(chooserRect->CentreX(), chooserRect->CentreY());
    if (attempt > 0) Key("Return");
    const std::string drawn = WaitSettled(*chooserRect);
    if (drawn.empty()) continue;
    for (int press = 0; press < 2; ++press) {
      Key("slash");
      if (!WaitSettled(*chooserRect, drawn, 5000).empty()) break;
    }
    // The entry completes a name typed at its end once the folder it names
    // has loaded, which on a busy machine comes after later keys and
    // mangles them ("three.gifree.gif", "~/third.gifhird.gif"). The path
    // goes in before a space, which goes once the path is in (a deletion
    // completes nothing).
    Key("ctrl+a");
    Type(" ", keyDelayMs);
    Key("Home");
    Type(path, keyDelayMs);
    Key("End");
    Key("BackSpace");
    // A click that only closed the entry's completion pop-up opens nothing:
    // Open is clicked again while the chooser stays.
    for (int click = 0; click < 3; ++click) {
      if (!VisibleWindows().count(chooser)) return true;
      Click(chooserRect->right - 50, chooserRect->bottom - 23);
      if (WaitForWindowGone(chooser, 5000)) return true;
    }
  }
  return WaitForWindowGone(chooser, 0);
}

bool Session::CancelFileChooser(const std::string& chooser) {
  // Keys go to the window under the pointer: a message the chooser shows
  // lies over its centre and goes first.
  for (int press = 0; press < 3; ++press) {
    const auto rect = WindowGeometry(chooser);
    if (!rect) break;
    MovePointer(rect->CentreX(), rect->CentreY());
    Key("Escape");
    if (WaitForWindowGone(chooser, 5000)) return true;
  }
  return WaitForWindowGone(chooser, 0);
}

bool Session::PickUntilListed(const Program& p, const std::function<std::string()>& open, const std::string& path,
                              const std::string& list, const std::string& cell, size_t rows, int keyDelayMs) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::string chooser = open();
    if (chooser.empty()) return false;
    if (!ChooseInFileChooser(chooser, path, keyDelayMs) && !CancelFileChooser(chooser)) return false;
    if (WaitForRows(p, list, cell, rows, 30000)) return true;  // else the pick was lost: again
    AnswerTip(3000);
  }
  return false;
}

std::string Session::WaitSettled(const Rect& region, const std::string& before, int timeoutMs) {
  const std::string shot = root_ + "/look.png";
  std::string last;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    std::string now = Screenshot(shot) ? RegionPixels(shot, region) : std::string();
    if (!now.empty() && now != before && now == last) return now;
    last = std::move(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

std::string Session::OpenCompressDialog(const Program& p, const std::string& file) {
  const std::string main = WaitForMainWindow();
  if (main.empty() || !WaitForLog(p, "element file_compress_handle")) return {};
  const auto mainRect = WindowGeometry(main);
  if (!mainRect) return {};
  const auto before = VisibleWindows();
  ClickElement(p, *mainRect, "file_compress_handle");
  const std::string chooser = WaitForNewWindow(before);
  if (chooser.empty()) return {};
  if (!ChooseInFileChooser(chooser, file)) return {};
  const std::string dialog = WaitForWindow("^Compress files$");
  if (dialog.empty() || !WaitForLog(p, "element btn_file_compress")) return {};
  return dialog;
}

std::string Session::WaitForWindow(const std::string& namePattern, int timeoutMs) {
  return FirstViewable(
      [&] { return SearchWindows({"--onlyvisible", "--name", namePattern}).value_or(std::vector<std::string>()); },
      timeoutMs);
}

std::string Session::WaitForMainWindow(int timeoutMs) {
  // A program that ended may leave its windows on the display a moment
  // longer (the server closes them once it has read the end of the
  // connection): only a running program's window is taken. Under a window
  // manager it is placed once mapped, and a verb's start shows it first
  // minimised: it is taken where it stays.
  return FirstViewable([&] { return ProgramWindows({"--name", "^TollwickZip$"}); }, timeoutMs, true);
}

std::optional<Rect> Session::WindowGeometry(const std::string& windowId) {
  const auto look = LookAt(windowId);
  if (!look) return std::nullopt;
  return look->rect;
}

std::map<std::string, Rect> Session::Elements(const Program& p) const {
  std::map<std::string, Rect> out;
  std::istringstream lines(Log(p));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string word, name;
    Rect r;
    if (fields >> word >> name >> r.left >> r.top >> r.right >> r.bottom && word == "element") out[name] = r;
  }
  return out;
}

std::optional<std::string> Session::ElementText(const Program& p, const std::string& name) const {
  const std::string log = Log(p);
  const std::string mark = "text " + name + " ";
  std::optional<std::string> text;
  for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
    if (at != 0 && log[at - 1] != '\n') continue;
    const size_t end = log.find('\n', at);
    text = log.substr(at + mark.size(), end == std::string::npos ? std::string::npos : end - at - mark.size());
  }
  return text;
}

bool Session::AnswerTip(int timeoutMs, const std::string& titlePattern) {
  const std::string tip = WaitForWindow(titlePattern, timeoutMs);
  if (tip.empty()) return false;
  const auto rect = WindowGeometry(tip);
  if (!rect) return false;
  MovePointer(rect->CentreX(), rect->CentreY());
  if (!RunCapture({"/usr/bin/xdotool", "key", "Return"})) return false;
  WaitForWindowGone(tip, 5000);
  return true;
}

void Session::MovePointer(int x, int y) {
  // "--sync" waits until the pointer has moved, so it must not already be
  // there (the display keeps its pointer from test to test): step beside
  // the target first.
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "mousemove", std::to_string(x + 1), std::to_string(y)}));
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}));
}

void Session::Click(int x, int y) {
  MovePointer(x, y);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "click", "1"}));
}

void Session::ClickElement(const Program& p, const Rect& window, const std::string& name) {
  const auto elements = Elements(p);
  ASSERT_TRUE(elements.count(name)) << name;
  const Rect r = OnScreen(elements.at(name), window);
  Click(r.CentreX(), r.CentreY());
}

void Session::ClickProgressElement(const Program& p, const std::string& window, const std::string& name) {
  const auto geometry = WindowGeometry(window);
  ASSERT_TRUE(geometry);
  ClickElement(p, *geometry, "tiph." + name);
}

void Session::CloseFinishView(const Program& p, const std::string& titlePattern) {
  const std::string window = WaitForWindow(titlePattern);
  ASSERT_FALSE(window.empty()) << "no progress window";
  ASSERT_TRUE(WaitForLog(p, "element tiph.tv_dlg_done_describe")) << "no finish view";
  ClickProgressElement(p, window, "btn_close");
}

std::string Session::WriteList(const std::vector<std::wstring>& paths) {
  ::mkdir(ListFolder().c_str(), 0700);
  auto name = WriteSelectionListFile(ListFolder(), paths);
  EXPECT_TRUE(name);
  return tw::WideToUtf8Lossy(name.value_or(L""));
}

bool Session::Screenshot(const std::string& path) {
  return RunCapture({"/usr/bin/import", "-window", "root", path}, 20000).has_value();
}

namespace {

// Calls `pixel` with each RGB pixel of the region (the whole picture when
// none is given), row by row; false when the PNG cannot be read.
bool VisitPixels(const std::string& png, const std::optional<Rect>& region,
                 const std::function<void(const guchar*)>& pixel) {
  GError* error = nullptr;
  GdkPixbuf* pix = gdk_pixbuf_new_from_file(png.c_str(), &error);
  if (!pix) {
    g_clear_error(&error);
    return false;
  }
  const int n = gdk_pixbuf_get_n_channels(pix), stride = gdk_pixbuf_get_rowstride(pix);
  const int w = gdk_pixbuf_get_width(pix), h = gdk_pixbuf_get_height(pix);
  const Rect area = region.value_or(Rect{0, 0, w, h});
  const guchar* data = gdk_pixbuf_read_pixels(pix);
  for (int y = std::max(0, area.top); y < std::min(h, area.bottom); ++y) {
    for (int x = std::max(0, area.left); x < std::min(w, area.right); ++x) pixel(data + y * stride + x * n);
  }
  g_object_unref(pix);
  return true;
}

}  // namespace

int ColorPixels(const std::string& png, unsigned char r, unsigned char g, unsigned char b,
                const std::optional<Rect>& region) {
  int count = 0;
  const bool read = VisitPixels(png, region, [&](const guchar* p) {
    if (p[0] == r && p[1] == g && p[2] == b) ++count;
  });
  return read ? count : -1;
}

std::string PageOutputOf(const std::string& folder, const std::string& title, const std::string& ext) {
  for (const std::string& p : {folder + "/TollwickZip/" + title + "." + ext, folder + "/" + title + "_1." + ext})
    if (twtest::Exists(p) && twtest::FileSize(p) > 0) return p;
  return {};
}

Rect OnScreen(const Rect& element, const Rect& window, int scale) {
  return {window.left + element.left * scale, window.top + element.top * scale, window.left + element.right * scale,
          window.top + element.bottom * scale};
}

std::string RegionPixels(const std::string& png, const Rect& region) {
  std::string bytes;
  VisitPixels(png, region, [&](const guchar* p) { bytes.append(reinterpret_cast<const char*>(p), 3); });
  return bytes;
}

void DesktopSession::SetUp() {
  Session::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  if (GetParam() == Desktop::Openbox) {
    ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  }
}

}  // namespace e2e
