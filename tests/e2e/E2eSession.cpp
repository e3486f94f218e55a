#include "tests/e2e/E2eSession.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <poll.h>
#include <signal.h>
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

}  // namespace

std::optional<std::string> RunCapture(const std::vector<std::string>& argv, int timeoutMs) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  tw::SpawnOptions options;
  options.program = argv.at(0);
  options.argv = argv;
  options.in = tw::kNullStream;
  options.out = fds[1];
  options.err = tw::kInheritStream;
  pid_t pid = -1;
  const int started = tw::SpawnProcess(options, pid);
  ::close(fds[1]);
  if (started != 0) {
    ::close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      char buf[4096];
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fds[0]);
  auto code = WaitChild(pid, std::max<int>(0, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     end - Clock::now()).count())));
  if (!code) {
    ::kill(pid, SIGKILL);
    WaitChild(pid, 5000);
    return std::nullopt;
  }
  if (*code != 0) return std::nullopt;
  return out;
}

void Session::SetUp() {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!twtest::Exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  root_ = (std::filesystem::temp_directory_path() /
           ("tw-e2e-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name()))
              .string();
  std::filesystem::remove_all(root_);
  for (const char* d : {"home", "data", "config", "runtime"}) std::filesystem::create_directories(root_ + "/" + d);
  std::filesystem::permissions(root_ + "/runtime", std::filesystem::perms::owner_all);
  ::setenv("HOME", (root_ + "/home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (root_ + "/runtime").c_str(), 1);
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");  // no tray host: the program runs without one
  ::setenv("NO_AT_BRIDGE", "1", 1);
  ASSERT_TRUE(twtest::RunProgram({twtest::BinaryDir() + "/bin/twzip-install-data"}));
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
  }
  windowManager_.reset();  // after the failure's screenshot, taken under it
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
  const char* other = std::getenv("TW_E2E_PROGRAM");
  return other && *other ? other : twtest::BinaryDir() + "/bin/TWZip";
}

Program& Session::Start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  Program p;
  p.log = root_ + "/twzip-" + std::to_string(programs_.size()) + ".log";
  const int fd = ::open(p.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0);
  std::vector<std::string> argv = {"/usr/bin/env"};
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
  return true;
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
  return true;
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
  if (!RunCapture({"/usr/bin/xprop", "-id", id, "_NET_SUPPORTING_WM_CHECK"}, 3000)) return {};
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

}  // namespace

std::set<std::string> Session::VisibleWindows() {
  std::set<std::string> ids;
  if (auto out = RunCapture({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", ".*"}, 3000)) {
    std::istringstream lines(*out);
    for (std::string id; lines >> id;) ids.insert(id);
  }
  return ids;
}

std::string Session::WaitForNewWindow(const std::set<std::string>& before, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    for (const auto& id : VisibleWindows()) {
      if (!before.count(id)) return id;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return {};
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

std::string Session::ChooseInFileChooser(const std::string& chooser, const std::string& path, const std::string& next,
                                         int keyDelayMs) {
  // Keys typed before the chooser has drawn itself, or before its location
  // entry is up, are lost on a busy machine: the path goes in only once the
  // entry has appeared on the screen. Ctrl+L is pressed again when nothing
  // changed (the key was lost); a path that still went wrong makes the
  // chooser say the folder does not exist, which Return dismisses. The path
  // goes by its Open button (bottom right; Return may go to the entry's
  // completion first); the typed keys come before the click in the queue.
  // A window manager may still move the chooser after it maps: each attempt
  // reads where it is now.
  std::string window;
  for (int attempt = 0; attempt < 3 && window.empty(); ++attempt) {
    const auto chooserRect = WindowGeometry(chooser);
    if (!chooserRect) return {};
    MovePointer(chooserRect->CentreX(), chooserRect->CentreY());
    if (attempt > 0) Key("Return");
    const std::string drawn = WaitSettled(*chooserRect);
    if (drawn.empty()) return {};
    bool located = false;
    for (int press = 0; press < 5 && !located; ++press) {
      Key("ctrl+l");
      located = !WaitSettled(*chooserRect, drawn, 5000).empty();
    }
    if (!located) return {};
    Key("ctrl+a");
    Type(path, keyDelayMs);
    // A click that only closed the entry's completion pop-up opens nothing:
    // Open is clicked again while the chooser stays.
    for (int click = 0; click < 3 && window.empty(); ++click) {
      if (click > 0 && !VisibleWindows().count(chooser)) {
        window = WaitForWindow(next, 15000);
        break;
      }
      Click(chooserRect->right - 50, chooserRect->bottom - 23);
      window = WaitForWindow(next, 5000);
    }
  }
  return window;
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
  const std::string dialog = ChooseInFileChooser(chooser, file, "^Compress files$");
  if (dialog.empty() || !WaitForLog(p, "element btn_file_compress")) return {};
  return dialog;
}

std::string Session::WaitForWindow(const std::string& namePattern, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    if (auto out = RunCapture({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", namePattern}, 3000)) {
      std::istringstream lines(*out);
      std::string id;
      if (lines >> id) return id;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

std::optional<Rect> Session::WindowGeometry(const std::string& windowId) {
  auto out = RunCapture({"/usr/bin/xdotool", "getwindowgeometry", "--shell", windowId});
  if (!out) return std::nullopt;
  std::map<std::string, int> v;
  std::istringstream lines(*out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  }
  return Rect{v["X"], v["Y"], v["X"] + v["WIDTH"], v["Y"] + v["HEIGHT"]};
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
  const Rect r = elements.at(name);
  Click(window.left + r.CentreX(), window.top + r.CentreY());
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
