/*
 * Tests the XDG folder lookups against a temporary home for each test. SetUp points HOME at
 * root/home and clears XDG_DATA_HOME and XDG_CONFIG_HOME so the defaults apply, and TearDown
 * removes the tree. The tests change the process environment, so each one relies on SetUp
 * resetting it.
 */
#include "platform/base/KnownFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class KnownFolders : public testing::Test {
 protected:
  void SetUp() override {
    // The process id plus the test name keeps concurrent runs and separate tests from sharing a
    // folder.
    root = fs::temp_directory_path() / ("tw-known-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "home");
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(KnownFolders, XdgDefaultsFollowHome) {
  EXPECT_EQ(tw::DataHomeDir(), (root / "home/.local/share").string());
  EXPECT_EQ(tw::ConfigHomeDir(), (root / "home/.config").string());
  ::setenv("XDG_DATA_HOME", (root / "data/").c_str(), 1);
  // The trailing slash of the variable is dropped from the result.
  EXPECT_EQ(tw::DataHomeDir(), (root / "data").string());
  ::setenv("XDG_DATA_HOME", "relative/path", 1);  // ignored: not absolute
  EXPECT_EQ(tw::DataHomeDir(), (root / "home/.local/share").string());
}

TEST_F(KnownFolders, DesktopPrefersUserDirsThenDesktopThenHome) {
  // With no Desktop folder and no user-dirs.dirs file, the home folder itself is returned; later
  // steps add a Desktop folder and then a user-dirs entry with $HOME expanded, and each one takes
  // precedence over the step before.
  EXPECT_EQ(tw::DesktopDir(), (root / "home").string());
  fs::create_directories(root / "home/Desktop");
  EXPECT_EQ(tw::DesktopDir(), (root / "home/Desktop").string());
  fs::create_directories(root / "home/.config");
  fs::create_directories(root / "home/Schreibtisch");
  std::ofstream(root / "home/.config/user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  EXPECT_EQ(tw::DesktopDir(), (root / "home/Schreibtisch").string());
}

TEST_F(KnownFolders, ProgramDirHoldsTheRunningProgram) {
  EXPECT_TRUE(fs::exists(fs::path(tw::ProgramDir()) / fs::path(tw::ProgramPath()).filename()));
}

}  // namespace
