// The program starts: the main window on the display, real clicks, the
// hand-over from later instances (also past hostile clients), the removal
// of selection lists a killed program left, the end on SIGTERM, and the
// headless screenshot of scripts/run.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/shell/handover/CommandLineHandOver.h"
#include "app/shell/startup/StartupSequence.h"
#include "tests/e2e/E2eSession.h"
#include "tests/e2e/FakeTrayHost.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSockets.h"
#include "tests/support/TestPaths.h"

using namespace tw::shell;

namespace e2e {
namespace {

// How many pixels of the picture are the program's main blue (#017FFF).
int BluePixels(const std::string& png) { return ColorPixels(png, 0x01, 0x7F, 0xFF); }

using Startup = Session;

TEST_F(Startup, MainWindowAppearsAndAClickReachesItsButton) {
  Program& first = Start({}, {"TW_REPORT_ELEMENTS=1"});
  const std::string window = WaitForMainWindow();
  ASSERT_FALSE(window.empty()) << "no main window";
  const auto geometry = WindowGeometry(window);
  ASSERT_TRUE(geometry);
  ASSERT_TRUE(WaitForLog(first, "element file_compress_handle"));
  const auto elements = Elements(first);
  ASSERT_TRUE(elements.count("file_compress_handle"));
  for (const char* tile : {"moudle_imagecompress", "moudle_videocompress", "moudle_audiocompress", "moudle_pdfcompress",
                           "moudle_gifcompress", "moudle_pptcompress", "moudle_wordcompress", "moudle_excelcompress"})
    EXPECT_EQ(elements.count(tile), 1u) << "every module has its page, so its tile: " << tile;

  // The window is mapped before its first paint reaches the screen on a busy
  // machine: look again until it shows, for at most 30 s.
  const std::string shot = Root() + "/main.png";
  int blue = 0;
  for (int tries = 0; tries < 60 && blue <= 20000; ++tries) {
    if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Screenshot(shot));
    blue = BluePixels(shot);
  }
  EXPECT_GT(blue, 20000) << "the caption and the compress button are main blue";

  const Rect button = elements.at("file_compress_handle");
  Click(geometry->left + button.CentreX(), geometry->top + button.CentreY());
  EXPECT_TRUE(WaitForLog(first, "add button: file_compress_handle"));
  EXPECT_NE(Log(first).find("no tray host"), std::string::npos);
}

TEST_F(Startup, CloseButtonAsksAndOkEndsTheProgram) {
  Program& first = Start({}, {"TW_REPORT_ELEMENTS=1"});
  const std::string window = WaitForMainWindow();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(WaitForLog(first, "element btn_close"));
  const auto geometry = WindowGeometry(window);
  ASSERT_TRUE(geometry);
  const Rect close = Elements(first).at("btn_close");
  Click(geometry->left + close.CentreX(), geometry->top + close.CentreY());
  // The question "Close the program?" in its tip; Enter answers OK.
  const std::string tip = WaitForWindow("^Tip$");
  ASSERT_FALSE(tip.empty()) << "no close question";
  const auto tipRect = WindowGeometry(tip);
  ASSERT_TRUE(tipRect);
  MovePointer(tipRect->CentreX(), tipRect->CentreY());
  EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "key", "Return"}));
  ASSERT_TRUE(WaitExit(first));
  EXPECT_EQ(first.exitCode, 0);
}

// A list a program was killed before reading goes at the next start; one
// just written, whose later start is about to hand it over, stays.
TEST_F(Startup, AStartRemovesTheListsAKilledProgramLeft) {
  const std::string stale = WriteList({L"/nowhere/a.txt"});
  const std::string fresh = WriteList({L"/nowhere/b.txt"});
  const timespec yesterday{::time(nullptr) - 24 * 3600, 0};
  const timespec times[2] = {yesterday, yesterday};
  ASSERT_EQ(::utimensat(AT_FDCWD, (ListFolder() + stale).c_str(), times, 0), 0);
  Start({});
  ASSERT_FALSE(WaitForMainWindow().empty());
  EXPECT_FALSE(twtest::Exists(ListFolder() + stale)) << "a list no one will read stays";
  EXPECT_TRUE(twtest::Exists(ListFolder() + fresh)) << "a list about to be handed over was removed";
}

