/*
 * Tests the process helpers: the runner's argument joining, start, wait, timed wait, kill and
 * failure codes. It also covers the elevation check by effective user, the replaceable shutdown
 * interface, named shared memory, the single-instance guard and its lock folder, the installation
 * check, the crash-library loader's report, and opening a folder that is missing. Each fixture
 * test runs in a temporary home. Tests that install a RecordingPrompt put back the default with
 * nullptr at the end.
 */
#include <csignal>
#include <cstdint>
#include <string>
#include <unistd.h>

#include "app/core/maker/CFaultKeepDll.h"
#include "app/core/process/CProcessRunner.h"
#include "app/core/process/CSharedMemory.h"
#include "app/core/process/CSingleExe.h"
#include "app/core/files/DesktopOpen.h"
#include "app/core/settings/Installation.h"
#include "app/core/process/ProcessPrivileges.h"
#include "app/core/process/SystemShutdown.h"
#include "tests/app/core/RecordingPrompt.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

using namespace tw::core;

namespace fs = std::filesystem;

namespace {

using ProcessServices = TempHome;

TEST(ProcessRunner, JoinsArgumentsAsTheCommandLineShowsThem) {
  EXPECT_EQ(CProcessRunner::JoinArguments({}), L"");
  // Arguments are joined with spaces, and only one containing a blank gets quotes, so "zip|rar"
  // stays bare. An empty list gives an empty string.
  EXPECT_EQ(CProcessRunner::JoinArguments({L"onFileRelation", L"zip|rar", L"/opt/My Apps/TWZip"}),
            L"onFileRelation zip|rar \"/opt/My Apps/TWZip\"");
}

TEST_F(ProcessServices, RunnerPassesArgumentsUntouchedAndReportsExitCodes) {
  const fs::path out = root / "args.txt";
  CProcessRunner runner;
  const std::wstring weird = L"a \"quoted\" 名字\nline";
  // Under sh -c, $0 is the output path and the rest arrive as "$@", each printed followed by '|'.
  // A Start result of 0 means started.
  ASSERT_EQ(runner.Start(L"/bin/sh", {L"-c", L"printf '%s|' \"$@\" > \"$0\"; exit 5", W(out), L"x y", weird}), 0);
  std::uint32_t code = 0;
  ASSERT_TRUE(runner.Wait(code));
  EXPECT_EQ(code, 5u);
  // The wide argument arrives as UTF-8, with its quotes and newline intact and not split.
  EXPECT_EQ(twtest::ReadFile(out), "x y|a \"quoted\" \xE5\x90\x8D\xE5\xAD\x97\nline|");
  // The first Wait has already reaped the child.
  EXPECT_FALSE(runner.Wait(code));  // nothing left to wait for
}

TEST_F(ProcessServices, RunnerWaitWithATimeOutKillsAProgramThatOverstays) {
  CProcessRunner runner;
  std::uint32_t code = 99;
  bool timedOut = true;
  // WaitFor with nothing started returns false and clears timedOut.
  EXPECT_FALSE(runner.WaitFor(10, code, timedOut));  // nothing started
  EXPECT_FALSE(timedOut);
  const fs::path pidFile = root / "pid";
  // The script writes its own pid, and exec keeps that pid for the sleep.
  ASSERT_EQ(runner.Start(L"/bin/sh", {L"-c", L"echo $$ > \"$0\"; exec sleep 30", W(pidFile)}), 0);
  while (twtest::ReadFile(pidFile).empty()) ::usleep(1000);
  const pid_t child = static_cast<pid_t>(std::stoi(twtest::ReadFile(pidFile)));
  // The 50 ms limit runs out, so the program is killed and the code keeps its earlier value.
  EXPECT_FALSE(runner.WaitFor(50, code, timedOut));
  EXPECT_TRUE(timedOut);
  EXPECT_EQ(code, 99u);
  // Killed and reaped: the process id names nothing of ours any more.
  EXPECT_NE(::kill(child, 0), 0);
  EXPECT_FALSE(runner.Wait(code));
  // One that ends in time reports its code.
  ASSERT_EQ(runner.Start(L"/bin/sh", {L"-c", L"exit 7"}), 0);
  EXPECT_TRUE(runner.WaitFor(60000, code, timedOut));
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(code, 7u);
  // Kill on its own.
  ASSERT_EQ(runner.Start(L"/bin/sleep", {L"30"}), 0);
  EXPECT_TRUE(runner.Kill());
  // Kill succeeds once. The second call finds nothing running.
  EXPECT_FALSE(runner.Kill());
}

TEST_F(ProcessServices, RunnerFailureCodes) {
  CProcessRunner runner;
  EXPECT_EQ(runner.Start(W(root / "missing-program"), {}), CProcessRunner::kProgramNotFound);
  Touch(root / "not-executable", "#!/bin/sh\n");
  EXPECT_EQ(runner.Start(W(root / "not-executable"), {}), CProcessRunner::kStartFailed);
  // 8193 characters joined: refused before anything starts.
  EXPECT_EQ(runner.Start(L"/bin/true", {std::wstring(8193, L'x')}), CProcessRunner::kStartFailed);
  // 4096 + 1 space + 4095 = 8192 joined characters is accepted, one under the 8193 that is refused
  // above.
  EXPECT_EQ(runner.Start(L"/bin/true", {std::wstring(4096, L'x'), std::wstring(4095, L'y')}), 0);
}

TEST(ProcessPrivileges, ElevationFollowsTheEffectiveUser) {
  EXPECT_EQ(IsProcessElevated(::getpid()), ::geteuid() == 0);
  EXPECT_TRUE(IsProcessElevated(1) || ::geteuid() != 0);  // init runs as root
  // A negative pid and a pid with no process both give false.
  EXPECT_FALSE(IsProcessElevated(-5));
  EXPECT_FALSE(IsProcessElevated(0x3FFFFFFF));
}

class FakeShutdown : public ISystemShutdown {
 public:
  explicit FakeShutdown(bool accept) : accept_(accept) {}
  bool PowerOff() override {
    ++calls;
    return accept_;
  }
  int calls = 0;

