// A page as a person meets it, in the real program: files that reach the
// page while it is open (handed over by a second start, chosen in the file
// chooser, handed over while the chooser is open, once it has closed) get
// rows on screen whose buttons lie inside the list and work; SIGTERM ends
// the program while a chooser is open; a desktop at twice the scale shows
// the normal layout at twice the pixels. Each once without a window
// manager, once under openbox.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/base/TextCodec.h"
#include "platform/process/ProcessSpawn.h"
#include "tests/app/modules/imagegif/gif/GifSamples.h"
#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Pixels of a region that are drawn dark, as text is on the white list.
int DarkPixels(const std::string& png, const Rect& region) {
  const std::string bytes = RegionPixels(png, region);
  int dark = 0;
  for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + i);
    if (p[0] < 110 && p[1] < 110 && p[2] < 110) ++dark;
  }
  return dark;
}

// A screen of its own for the program, bigger than the shared one; DISPLAY
// names it while it lives.
class PrivateScreen {
 public:
  PrivateScreen(int width, int height) {
    if (const char* d = std::getenv("DISPLAY")) previous_ = d;
    for (int n = 140; n < 200 && pid_ < 0; ++n) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (twtest::Exists(socket) || twtest::Exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      tw::SpawnOptions options;
      options.program = "/usr/bin/Xvfb";
      options.argv = {"Xvfb", ":" + std::to_string(n), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
      options.in = options.out = options.err = tw::kNullStream;
      pid_t pid = -1;
      if (tw::SpawnProcess(options, pid) != 0) return;
      for (int i = 0; i < 100 && !twtest::Exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!twtest::Exists(socket)) {
        Stop(pid);
        continue;
      }
      pid_ = pid;
      ::setenv("DISPLAY", (":" + std::to_string(n)).c_str(), 1);
      // The server takes connections a moment after its socket appears.
      for (int i = 0; i < 50 && !RunCapture({"/usr/bin/xdotool", "getdisplaygeometry"}); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~PrivateScreen() {
    if (pid_ < 0) return;
    Stop(pid_);
    ::setenv("DISPLAY", previous_.c_str(), 1);
  }
  bool Running() const { return pid_ >= 0; }

 private:
  static void Stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    int code = 0;
    if (tw::WaitProcessFor(pid, 10000, code) != tw::WaitOutcome::Exited) {
      ::kill(pid, SIGKILL);
      tw::WaitProcess(pid, code);
    }
  }
  pid_t pid_ = -1;
  std::string previous_;
};

class PageRowsE2e : public Session, public ::testing::WithParamInterface<Desktop> {
 protected:
  void SetUp() override {
    Session::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // In the home folder: the chooser takes the short "~/" path, which
    // typing gets right more often than a long one.
    folder_ = Root() + "/home";
    for (const char* name : {"first", "second", "third"})
      twtest::WriteFile(folder_ + "/" + name + ".gif", twtest::MakeGifSample({120, 80, 7, 3, false}));
  }
  void TearDown() override {
    Session::TearDown();
    screen_.reset();  // after the programs and the window manager on it ended
  }

  std::string Gif(const char* title) const { return folder_ + "/" + title + ".gif"; }
  std::string ListOf(std::initializer_list<const char*> titles) {
    std::vector<std::wstring> paths;
    for (const char* t : titles) paths.push_back(tw::Utf8ToWideLossy(Gif(t)));
    return WriteList(paths);
  }
  void StartDesktop() {
    if (GetParam() == Desktop::Openbox) {
      ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
    }
  }

  // Starts the GIF page with the first file; its window.
  std::string OpenGifPage(Program*& program, const std::vector<std::string>& env = {}) {
    std::vector<std::string> all = {"TW_REPORT_ELEMENTS=1"};
    all.insert(all.end(), env.begin(), env.end());
    program = &Start({"compressgif", ListOf({"first"})}, all);
    const std::string main = WaitForMainWindow();
    EXPECT_FALSE(main.empty());
    EXPECT_TRUE(WaitRows(*program, 1));
    return main;
  }
  // Waits until the list's latest report holds `count` rows.
  bool WaitRows(const Program& p, size_t count, int timeoutMs = twtest::kHangLimitMs) {
    return WaitForRows(p, "lv_gif", "name", count, timeoutMs);
  }
  // A second start that hands its files to the running program.
  void HandOver(std::initializer_list<const char*> titles) {
    Program& second = Start({"compressgif", ListOf(titles)});
    ASSERT_TRUE(WaitExit(second));
    EXPECT_EQ(second.exitCode, 0);
  }
  // Clicks the page's add button; the chooser that opens.
  std::string OpenChooser(const Program& p, const std::string& main) {
    const auto rect = WindowGeometry(main);
    EXPECT_TRUE(rect);
    if (!rect) return {};
    const auto before = VisibleWindows();
    ClickElement(p, *rect, "btn_add");
    return WaitForNewWindow(before);
  }
  // Every reported row is drawn with its name, and its buttons lie inside
  // the list, on screen.
  void ExpectRowsOnScreen(const Program& p, const std::string& main, size_t count) {
    const std::string log = Log(p);
    const auto names = ReportedRows(log, "lv_gif", "name");
    const auto starts = ReportedRows(log, "lv_gif", "btn_lvstart");
    const auto removes = ReportedRows(log, "lv_gif", "btn_lvremove");
    ASSERT_EQ(names.size(), count);
    ASSERT_EQ(starts.size(), count);
    ASSERT_EQ(removes.size(), count);
    const Rect list = Elements(p).at("lv_gif");
    const auto window = WindowGeometry(main);
    ASSERT_TRUE(window);
    const std::string shot = Root() + "/rows.png";
    ASSERT_TRUE(Screenshot(shot));
    for (size_t i = 0; i < count; ++i) {
      EXPECT_GT(DarkPixels(shot, OnScreen(names[i], *window)), 10) << "row " << i << " shows no name";
      for (const Rect& button : {starts[i], removes[i]}) {
        EXPECT_GE(button.left, list.left) << "row " << i;
        EXPECT_LE(button.right, list.right) << "row " << i;
        EXPECT_LE(button.bottom, list.bottom) << "row " << i;
      }
    }
  }
  std::string folder_;
  std::unique_ptr<PrivateScreen> screen_;
};

TEST_P(PageRowsE2e, FilesReachingAnOpenPageGetRowsWhoseButtonsWork) {
  StartDesktop();
  Program* program = nullptr;
  const std::string main = OpenGifPage(program);
  ASSERT_FALSE(main.empty());

  HandOver({"second"});
  ASSERT_TRUE(WaitRows(*program, 2)) << "the handed-over file got no row";

  const bool listed = PickUntilListed(*program, [&] { return OpenChooser(*program, main); }, "~/third.gif", "lv_gif",
                                      "name", 3, 250);
  ASSERT_TRUE(listed) << "the chosen file got no row";
  ExpectRowsOnScreen(*program, main, 3);

  // The last row's own start button, at the window's own size, runs that
  // file alone.
  const auto window = WindowGeometry(main);
  ASSERT_TRUE(window);
  const Rect start = ReportedRows(Log(*program), "lv_gif", "btn_lvstart").back();
  Click(window->left + start.CentreX(), window->top + start.CentreY());
  std::string third;
  for (int i = 0; i < 300 && third.empty(); ++i) {
    third = PageOutputOf(folder_, "third", "gif");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(third.empty()) << "the row's start button ran nothing";
  EXPECT_TRUE(PageOutputOf(folder_, "first", "gif").empty());
  EXPECT_TRUE(PageOutputOf(folder_, "second", "gif").empty());
}

TEST_P(PageRowsE2e, AnOpenChooserNeitherHoldsAHandOverNorAnEnd) {
  StartDesktop();
  Program* program = nullptr;
  const std::string main = OpenGifPage(program);
  ASSERT_FALSE(main.empty());
  const std::string chooser = OpenChooser(*program, main);
  ASSERT_FALSE(chooser.empty()) << "no file chooser";

  // Taken while the chooser stays open, and listed once it has closed.
  HandOver({"second"});
  ASSERT_TRUE(VisibleWindows().count(chooser));
  const auto chooserRect = WindowGeometry(chooser);
  ASSERT_TRUE(chooserRect);
  MovePointer(chooserRect->CentreX(), chooserRect->CentreY());
  Key("Escape");
  ASSERT_TRUE(WaitForWindowGone(chooser));
  EXPECT_TRUE(WaitRows(*program, 2)) << "the file handed over while the chooser was open got no row";
  ExpectRowsOnScreen(*program, main, 2);

  ASSERT_FALSE(OpenChooser(*program, main).empty()) << "no file chooser the second time";
  const auto sent = Clock::now();
  ASSERT_EQ(::kill(program->pid, SIGTERM), 0);
  // A bound a hang cannot meet, with room for a sanitizer build's slow exit
  // on a busy machine.
  ASSERT_TRUE(WaitExit(*program)) << "SIGTERM did not end the program while its chooser was open";
  EXPECT_LT(Clock::now() - sent, std::chrono::seconds(30));
}

// A desktop at 200 % (GDK_SCALE=2): the window is the 100 % layout (about
// 1056 logical pixels wide) drawn at twice the pixels, whole on the screen.
TEST_P(PageRowsE2e, ADoubledDesktopScaleShowsTheNormalLayoutAtTwiceThePixels) {
  screen_ = std::make_unique<PrivateScreen>(3200, 2000);
  ASSERT_TRUE(screen_->Running()) << "no screen of our own";
  StartDesktop();
  Program* program = nullptr;
  const std::string main = OpenGifPage(program, {"GDK_SCALE=2"});
  ASSERT_FALSE(main.empty());
  const auto window = WindowGeometry(main);
  ASSERT_TRUE(window);
  const auto elements = Elements(*program);
  ASSERT_TRUE(elements.count("btn_convert"));
  ASSERT_TRUE(elements.count("lv_gif"));
  const Rect convert = elements.at("btn_convert");
  const int width = window->right - window->left;
  EXPECT_GE(width, 2 * 1000);
  EXPECT_LE(width, 2 * 1100) << "the layout is scaled twice";
  // The right-most element lies on the window, and is drawn there.
  EXPECT_LE(2 * convert.right, width);
  const std::string shot = Root() + "/scaled.png";
  ASSERT_TRUE(Screenshot(shot));
  const Rect onScreen = OnScreen(convert, *window, 2);
  const int area = (onScreen.right - onScreen.left) * (onScreen.bottom - onScreen.top);
  EXPECT_GT(ColorPixels(shot, 0x01, 0x7F, 0xFF, onScreen), area / 2) << "the start button is not drawn";
  // The rows' buttons too.
  const Rect remove = ReportedRows(Log(*program), "lv_gif", "btn_lvremove").at(0);
  EXPECT_LE(remove.right, elements.at("lv_gif").right);
}

INSTANTIATE_TEST_SUITE_P(Desktops, PageRowsE2e, ::testing::Values(Desktop::Bare, Desktop::Openbox),
                         [](const auto& info) { return DesktopName(info.param); });

}  // namespace
}  // namespace e2e