TEST_F(Startup, SecondInstanceHandsOverAndEnds) {
  Program& first = Start({});
  ASSERT_FALSE(WaitForMainWindow().empty());
  Program& second = Start({"extract", "Ab3dEf6hIj9kLm0n"});
  ASSERT_TRUE(WaitExit(second));
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_TRUE(WaitForLog(first, "command line: \"extract\" \"Ab3dEf6hIj9kLm0n\""));
  // Without arguments a later start ends at once and hands nothing over.
  Program& third = Start({});
  ASSERT_TRUE(WaitExit(third));
  EXPECT_EQ(third.exitCode, 0);
  EXPECT_EQ(Log(third).find("command line"), std::string::npos);
}

// Opening several archives at once starts one process per file at the same
// moment: every command line reaches the one instance that wins, however
// early the others come while it is still starting.
TEST_F(Startup, TenSimultaneousStartsAllReachOneInstance) {
  std::vector<std::string> names;
  std::vector<Program*> programs;
  for (int i = 0; i < 10; ++i) {
    names.push_back("Simultaneous" + std::to_string(1000 + i));  // 16 letters and digits, no such list
    programs.push_back(&Start({"compressimage", names.back()}));
  }
  Program* running = nullptr;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::vector<bool> ended(programs.size(), false);
  int endedCount = 0;
  while (endedCount < 9 && std::chrono::steady_clock::now() < end) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      if (!ended[i] && WaitExit(*programs[i], 0)) {
        ended[i] = true;
        ++endedCount;
        EXPECT_EQ(programs[i]->exitCode, 0) << Log(*programs[i]);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(endedCount, 9) << "exactly one instance keeps running";
  for (std::size_t i = 0; i < programs.size(); ++i) {
    if (!ended[i]) running = programs[i];
  }
  ASSERT_NE(running, nullptr);
  for (const std::string& name : names) {
    EXPECT_TRUE(WaitForLog(*running, "command line: \"compressimage\" \"" + name + "\"")) << name;
  }
}

// A client that knows the port but not the running instance's token (a web
// page's request, say) is refused, and a real hand-over still gets through.
TEST_F(Startup, HostileClientsDoNotStopARealHandOver) {
  Program& first = Start({});
  ASSERT_FALSE(WaitForMainWindow().empty());
  const auto channel = ReadHandOverChannel();
  ASSERT_TRUE(channel);
  const std::uint16_t port = channel->port;
  const int idle = twtest::ConnectLoopback(port);
  ASSERT_GE(idle, 0);
  const int garbage = twtest::ConnectLoopback(port);
  const std::string junk = "\x01 no frame here, not even UTF-16 \xFF";
  ASSERT_EQ(::send(garbage, junk.data(), junk.size(), MSG_NOSIGNAL), static_cast<ssize_t>(junk.size()));
  const int huge = twtest::ConnectLoopback(port);
  std::string big = channel->token + std::string("/\0/\0|\0|\0", 8);
  big.append(70 * 1024, 'a');
  (void)::send(huge, big.data(), big.size(), MSG_NOSIGNAL);
  EXPECT_TRUE(WaitForLog(first, "frame larger than 64 KiB"));

  // The frame as the body of a browser's request.
  const std::string frame = *EncodeCommandLineFrame({L"doubleClickFile", L"/tmp/posted.zip"});
  const std::string http = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://attacker.example\r\n"
                           "Content-Type: text/plain\r\nContent-Length: " + std::to_string(frame.size()) + "\r\n\r\n";
  const int post = twtest::ConnectLoopback(port);
  ASSERT_GE(post, 0);
  const std::string request = (http.size() % 2 ? http + " " : http) + frame;
  ASSERT_EQ(::send(post, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  ::shutdown(post, SHUT_WR);
  EXPECT_TRUE(WaitForLog(first, "not this instance's token"));

  Program& second = Start({"compressgif", "Zz9yXx8wVv7uTt6s"});
  ASSERT_TRUE(WaitExit(second));
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_TRUE(WaitForLog(first, "command line: \"compressgif\" \"Zz9yXx8wVv7uTt6s\""));
  EXPECT_EQ(Log(first).find("posted.zip"), std::string::npos) << "the posted command line was taken";
  ::close(idle);
  ::close(garbage);
  ::close(huge);
  ::close(post);
}

// A new user: an empty home (no XDG_DATA_HOME, no ~/.local) and a private
// runtime folder, as on a desktop. Nothing made the data folder beforehand.
class FirstStart : public Session {
 protected:
  FirstStart() { dataFolderMade_ = false; }
  void SetUp() override {
    Session::SetUp();
    ::unsetenv("XDG_DATA_HOME");
  }
};

// From the build tree, and installed when the tests have an installed copy;
// also without a runtime folder, where the single-instance lock goes to the
// data folder and makes it first, or makes private the one an earlier run,
// a backup or "mkdir -p" left open to others.
TEST_F(FirstStart, MakesThePrivateDataFolderAndOpensTheMainWindowEachTime) {
  struct Case {
    std::string copy;
    std::vector<std::string> env;
    bool openFolderBefore = false;
  };
  const std::string built = twtest::BinaryDir() + "/bin/TWZip";
  const std::vector<std::string> noRuntime = {"-u", "XDG_RUNTIME_DIR", "TW_REPORT_ELEMENTS=1"};
  std::vector<Case> cases = {{built, {"TW_REPORT_ELEMENTS=1"}}, {built, noRuntime}, {built, noRuntime, true}};
  if (TWZipPath() != built) cases.push_back({TWZipPath(), {"TW_REPORT_ELEMENTS=1"}});
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    program_ = c.copy;
    const std::string home = Root() + "/home-" + std::to_string(i);
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ::setenv("HOME", home.c_str(), 1);
    const std::string folder = home + "/.local/share/TWZip";
    if (c.openFolderBefore) {
      std::filesystem::create_directories(folder);
      ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    }
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE(c.copy + (c.env.size() > 1 ? " without a runtime folder" : "") +
                   (c.openFolderBefore ? " over an open data folder" : "") + ", start " + std::to_string(start));
      Program& program = Start({}, c.env);
      ASSERT_FALSE(WaitForMainWindow().empty()) << Log(program);
      // The main window, not the tip of the same title.
      ASSERT_TRUE(WaitForLog(program, "element file_compress_handle")) << Log(program);
      struct stat st {};
      ASSERT_EQ(::stat(folder.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, 0700u);
      ASSERT_TRUE(twtest::Exists(folder + "/config.ini"));
      EXPECT_EQ(twtest::ReadFile(folder + "/config.ini").substr(0, 2), std::string("\xFF\xFE"));
      ASSERT_EQ(::kill(program.pid, SIGTERM), 0);
      ASSERT_TRUE(WaitExit(program));
      EXPECT_EQ(program.exitCode, 0) << Log(program);
    }
  }
}

// A folder the program needs but cannot make or use is named in a tip, with
// no main window and no word of reinstalling; the start then ends with an
// error. Root may write anywhere, so the paths are made impossible.
TEST_F(FirstStart, AFolderItCannotMakeOrUseIsNamedInATip) {
  struct Case {
    const char* what;
    bool runtimeFolder;
    // Readies the home; the data folder is <home>/.local/share/TWZip.
    std::function<void(const std::string& home)> prepare;
    const char* text;  // %s: the data folder
    int code;
  };
  const std::string elsewhere = Root() + "/elsewhere";
  const auto localIsAFile = [](const std::string& home) { twtest::WriteFile(home + "/.local", "x"); };
  const Case cases[] = {
      {"no runtime folder and ~/.local a file", false, localIsAFile,
       "TollwickZip cannot start: the folder %s cannot be used. Check that it is a folder you own and can write.",
       kExitNoLock},
      {"no runtime folder and the data folder a link to an open folder", false,
       [&](const std::string& home) {
         std::filesystem::create_directories(home + "/.local/share");
         ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
         ASSERT_EQ(::chmod(elsewhere.c_str(), 0755), 0);
         ASSERT_EQ(::symlink(elsewhere.c_str(), (home + "/.local/share/TWZip").c_str()), 0);
       },
       "TollwickZip cannot start: the folder %s cannot be used. Check that it is a folder you own and can write.",
       kExitNoLock},
      {"a runtime folder and ~/.local a file", true, localIsAFile,
       "The data folder %s cannot be created or written. Check that this folder can be written.", kExitNoDataFolder},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const std::string home = Root() + "/home-" + std::to_string(i);
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ::setenv("HOME", home.c_str(), 1);
    c.prepare(home);
    std::vector<std::string> env = {"TW_REPORT_ELEMENTS=1"};
    if (!c.runtimeFolder) env.insert(env.begin(), {"-u", "XDG_RUNTIME_DIR"});
    Program& program = Start({}, env);
    ASSERT_TRUE(WaitForLog(program, "text tip.tip_line ")) << Log(program);
    std::string text = c.text;
    text.replace(text.find("%s"), 2, home + "/.local/share/TWZip");
    EXPECT_EQ(ElementText(program, "tip.tip_line"), text);
    ASSERT_TRUE(AnswerTip(twtest::kHangLimitMs, "^TollwickZip$")) << "no tip window";
    ASSERT_TRUE(WaitExit(program));
    EXPECT_EQ(program.exitCode, c.code) << Log(program);
    EXPECT_EQ(Log(program).find("element file_compress_handle"), std::string::npos) << "a main window opened";
  }
  struct stat st {};
  ASSERT_EQ(::stat(elsewhere.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u) << "the folder the link leads to was changed";
}

TEST_F(Startup, EndsCleanlyWhenTheDesktopAsks) {
  Program& first = Start({});
  ASSERT_FALSE(WaitForMainWindow().empty());
  ASSERT_EQ(::kill(first.pid, SIGTERM), 0);
  ASSERT_TRUE(WaitExit(first));
  EXPECT_EQ(first.exitCode, 0) << Log(first);
  EXPECT_FALSE(ReadHandOverChannel()) << "the port outlived the program";
}

TEST_F(Startup, TrayIconOffersItsMenuWhenTheDesktopHasATray) {
  FakeTrayHost tray;
  ASSERT_TRUE(tray.Ok()) << "no private session bus";
  Program& first = Start({}, {"DBUS_SESSION_BUS_ADDRESS=" + tray.Address()});
  const std::string main = WaitForMainWindow();
  ASSERT_FALSE(main.empty());
  const auto item = tray.WaitForItem(60000);
  ASSERT_TRUE(item) << "no tray item registered";
  EXPECT_EQ(tray.ItemProperty(*item, "Title").value_or(""), "TollwickZip");
  EXPECT_EQ(Log(first).find("no tray host"), std::string::npos);

  auto entries = tray.MenuEntries(*item);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].second, "Hide main window");
  EXPECT_EQ(entries[1].second, "Exit");
  ASSERT_TRUE(tray.ClickMenuEntry(*item, entries[0].first));
  // The window goes away from the screen and the menu offers it back.
  EXPECT_TRUE(WaitForWindowGone(main));
  for (int i = 0; i < 100; ++i) {
    entries = tray.MenuEntries(*item);
    if (!entries.empty() && entries[0].second == "Open main window") break;
    usleep(50000);
  }
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].second, "Open main window");
  ASSERT_TRUE(tray.ClickMenuEntry(*item, entries[0].first));
  EXPECT_FALSE(WaitForMainWindow().empty());
}