 private:
  bool accept_;
};

TEST(SystemShutdown, ShutdownAsksTheInstalledInterfaceOnce) {
  auto accepting = std::make_shared<FakeShutdown>(true);
  SetSystemShutdown(accepting);
  EXPECT_TRUE(ShutdownComputer());
  EXPECT_EQ(accepting->calls, 1);
  auto refusing = std::make_shared<FakeShutdown>(false);
  // Setting a new interface replaces the previous one, which is not called again.
  SetSystemShutdown(refusing);
  EXPECT_FALSE(ShutdownComputer());
  EXPECT_EQ(refusing->calls, 1);
  EXPECT_EQ(accepting->calls, 1);
  // nullptr restores a default interface rather than leaving none.
  SetSystemShutdown(nullptr);
  EXPECT_NE(GetSystemShutdown(), nullptr);  // logind again, never called here
  EXPECT_NE(GetSystemShutdown(), refusing);
}

TEST_F(ProcessServices, SharedMemoryCarriesThePortWhileItsOwnerLives) {
  // A zero size or an empty name makes Create fail.
  EXPECT_FALSE(CSharedMemory(L"TWZipSocketSharedMemory", 0).Create());
  EXPECT_FALSE(CSharedMemory(L"", 4).Create());
  CSharedMemory owner(L"TWZipSocketSharedMemory", 4);
  ASSERT_TRUE(owner.Create());
  // Creating again on the same owner still succeeds.
  EXPECT_TRUE(owner.Create());
  const std::uint32_t port = 50123;
  ASSERT_TRUE(owner.Write(&port, sizeof port));
  CSharedMemory reader(L"TWZipSocketSharedMemory", 4);
  ASSERT_TRUE(reader.Open());
  std::uint32_t seen = 0;
  ASSERT_TRUE(reader.Read(&seen, sizeof seen));
  EXPECT_EQ(seen, port);
  owner.Close();
  CSharedMemory late(L"TWZipSocketSharedMemory", 4);
  // Once the owner has closed the memory, a new reader cannot open it.
  EXPECT_FALSE(late.Open());
}

TEST_F(ProcessServices, SingleInstanceGuard) {
  CSingleExe first;
  first.mutexName = L"MUTEX_TWZip";
  first.activate = false;
  EXPECT_TRUE(first.IsFirstInstance());
  // Asking again while already holding the lock still answers true.
  EXPECT_TRUE(first.IsFirstInstance());  // releasing and taking again

  CSingleExe second;
  second.mutexName = L"MUTEX_TWZip";
  second.activate = false;
  EXPECT_FALSE(second.IsFirstInstance());
  // With activation on, a later instance looks for the window (none here) and still answers false.
  second.activate = true;
  second.windowClass = L"MainClsTWZIP";
  second.windowTitle = L"TollwickZip";
  second.waitMs = 0;
  // With activation on and a wait of 0, the answer is still false when no window is found.
  EXPECT_FALSE(second.IsFirstInstance());

  first.Uninit();
  // Once the first holder releases the lock, the second can take it.
  EXPECT_TRUE(second.IsFirstInstance());
  // Reset clears the name and restores the default wait of 120000 and the default title.
  second.Reset();
  EXPECT_TRUE(second.mutexName.empty());
  EXPECT_EQ(second.waitMs, 120000);
  EXPECT_EQ(second.windowTitle, L"TollwickZip");
  SetSingleExeWindowTitle(L"T");
  // SetSingleExeWindowTitle changes the title of the shared instance.
  EXPECT_EQ(CSingleExe::Instance().windowTitle, L"T");
}

// The folder a person is told to check when the lock cannot be taken is the
// one the lock is made in, with a runtime folder and without.
TEST_F(ProcessServices, LockFolderIsWhereTheLockIsMade) {
  for (const bool runtime : {true, false}) {
    SCOPED_TRACE(runtime ? "runtime folder" : "no runtime folder");
    // The second pass removes XDG_RUNTIME_DIR, so the lock falls back to the data folder.
    if (!runtime) ::unsetenv("XDG_RUNTIME_DIR");
    CSingleExe guard;
    guard.mutexName = L"MUTEX_Where";
    ASSERT_EQ(guard.TakeRole(), CSingleExe::Role::First);
    const fs::path folder = root / (runtime ? "runtime" : "data/TWZip");
    EXPECT_EQ(CSingleExe::LockFolder(), W(folder));
    EXPECT_TRUE(fs::exists(folder / "MUTEX_Where.lock"));
  }
}

TEST_F(ProcessServices, InstallationCheck) {
  // The configuration file sits in the product's folder under the data folder.
  EXPECT_EQ(CSrvProduct().GetConfigPath(), W(root / "data/TWZip/config.ini"));
  // Installation is incomplete before the folder exists and still incomplete with only the folder.
  // It is complete after InstallForCurrentUser.
  EXPECT_FALSE(CheckInstallation());
  fs::create_directories(root / "data/TWZip");
  EXPECT_FALSE(CheckInstallation());
  ASSERT_TRUE(InstallForCurrentUser());
  EXPECT_TRUE(CheckInstallation());
}

TEST_F(ProcessServices, MissingCrashLibraryIsReported) {
  auto prompt = std::make_shared<RecordingPrompt>();
  SetUserPrompt(prompt);
  CFaultKeepDll loader(root.string());
  EXPECT_FALSE(loader.Load());
  // The box names the library that could not be loaded, and FreeModule on a loader that loaded
  // nothing still returns true.
  EXPECT_EQ(prompt->boxes, std::vector<std::wstring>{L"提示|无法加载DLL,faultkeep.dll"});
  EXPECT_EQ(loader.GetInterface(), nullptr);
  EXPECT_TRUE(loader.FreeModule());
  SetUserPrompt(nullptr);
}

TEST_F(ProcessServices, OpeningAMissingFolderCreatesItWithoutOpening) {
  auto prompt = std::make_shared<RecordingPrompt>();
  SetUserPrompt(prompt);
  // A missing folder is created and not opened, so the call returns false and no tip is shown.
  EXPECT_FALSE(OpenFolderInExplorer(nullptr, W(root / "made/here")));
  EXPECT_TRUE(fs::is_directory(root / "made/here"));
  EXPECT_TRUE(prompt->tips.empty());
  Touch(root / "file");
  // A folder cannot be made under a regular file. One tip shows the path, says the folder does not
  // exist, and offers confirm and cancel buttons.
  EXPECT_FALSE(OpenFolderInExplorer(nullptr, W(root / "file/sub")));
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].title, L"提示");
  EXPECT_EQ(prompt->tips[0].lines, (std::vector<std::wstring>{W(root / "file/sub"), L"该目录不存在"}));
  EXPECT_EQ(prompt->tips[0].okText, L"确认");
  EXPECT_EQ(prompt->tips[0].cancelText, L"取消");
  SetUserPrompt(nullptr);
}

}  // namespace
