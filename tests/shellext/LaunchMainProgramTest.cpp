/*
 * Tests that launching the main program for a shell verb writes a selection list file under the
 * data folder and starts the program with the verb and the list's name, against a shell script
 * that records what it received. The fixture builds a throwaway home with a placeholder library
 * and, on demand, that script. Each test builds a CShellMenuModel before launching, because its
 * construction sets the module path that the launch and the path getters read. Failures are seen
 * through the message callback, the returned HRESULT, and whether a list file remains.
 */
#include "shellext/LaunchMainProgram.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/base/TextCodec.h"
#include "shellext/CShellMenuModel.h"
#include "shellext/ShellCommandType.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

// Stands in for the main program: records its arguments, its session, its
// standard input, its parent and the list file it was given.
constexpr char kFakeProgram[] =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")\"\n"
    "{ echo \"$#\"; printf '%s\\n' \"$@\"; cut -d' ' -f6 /proc/$$/stat; readlink /proc/$$/fd/0; cut -d' ' -f4 /proc/$$/stat; } > \"$out/args.tmp\"\n"
    "cp \"$XDG_DATA_HOME/TWZip/temp/$2\" \"$out/list\"\n"
    "mv \"$out/args.tmp\" \"$out/args\"\n";

// SetUp and TearDown are also called by hand inside the table-driven tests, so each case gets a
// fresh folder and an empty message list.
class LaunchMainProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<twtest::TempDir>("launch");
    dir_ = folder_->Path();
    // The space in the folder name checks that the program path and its arguments survive quoting.
    app_ = dir_ / "Program Files" / "App";
    fs::create_directories(app_);
    // Only the library's path matters to the model, so an empty file is enough.
    std::ofstream(app_ / "libTWZipExtShell.so") << "";
    ::setenv("HOME", dir_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    // Needed because the looping tests call SetUp again after messages from an earlier case.
    messages_.clear();
  }
  void TearDown() override { folder_.reset(); }

  // Tests pass permissions without the execute bit to get a program file that exists but cannot
  // start.
  void InstallProgram(fs::perms perms = fs::perms::owner_all) {
    std::ofstream(app_ / "TWZip") << kFakeProgram;
    fs::permissions(app_ / "TWZip", perms);
  }

  HRESULT Launch(std::int32_t type, const std::vector<std::wstring>& paths, bool detached) {
    // Caption and text are joined as "caption: text" so a whole message can be compared to one
    // expected string.
    return LaunchMainProgram(type, paths, detached, [this](const std::wstring& text, const std::wstring& caption) {
      messages_.push_back(caption + L": " + text);
    });
  }

  // The fake program's record, once it has written it.
  std::vector<std::string> WaitForArgs() {
    // The script writes its record to a temporary name and renames it, so once "args" exists it is
    // complete; polling every 10 ms up to 30 s covers slow machines.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(app_ / "args")) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the program never ran";
        return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(app_ / "args");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::vector<fs::path> ListFiles() const {
    std::vector<fs::path> files;
    // Returns an empty list rather than throwing when the data folder was never created, as in the
    // failure cases.
    if (fs::exists(dir_ / "data/TWZip/temp")) {
      for (const auto& e : fs::directory_iterator(dir_ / "data/TWZip/temp")) files.push_back(e.path());
    }
    return files;
  }

  std::wstring Module() const { return tw::Utf8ToWideLossy((app_ / "libTWZipExtShell.so").string()); }

  std::unique_ptr<twtest::TempDir> folder_;
  fs::path dir_;
  fs::path app_;
  std::vector<std::wstring> messages_;
};