TEST_F(Startup, MissingSettingsFileIsRecreatedAndAnUnreadableOneLeftAlone) {
  const std::string config = Root() + "/data/TWZip/config.ini";
  ASSERT_EQ(::unlink(config.c_str()), 0);
  Program& first = Start({});
  ASSERT_FALSE(WaitForMainWindow().empty());
  ASSERT_TRUE(twtest::Exists(config));
  EXPECT_EQ(twtest::ReadFile(config).substr(0, 2), std::string("\xFF\xFE"));
  ASSERT_EQ(::kill(first.pid, SIGTERM), 0);
  ASSERT_TRUE(WaitExit(first));

  // A folder where the file should be cannot be read: defaults, and the
  // folder stays as it is.
  ASSERT_EQ(::unlink(config.c_str()), 0);
  ASSERT_EQ(::mkdir(config.c_str(), 0700), 0);
  Program& second = Start({});
  EXPECT_FALSE(WaitForMainWindow().empty()) << Log(second);
  struct stat st {};
  ASSERT_EQ(::stat(config.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(Startup, RunScriptTakesAScreenshotWithoutDisplay) {
  const std::string shot = Root() + "/run.png";
  const std::string script = twtest::SourceDir() + "/scripts/run";
  auto out = RunCapture({"/usr/bin/env", "-u", "DISPLAY", "TW_RUN_PROGRAM=" + TWZipPath(), script, "--screenshot", shot},
                        60000);
  ASSERT_TRUE(out.has_value());
  ASSERT_TRUE(twtest::Exists(shot));
  EXPECT_GT(BluePixels(shot), 20000);
}

}  // namespace
}  // namespace e2e
