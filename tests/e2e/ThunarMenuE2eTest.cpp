// The Xfce file manager's menu, end to end: the real file manager under the
// test display and a window manager, with the built extension in a private
// extension folder, a right-click on an archive and a click on "Extract to
// the current folder" with real X input; the real TWZip then extracts the
// archive beside it.
//
// The file manager (4.18 in Debian 12) reads no extension folder from the
// environment, only its own; the private folder is therefore mounted over
// its own in a user and mount namespace of the file manager alone. Where
// namespaces are not allowed the test says so and skips: the extension must
// then be installed into the file manager's folder as root.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <iostream>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "platform/process/ProcessSpawn.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The colour that fills the menu icon's middle row at menu size; found only
// where the icon is drawn.
constexpr int kIconRed = 0x41, kIconGreen = 0x88, kIconBlue = 0xE2;

bool WaitReaped(pid_t pid, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
    if (r == pid || r < 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Rows (screen y) of the rectangle where the after-picture differs from the
// before-picture and `keep` holds for the after-pixel, in bands of
// neighbouring rows: {first row, last row, leftmost x, rightmost x}.
struct Band {
  int top, bottom, left, right;
};
std::vector<Band> ChangedBands(const std::string& before, const std::string& after, const Rect& area,
                               bool (*keep)(const unsigned char*)) {
  const std::string a = RegionPixels(before, area);
  const std::string b = RegionPixels(after, area);
  const int width = area.right - area.left;
  std::vector<Band> bands;
  if (a.size() != b.size() || b.empty()) return bands;
  for (int y = 0; y < area.bottom - area.top; ++y) {
    int left = -1, right = -1;
    for (int x = 0; x < width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
      const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
      if (a.compare(at, 3, b, at, 3) != 0 && keep(p)) {
        if (left < 0) left = x;
        right = x;
      }
    }
    if (left < 0) continue;
    const int row = area.top + y;
    if (!bands.empty() && row - bands.back().bottom <= 3) {
      bands.back().bottom = row;
      bands.back().left = std::min(bands.back().left, area.left + left);
      bands.back().right = std::max(bands.back().right, area.left + right);
    } else {
      bands.push_back({row, row, area.left + left, area.left + right});
    }
  }
  return bands;
}

bool AnyPixel(const unsigned char*) { return true; }
bool IconPixel(const unsigned char* p) {
  return std::abs(p[0] - kIconRed) <= 24 && std::abs(p[1] - kIconGreen) <= 24 && std::abs(p[2] - kIconBlue) <= 24;
}

class ThunarMenu : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    if (IsSkipped()) return;
    if (!twtest::Exists("/usr/bin/thunar")) GTEST_SKIP() << "thunar is not installed";
    if (!RunCapture({"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/true"})) {
      GTEST_SKIP() << "no user namespaces here: install libTWZipExt.so into " << TW_THUNARX_DIR
                   << " as root to run this test";
    }
    // Orphans of the file manager (the program it starts detached) become
    // this process's children, so the test can end and reap them.
    ASSERT_EQ(0, ::prctl(PR_SET_CHILD_SUBREAPER, 1));
  }

  void TearDown() override {
    for (const std::string& window : {thunarWindow_, programWindow_}) {
      if (window.empty()) continue;
      if (auto pid = RunCapture({"/usr/bin/xdotool", "getwindowpid", window})) {
        const pid_t id = std::atoi(pid->c_str());
        if (id > 0) ::kill(id, SIGTERM);
      }
    }
    // The session runner ends its bus once the file manager has ended; ended
    // first, it would leave the bus daemon behind.
    if (thunar_ > 0 && !WaitReaped(thunar_, 15000)) {
      ::kill(thunar_, SIGTERM);
      if (!WaitReaped(thunar_, 10000)) {
        ::kill(thunar_, SIGKILL);
        WaitReaped(thunar_, 5000);
      }
    }
    if (HasFailure()) std::cerr << "--- file manager's output:\n" << twtest::ReadFile(Root() + "/thunar.log");
    // The adopted orphans, ended above.
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (::waitpid(-1, nullptr, WNOHANG) >= 0 && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Session::TearDown();
  }

  // The extension as a build tree has it: the library in a folder with the
  // program and the icons, a link to it in the extension folder, and its
  // registration for the session's user.
  std::string InstallExtension() {
    const std::string build = twtest::BinaryDir();
    // A sanitized tree builds a copy without the sanitizers for this test.
    std::string library = build + "/tests/e2e-thunar/libTWZipExt.so";
    if (!twtest::Exists(library)) library = build + "/bin/libTWZipExt.so";
    const fs::path app = Root() + "/app";
    const fs::path extensions = Root() + "/extensions";
    fs::create_directories(app);
    fs::create_directories(extensions);
    fs::copy_file(library, app / "libTWZipExt.so");
    fs::create_symlink(build + "/bin/TWZip", app / "TWZip");
    fs::create_symlink(build + "/bin/icons", app / "icons");
    fs::create_symlink(app / "libTWZipExt.so", extensions / "libTWZipExt.so");
    fs::copy_file(build + "/bin/twzip-shellext-register", app / "twzip-shellext-register");
    EXPECT_TRUE(twtest::RunProgram({(app / "twzip-shellext-register").string(), "--user"}));
    return extensions.string();
  }

  void StartThunar(const std::string& extensions, const std::string& folder) {
    // Menu pictures on, as desktops set them, so the entries show their icon.
    fs::create_directories(Root() + "/config/gtk-3.0");
    twtest::WriteFile(Root() + "/config/gtk-3.0/settings.ini", "[Settings]\ngtk-menu-images=true\n");
    tw::SpawnOptions options;
    options.program = "/usr/bin/unshare";
    options.argv = {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/sh", "-c",
                    "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"", "sh", extensions, TW_THUNARX_DIR,
                    "/usr/bin/dbus-run-session", "--", "/usr/bin/thunar", folder};
    // Its output goes to a file: the bus daemons and the program it starts
    // would otherwise hold the test's output open after the test.
    const int log = ::open((Root() + "/thunar.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(log, 0);
    options.in = tw::kNullStream;
    options.out = log;
    options.err = log;
    const int started = tw::SpawnProcess(options, thunar_);
    ::close(log);
    ASSERT_EQ(0, started);
  }

  pid_t thunar_ = -1;
  std::string thunarWindow_;
  std::string programWindow_;
};

TEST_F(ThunarMenu, ExtractToTheCurrentFolderFromTheRightClickMenu) {
  ASSERT_TRUE(StartWindowManager());
  const std::string folder = Root() + "/menu-files";
  fs::create_directories(folder);
  twtest::WriteFile(folder + "/hello.txt", "hello from the menu");
  ASSERT_TRUE(RunCapture({"/usr/bin/zip", "-q", "-j", folder + "/test.zip", folder + "/hello.txt"}));
  fs::remove(folder + "/hello.txt");

  ASSERT_NO_FATAL_FAILURE(StartThunar(InstallExtension(), folder));
  thunarWindow_ = WaitForWindow("^menu-files - Thunar$");
  ASSERT_FALSE(thunarWindow_.empty()) << "the file manager did not open its window";
  const auto window = WindowGeometry(thunarWindow_);
  ASSERT_TRUE(window);
  ASSERT_TRUE(RunCapture({"/usr/bin/xdotool", "windowactivate", "--sync", thunarWindow_}));

  // Where the archive is: what a select-all changes at the top of the view.
  const std::string unselected = Root() + "/unselected.png";
  ASSERT_FALSE(WaitSettled(*window).empty());
  ASSERT_TRUE(Screenshot(unselected));
  Key("ctrl+a");
  const std::string selected = Root() + "/selected.png";
  std::vector<Band> item;
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (item.empty() && Clock::now() < end) {
    ASSERT_TRUE(Screenshot(selected));
    item = ChangedBands(unselected, selected, *window, AnyPixel);
  }
  ASSERT_FALSE(item.empty()) << "the archive was not selected";
  const Band file = item.front();  // the status bar changes too, below it
  MovePointer((file.left + file.right) / 2, (file.top + file.bottom) / 2);

  const std::string closed = Root() + "/closed.png";
  ASSERT_TRUE(Screenshot(closed));
  ASSERT_TRUE(RunCapture({"/usr/bin/xdotool", "click", "3"}));
  // The menu's four entries for one archive, each with the icon: the second
  // is "Extract to the current folder".
  const Rect screen{0, 0, 1600, 1000};
  const std::string open = Root() + "/menu.png";
  std::vector<Band> icons;
  const auto menuEnd = Clock::now() + std::chrono::seconds(20);
  while (icons.size() != 4 && Clock::now() < menuEnd) {
    ASSERT_TRUE(Screenshot(open));
    icons = ChangedBands(closed, open, screen, IconPixel);
  }
  ASSERT_EQ(4u, icons.size()) << "the menu does not show the four archive entries with their icon";
  const Band extractHere = icons[1];
  Click(extractHere.right + 60, (extractHere.top + extractHere.bottom) / 2);

  // The program extracts beside the archive and shows its progress window.
  const auto done = Clock::now() + std::chrono::seconds(60);
  while (!twtest::Exists(folder + "/hello.txt") && Clock::now() < done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  programWindow_ = WaitForWindow("^Extraction progress$");
  EXPECT_EQ("hello from the menu", twtest::ReadFile(folder + "/hello.txt"));
  EXPECT_TRUE(twtest::Exists(folder + "/test.zip"));
  EXPECT_FALSE(programWindow_.empty()) << "no progress window of TWZip";
}

}  // namespace
}  // namespace e2e