TEST_F(LaunchMainProgramTest, StartsTheProgramWithVerbAndListName) {
  InstallProgram();
  CShellMenuModel model(Module());
  const std::vector<std::wstring> paths = {L"/a/b c.docx", L"/a/中.docx", L"/a/third.docx"};
  // The script records six lines: the argument count, two arguments (verb and list name), its
  // session id, its standard input and its parent's id.
  ASSERT_EQ(kHrOk, Launch(kShellCompressWord, paths, false));
  // Nothing is left for the host to reap: the program is no child of ours.
  EXPECT_EQ(-1, ::waitpid(-1, nullptr, WNOHANG));
  // ECHILD means this process has no child left at all, so the launcher leaves nothing for the
  // host to wait on.
  EXPECT_EQ(ECHILD, errno);
  const auto args = WaitForArgs();
  ASSERT_EQ(6u, args.size());
  // The last line is the script's parent id, which must not be this process.
  EXPECT_NE(std::to_string(::getpid()), args[5]);
  EXPECT_EQ("2", args[0]);
  EXPECT_EQ("compressword", args[1]);
  // The list file's name is 16 characters long.
  EXPECT_EQ(16u, args[2].size());
  EXPECT_EQ(std::to_string(::getsid(0)), args[3]);  // same session when not detached
  // The data folder the launcher creates is private to the owner (mode 0700).
  EXPECT_EQ(fs::status(dir_ / "data/TWZip").permissions() & fs::perms::all, fs::perms::owner_all);

  const auto files = ListFiles();
  ASSERT_EQ(1u, files.size());
  EXPECT_EQ(args[2], files[0].filename().string());
  const std::string content = twtest::ReadFile(app_ / "list");
  std::size_t lines = 0;
  // Counts CR LF pairs; three paths must give exactly three lines, including the ones with a space
  // and with non-ASCII text.
  for (std::size_t at = 0; (at = content.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(3u, lines);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(LaunchMainProgramTest, DetachedFormRunsInItsOwnSessionWithoutTerminal) {
  InstallProgram();
  // Only the last level of the list folder is left for the launcher to create.
  fs::create_directories(dir_ / "data/TWZip");  // "temp" alone is missing
  CShellMenuModel model(Module());
  ASSERT_EQ(kHrOk, Launch(kShellAddToApp, {L"/a/x.zip"}, true));
  EXPECT_EQ(-1, ::waitpid(-1, nullptr, WNOHANG));
  const auto args = WaitForArgs();
  ASSERT_EQ(6u, args.size());
  EXPECT_NE(std::to_string(::getpid()), args[5]);
  EXPECT_EQ("extractto", args[1]);
  // Detached, the program gets a session of its own and its standard input is /dev/null.
  EXPECT_NE(std::to_string(::getsid(0)), args[3]);
  EXPECT_EQ("/dev/null", args[4]);
}

TEST_F(LaunchMainProgramTest, FailuresShowTheirMessageAndLeaveNoListFile) {
  struct Case {
    const char* what;
    std::int32_t type;
    bool emptyModule;
    bool install;
    bool dataHomeIsAFile;
    const wchar_t* message;  // null: none
  };
  // Every case returns kHrInvalidArg; they differ only in which message, if any, the user sees.
  const Case cases[] = {
      {"type outside the table", 15, false, true, false, nullptr},
      {"module path unknown", kShellExtractFiles, true, true, false, L"TollwickZip: Failed to fetch the contents"},
      {"program missing", kShellExtractFiles, false, false, false,
       L"TollwickZip: Installer integrity check has failed, please redownload and reinstall the sotware!"},
      {"list folder impossible", kShellExtractFiles, false, true, true, nullptr},
  };
  for (const Case& c : cases) {
    // Called per case so each one starts from an empty folder and no messages.
    SetUp();
    if (c.install) InstallProgram();
    // With XDG_DATA_HOME an ordinary file, no folder can be made below it, so the list cannot be
    // written.
    if (c.dataHomeIsAFile) std::ofstream(dir_ / "data") << "";
    CShellMenuModel model(c.emptyModule ? std::wstring() : Module());
    EXPECT_EQ(kHrInvalidArg, Launch(c.type, {L"/a/x.zip"}, false)) << c.what;
    if (c.dataHomeIsAFile) {
      // The folder is named, not the installation blamed.
      ASSERT_EQ(1u, messages_.size()) << c.what;
      EXPECT_EQ(L"TollwickZip: The selection could not be saved in " + tw::Utf8ToWideLossy((dir_ / "data").string()) +
                    L"/TWZip/temp/. Check that this folder can be written.",
                messages_[0]);
    } else if (c.message) {
      EXPECT_EQ(std::vector<std::wstring>{c.message}, messages_) << c.what;
    } else {
      EXPECT_TRUE(messages_.empty()) << c.what;
    }
    // No failure may leave a list file behind.
    EXPECT_TRUE(ListFiles().empty()) << c.what;
    TearDown();
  }
}

TEST_F(LaunchMainProgramTest, AListFolderThatCannotBeWrittenIsNamed) {
  // The superuser can write into a read-only folder, so the case cannot fail for them.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  InstallProgram();
  fs::create_directories(dir_ / "data/TWZip/temp");
  // Read and search stay allowed, so the folder exists and can be listed but no file can be
  // created in it.
  fs::permissions(dir_ / "data/TWZip/temp", fs::perms::owner_read | fs::perms::owner_exec);
  CShellMenuModel model(Module());
  EXPECT_EQ(kHrInvalidArg, Launch(kShellExtractFiles, {L"/a/x.zip"}, false));
  ASSERT_EQ(1u, messages_.size());
  EXPECT_NE(std::wstring::npos, messages_[0].find(L"could not be saved in"));
  fs::permissions(dir_ / "data/TWZip/temp", fs::perms::owner_all);
  EXPECT_TRUE(ListFiles().empty());
}

TEST_F(LaunchMainProgramTest, AProgramThatCannotStartFailsAndTakesItsListAlong) {
  InstallProgram(fs::perms::owner_read | fs::perms::owner_write);
  CShellMenuModel model(Module());
  // The list was written before the start failed, so the launcher must remove it again.
  EXPECT_EQ(kHrInvalidArg, Launch(kShellCompressPdf, {L"/a/x.pdf"}, false));
  EXPECT_TRUE(ListFiles().empty());
  EXPECT_TRUE(messages_.empty());
}

// A program that starts but dies before it takes its list (its loader found
// no library, it crashed) leaves no list behind; one that ends well has
// handed the list on, and it stays for the instance that reads it.
TEST_F(LaunchMainProgramTest, AProgramThatDiesAfterItsStartTakesItsListAlong) {
  struct Case {
    const char* body;
    bool listStays;
  };
  // The first two cases end badly after a successful start; the last ends normally.
  const Case cases[] = {{"exit 127", false}, {"kill -SEGV $$", false}, {"exit 0", true}};
  for (const Case& c : cases) {
    SetUp();
    std::ofstream(app_ / "TWZip") << "#!/bin/sh\n" << c.body << "\n";
    fs::permissions(app_ / "TWZip", fs::perms::owner_all);
    CShellMenuModel model(Module());
    // Starting succeeded in every case, so the launch itself reports success.
    ASSERT_EQ(kHrOk, Launch(kShellExtractHere, {L"/a/x.zip"}, true)) << c.body;
    EXPECT_EQ(-1, ::waitpid(-1, nullptr, WNOHANG)) << c.body;
    // With listStays true the loop condition never fails, so the test waits the full second to
    // show the list is not removed later; otherwise it waits up to 20 s for the list to vanish.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(c.listStays ? 1 : 20);
    while ((c.listStays || !ListFiles().empty()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(c.listStays ? 1u : 0u, ListFiles().size()) << c.body;
    TearDown();
  }
}

TEST(ShellModulePathTest, OverlongModulePathIsRefusedNotCut) {
  // A path of 316 characters is refused outright, so the getter returns an empty string instead of
  // a shortened path.
  CShellMenuModel model(L"/" + std::wstring(300, L'm') + L"/libTWZipExt.so");
  EXPECT_EQ(L"", GetShellModulePath());
  CShellMenuModel fine(L"/opt/app/libTWZipExt.so");
  EXPECT_EQ(L"/opt/app/libTWZipExt.so", GetShellModulePath());
  // The icon path is the module path followed by ", 0".
  EXPECT_EQ(L"/opt/app/libTWZipExt.so, 0", GetShellMenuIconPath());
}

TEST(ShellModulePathTest, ModulePathOfFindsTheFileHoldingTheCode) {
  // The address of a function in this test binary must resolve to an absolute path.
  const std::wstring path = ModulePathOf(reinterpret_cast<const void*>(&GetShellModulePath));
  EXPECT_FALSE(path.empty());
  EXPECT_EQ(L'/', path.front());
}

}  // namespace
