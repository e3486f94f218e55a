// Starts with a command line the program cannot use, and with a runtime
// folder that is missing or not the user's: the program says why and ends
// (never an invisible instance that swallows every later start), or runs
// with its lock in a private folder of the user's. Under a window manager
// and without one, since a minimised window is the window manager's business.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/e2e/E2eSession.h"
#include "tests/support/TestFiles.h"

namespace e2e {
namespace {

class UnusableCommandLine : public Session, public ::testing::WithParamInterface<Desktop> {};

TEST_P(UnusableCommandLine, SaysWhyEndsAndLetsTheNextStartShowItsWindow) {
  const bool withWindowManager = GetParam() == Desktop::Openbox;
  if (withWindowManager) {
    ASSERT_TRUE(StartWindowManager()) << "openbox did not start";
  }
  // What a newcomer types: a path where a list name belongs, and two unknown arguments.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"extracthere", Root() + "/home/x.7z"}, "it names no file that can be found"},
      {{"--help", "me"}, "the command is unknown"},
  };
  for (const auto& [args, reason] : cases) {
    SCOPED_TRACE(args[0]);
    Program& first = Start(args);
    const std::string tip = WaitForWindow("^Tip$");
    ASSERT_FALSE(tip.empty()) << "no tip says why";
    EXPECT_TRUE(WaitForLog(first, reason));

    // The main window exists and is mapped minimised: listed by the window
    // manager as iconic, or plainly shown where there is none.
    auto found = RunCapture({"/usr/bin/xdotool", "search", "--name", "^TollwickZip$"});
    ASSERT_TRUE(found && !found->empty()) << "no main window at all";
    const std::string main = found->substr(0, found->find('\n'));
    if (withWindowManager) {
      EXPECT_NE(WindowProperty(main, "WM_STATE").find("Iconic"), std::string::npos) << WindowProperty(main, "WM_STATE");
    } else {
      EXPECT_NE(RunCapture({"/usr/bin/xwininfo", "-id", main}).value_or("").find("IsViewable"), std::string::npos);
    }

    // The person reads it and presses Enter: the program ends.
    const auto tipRect = WindowGeometry(tip);
    ASSERT_TRUE(tipRect);
    Click(tipRect->CentreX(), tipRect->top + 10);
    EXPECT_TRUE(RunCapture({"/usr/bin/xdotool", "key", "Return"}));
    ASSERT_TRUE(WaitExit(first)) << "the instance stays alive with nothing to show";
    EXPECT_EQ(first.exitCode, 2);
  }
  // Nothing holds the lock any more: a plain start shows its window.
  Program& next = Start({});
  EXPECT_FALSE(WaitForMainWindow().empty()) << Log(next);
}

INSTANTIATE_TEST_SUITE_P(Desktops, UnusableCommandLine, ::testing::Values(Desktop::Bare, Desktop::Openbox),
                         [](const auto& info) { return DesktopName(info.param); });

using RuntimeFolder = Session;

// A runtime folder that is missing, shared or not the user's holds no lock:
// the user's private data folder does, and the hand-over still works.
TEST_F(RuntimeFolder, MissingOrNotPrivateFallsBackToTheDataFolder) {
  const std::string shared = Root() + "/shared-runtime";
  std::filesystem::create_directories(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  for (const std::string& runtime : {Root() + "/no-such-folder", shared}) {
    SCOPED_TRACE(runtime);
    const std::string env = "XDG_RUNTIME_DIR=" + runtime;
    Program& first = Start({}, {env});
    ASSERT_FALSE(WaitForMainWindow().empty()) << Log(first);
    Program& second = Start({"compressgif", "Zz9yXx8wVv7uTt6s"}, {env});
    ASSERT_TRUE(WaitExit(second));
    EXPECT_EQ(second.exitCode, 0) << Log(second);
    EXPECT_TRUE(WaitForLog(first, "command line: \"compressgif\" \"Zz9yXx8wVv7uTt6s\""));
    EXPECT_TRUE(twtest::Exists(Root() + "/data/TWZip/MUTEX_TWZip.lock"));
    EXPECT_FALSE(twtest::Exists(shared + "/MUTEX_TWZip.lock"));
    ASSERT_EQ(::kill(first.pid, SIGTERM), 0);
    ASSERT_TRUE(WaitExit(first));
  }
}

TEST_F(RuntimeFolder, NoFolderForTheLockIsAnErrorWithAMessage) {
  const std::string notAFolder = Root() + "/data-is-a-file";
  twtest::WriteFile(notAFolder, "x");
  Program& p = Start({}, {"XDG_RUNTIME_DIR=" + Root() + "/no-such-folder", "XDG_DATA_HOME=" + notAFolder});
  ASSERT_TRUE(AnswerTip(twtest::kHangLimitMs, "^TollwickZip$")) << "no tip names the folder";
  ASSERT_TRUE(WaitExit(p));
  EXPECT_EQ(p.exitCode, 5);
  EXPECT_NE(Log(p).find("single-instance lock cannot be taken"), std::string::npos) << Log(p);
}

}  // namespace
}  // namespace e2e
