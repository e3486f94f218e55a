// The registration step as cmake --install runs it: the program from the
// build tree against a private configuration folder.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/base/KnownFolders.h"
#include "platform/registry/FileRegistryBackend.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

int RunRegister(const std::string& argument) {
  std::string program = twtest::BinaryDir() + "/bin/twzip-shellext-register";
  std::string arg = argument;
  char* argv[] = {program.data(), argument.empty() ? nullptr : arg.data(), nullptr};
  gint status = 0;
  if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr, &status, nullptr)) {
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Dump() {
  tw::Registry registry(std::make_unique<tw::FileRegistryBackend>(tw::UserRegistryPath()));
  return registry.Dump();
}

TEST(RegisterProgramTest, WritesBothLibrariesAndTakesThemBackTwiceTheSame) {
  twtest::TempDir home("register");
  ::setenv("HOME", home.Path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  const std::string bin = fs::canonical(twtest::BinaryDir() + "/bin").string();

  ASSERT_EQ(0, RunRegister(""));
  const std::string registered = Dump();
  EXPECT_NE(std::string::npos, registered.find("InprocServer32]\n@=\"" + bin + "/libTWZipExtShell.so\""));
  EXPECT_NE(std::string::npos, registered.find("InprocServer32]\n@=\"" + bin + "/libTWZipExt.so\""));
  EXPECT_NE(std::string::npos, registered.find("[Software\\Classes\\AllFilesystemObjects\\shell\\TWZipExtShell]"));
  EXPECT_NE(std::string::npos, registered.find("[Software\\Classes\\*\\shellex\\DragDropHandlers\\TWZipExt]"));
  ASSERT_EQ(0, RunRegister(""));
  EXPECT_EQ(registered, Dump());

  ASSERT_EQ(0, RunRegister("--remove"));
  const std::string removed = Dump();
  EXPECT_EQ(std::string::npos, removed.find("TWZipExt"));
  EXPECT_EQ(std::string::npos, removed.find("{"));
  ASSERT_EQ(0, RunRegister("--remove"));
  EXPECT_EQ(removed, Dump());

  EXPECT_EQ(2, RunRegister("--bogus"));
  EXPECT_EQ(removed, Dump());
}

}  // namespace
