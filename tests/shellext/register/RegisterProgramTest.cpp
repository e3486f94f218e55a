// The registration program as an installation has it, a copy in a folder of
// its own, writing the machine's store (the data folder) or, with --user,
// the user's, against a private configuration folder.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// The exit status; what the program wrote to its standard output goes to `out`.
int RunRegister(const fs::path& program, std::vector<std::string> args, std::string* out = nullptr) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gint status = 0;
  gchar* written = nullptr;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, out ? &written : nullptr,
                    nullptr, &status, nullptr)) {
    return -1;
  }
  if (out) *out = written ? written : "";
  g_free(written);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Dump(const std::string& path) {
  tw::Registry registry(std::make_unique<tw::FileRegistryBackend>(path));
  return registry.Dump();
}

// The program copied into home's "app" folder, with home as the user's.
fs::path InstallIn(const twtest::TempDir& home) {
  ::setenv("HOME", home.Path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  const fs::path app = fs::canonical(home.Path()) / "app";
  fs::create_directories(app);
  fs::copy_file(twtest::BinaryDir() + "/bin/twzip-shellext-register", app / "twzip-shellext-register");
  return app / "twzip-shellext-register";
}

TEST(RegisterProgramTest, WritesBothLibrariesAndTakesThemBackTwiceTheSame) {
  twtest::TempDir home("register");
  const fs::path program = InstallIn(home);
  const fs::path app = program.parent_path();

  struct Case {
    const char* what;
    std::vector<std::string> flags;
    std::string store;
    std::string other;
  };
  const Case cases[] = {{"machine", {}, (app / "registry").string(), tw::UserRegistryPath()},
                        {"user", {"--user"}, tw::UserRegistryPath(), (app / "registry").string()}};
  for (const Case& c : cases) {
    ASSERT_EQ(0, RunRegister(program, c.flags)) << c.what;
    const std::string registered = Dump(c.store);
    EXPECT_NE(std::string::npos, registered.find("InprocServer32]\n@=\"" + app.string() + "/libTWZipExtShell.so\""));
    EXPECT_NE(std::string::npos, registered.find("InprocServer32]\n@=\"" + app.string() + "/libTWZipExt.so\""));
    EXPECT_NE(std::string::npos, registered.find("[Software\\Classes\\AllFilesystemObjects\\shell\\TWZipExtShell]"));
    EXPECT_NE(std::string::npos, registered.find("[Software\\Classes\\*\\shellex\\DragDropHandlers\\TWZipExt]"));
    EXPECT_EQ(std::string::npos, Dump(c.other).find("TWZipExt")) << c.what << ": the other store stays as it was";
    if (c.flags.empty()) {
      // Every user's file manager reads the machine's store.
      struct stat st{};
      ASSERT_EQ(0, ::stat(c.store.c_str(), &st));
      EXPECT_EQ(0644u, st.st_mode & 0777u);
    }
    ASSERT_EQ(0, RunRegister(program, c.flags));
    EXPECT_EQ(registered, Dump(c.store));

    std::vector<std::string> remove = c.flags;
    remove.push_back("--remove");
    ASSERT_EQ(0, RunRegister(program, remove));
    const std::string removed = Dump(c.store);
    EXPECT_EQ(std::string::npos, removed.find("TWZipExt"));
    EXPECT_EQ(std::string::npos, removed.find("{"));
    ASSERT_EQ(0, RunRegister(program, remove));
    EXPECT_EQ(removed, Dump(c.store));

    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--bogus"}, {"--user", "--user"}}) {
      EXPECT_EQ(2, RunRegister(program, bad));
    }
    EXPECT_EQ(removed, Dump(c.store));
  }
}

// A user id no one else runs as: the ordinary user when the tests run as root.
constexpr uid_t kOrdinaryUser = 61237;

void BecomeOrdinaryUser(gpointer) {
  if (::geteuid() != 0) return;
  if (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 || ::setuid(kOrdinaryUser) != 0) ::_exit(126);
}

// An ordinary user may not write the machine's store of a system install:
// the program says in one line to run it as root, and the store stays.
TEST(RegisterProgramTest, AnOrdinaryUserIsToldToRunItAsRoot) {
  twtest::TempDir home("register-user");
  const fs::path program = InstallIn(home);
  const fs::path app = program.parent_path();
  ASSERT_EQ(0, RunRegister(program, {}));
  const std::string registered = Dump((app / "registry").string());
  // The folder as a system install leaves it: the user reaches it, root alone writes it.
  fs::permissions(home.Path(), fs::perms(0755));
  fs::permissions(app, fs::perms(0555));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--remove"}, {}}) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    gint status = 0;
    gchar* said = nullptr;
    ASSERT_TRUE(g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, BecomeOrdinaryUser, nullptr, nullptr,
                             &said, &status, nullptr));
    const std::string text = said ? said : "";
    g_free(said);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << text;
    const std::string hint = "run it as root: sudo " + program.string() + (args.empty() ? "\n" : " --remove\n");
    EXPECT_NE(std::string::npos, text.find(hint)) << text;
    EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n')) << text;
    EXPECT_EQ(registered, Dump((app / "registry").string()));
  }
  fs::permissions(app, fs::perms(0755));
}

// The help says what a user's removal cannot do, and changes no store.
TEST(RegisterProgramTest, HelpSaysThatAUserRemovalOnlyUndoesTheUsersOwn) {
  twtest::TempDir home("register-help");
  const fs::path program = InstallIn(home);
  std::string help;
  EXPECT_EQ(0, RunRegister(program, {"--user", "--help"}, &help));
  EXPECT_NE(std::string::npos, help.find("--user --remove  takes back only what --user registered")) << help;
  EXPECT_NE(std::string::npos, help.find("cannot\n                   hide the menus")) << help;
  EXPECT_FALSE(fs::exists(program.parent_path() / "registry"));
  EXPECT_FALSE(fs::exists(tw::UserRegistryPath()));
}

}  // namespace
