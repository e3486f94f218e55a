/*
 * Exercises the file-backed registry through Registry. Values land in a text store that starts
 * with a version line, has escaped quotes, backslashes and control characters, and reads back
 * exactly. The file and its folder get owner-only modes. A missing store reads as empty and is not
 * created, while a corrupt or linked store is refused and left untouched. Several processes
 * writing at once lose no key, and a transaction keeps its changes, and the lock, until Commit.
 * ParseRegistry is also tried alone on malformed text.
 */
#include "platform/registry/FileRegistryBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryText.h"
#include "tests/support/TestFiles.h"

namespace tw {
namespace {

class FileRegistryBackendTest : public ::testing::Test {
 protected:
  // The store sits inside a TWZip folder that does not exist yet, so each test sees whether the
  // backend creates it.
  void SetUp() override { path_ = (dir_ / "TWZip/registry").string(); }

  // Each call builds a new backend over the same path, so a second Open starts from the file.
  Registry Open() const { return Registry(std::make_unique<FileRegistryBackend>(path_)); }

  twtest::TempDir folder_{"regfile"};
  // Declared after folder_, and members initialise in declaration order, so the folder already
  // exists when its path is taken.
  const std::filesystem::path dir_ = folder_.Path();
  std::string path_;
};

TEST_F(FileRegistryBackendTest, ValuesSurviveInTheFileWithEscapes) {
  const std::wstring awkward = L"\"C:\\x\\TWZip.exe\" doubleClickFile \"%1\"\n\t中文";
  {
    Registry reg = Open();
    RegistryKey key;
    // Creating A\B also records its parent, which is why the file holds an empty [A] section
    // before [A\B].
    ASSERT_EQ(kRegSuccess, reg.CreateKey(Registry::Root(RegRoot::CurrentUser), L"A\\B", kKeyAllAccess, &key));
    ASSERT_EQ(kRegSuccess, reg.SetStringValue(key, L"", awkward));
    ASSERT_EQ(kRegSuccess, reg.SetStringValue(key, L"Quote\"Name", L"v"));
  }
  // The default value is written as @; quotes and backslashes get a backslash, newline and tab
  // become hex escapes, and the Chinese characters pass through unchanged.
  EXPECT_EQ(
      "TWZip registry 1\n"
      "[A]\n"
      "[A\\B]\n"
      "@=\"\\\"C:\\\\x\\\\TWZip.exe\\\" doubleClickFile \\\"%1\\\"\\x0A\\x09中文\"\n"
      "\"Quote\\\"Name\"=\"v\"\n",
      twtest::ReadFile(path_));
  struct stat st{};
  ASSERT_EQ(0, ::stat(path_.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  ASSERT_EQ(0, ::stat((dir_ / "TWZip").c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 0777);

  Registry again = Open();
  RegistryKey key;
  // Opening by a\b finds the key created as A\B, so lookup here ignores letter case.
  ASSERT_EQ(kRegSuccess, again.OpenKey(Registry::Root(RegRoot::CurrentUser), L"a\\b", kKeyRead, &key));
  std::wstring data;
  ASSERT_EQ(kRegSuccess, again.QueryStringValue(key, L"", 260, &data));
  EXPECT_EQ(awkward, data);
}

TEST_F(FileRegistryBackendTest, AMissingStoreReadsAsEmptyAndWritesNothing) {
  Registry reg = Open();
  RegistryKey key;
  // A missing store gives not-found for the key, and Dump shows only the version line.
  EXPECT_EQ(kRegFileNotFound, reg.OpenKey(Registry::Root(RegRoot::ClassesRoot), L".zip", kKeyRead, &key));
  EXPECT_EQ("TWZip registry 1\n", reg.Dump());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "TWZip"));
}

TEST_F(FileRegistryBackendTest, ACorruptStoreIsReportedAndNeverOverwritten) {
  std::filesystem::create_directories(dir_ / "TWZip");
  // The value's closing quote is missing, so this text cannot be parsed.
  const std::string corrupt = "TWZip registry 1\n[A]\n@=\"unterminated\n";
  std::ofstream(path_, std::ios::binary) << corrupt;
  Registry reg = Open();
  RegistryKey key;
  EXPECT_EQ(kRegBadDb, reg.CreateKey(Registry::Root(RegRoot::CurrentUser), L"B", kKeyAllAccess, &key));
  EXPECT_EQ(kRegBadDb, reg.OpenKey(Registry::Root(RegRoot::CurrentUser), L"A", kKeyRead, &key));
  // Unlike a missing store, a corrupt one dumps as empty, and neither call may rewrite the file.
  EXPECT_EQ("", reg.Dump());
  EXPECT_EQ(corrupt, twtest::ReadFile(path_));
}

// Four forked children each create 25 keys of their own; if any save dropped another writer's
// keys, the file would hold fewer than 4 × 25 = 100 top-level keys.
TEST_F(FileRegistryBackendTest, WritersInSeveralProcessesLoseNothing) {
  constexpr int kWriters = 4;
  constexpr int kKeysEach = 25;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child ends with _exit, so it runs no teardown inherited from the parent, and its status
    // says whether any of its 50 calls failed.
    if (pid == 0) {
      Registry reg = Open();
      int failures = 0;
      for (int k = 0; k < kKeysEach; ++k) {
        RegistryKey key;
        const std::wstring name = L"W" + std::to_wstring(w) + L"K" + std::to_wstring(k);
        failures += reg.CreateKey(Registry::Root(RegRoot::CurrentUser), name, kKeyAllAccess, &key) != kRegSuccess;
        failures += reg.SetStringValue(key, L"", name) != kRegSuccess;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto tree = ParseRegistry(twtest::ReadFile(path_));
  ASSERT_TRUE(tree);
  EXPECT_EQ(static_cast<std::size_t>(kWriters * kKeysEach), tree->children.size());
}

TEST_F(FileRegistryBackendTest, ATransactionWritesOnceAtCommitAndHoldsOthersOff) {
  {
    Registry reg = Open();
    RegistryKey key;
    ASSERT_EQ(kRegSuccess, reg.CreateKey(Registry::Root(RegRoot::CurrentUser), L"Before", kKeyAllAccess, &key));
  }
  const std::string before = twtest::ReadFile(path_);
  FileRegistryBackend store(path_);
  // Ownership passes to the Registry below, so a reference is taken first to allow Commit after
  // the move.
  auto owned = store.BeginTransaction();
  FileRegistryTransaction& transaction = *owned;
  Registry reg(std::move(owned));
  for (int i = 0; i < 50; ++i) {
    RegistryKey key;
    ASSERT_EQ(kRegSuccess, reg.CreateKey(Registry::Root(RegRoot::CurrentUser), L"K" + std::to_wstring(i),
                                         kKeyAllAccess, &key));
    ASSERT_EQ(kRegSuccess, reg.SetStringValue(key, L"", L"v"));
  }
  RegistryKey key;
  // K49 exists inside the transaction before anything is written.
  EXPECT_EQ(kRegSuccess, reg.OpenKey(Registry::Root(RegRoot::CurrentUser), L"k49", kKeyRead, &key));
  EXPECT_EQ(before, twtest::ReadFile(path_));  // nothing reached the file yet
  // Another writer waits for the lock.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The lock belongs to the open file, which fork shares: let it go here.
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    Registry other = Open();
    RegistryKey k;
    ::_exit(other.CreateKey(Registry::Root(RegRoot::CurrentUser), L"Other", kKeyAllAccess, &k) == kRegSuccess ? 0
                                                                                                              : 1);
  }
  // A 0 from waitpid with WNOHANG means the child has not ended, so its CreateKey is still held
  // off.
  EXPECT_EQ(0, ::waitpid(child, nullptr, WNOHANG));
  // Commit writes the 50 keys and releases the lock, letting the child add its key.
  EXPECT_EQ(kRegSuccess, transaction.Commit());
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto tree = ParseRegistry(twtest::ReadFile(path_));
  ASSERT_TRUE(tree);
  // Before, the 50 K keys and Other make 52 top-level keys.
  EXPECT_EQ(52u, tree->children.size());
  // Once committed, the Registry built on the transaction answers invalid-handle.
  EXPECT_EQ(kRegInvalidHandle, reg.OpenKey(Registry::Root(RegRoot::CurrentUser), L"K1", kKeyRead, &key));
}

// The store path is a symbolic link to a valid store elsewhere: reads and writes get
// access-denied, the target keeps its bytes and the link stays a link.
TEST_F(FileRegistryBackendTest, AStoreThatIsALinkIsRefusedNotFollowed) {
  std::filesystem::create_directories(dir_ / "TWZip");
  const std::string target = (dir_ / "elsewhere").string();
  std::ofstream(target) << "TWZip registry 1\n[A]\n";
  std::filesystem::create_symlink(target, path_);
  Registry reg = Open();
  RegistryKey key;
  EXPECT_EQ(kRegAccessDenied, reg.OpenKey(Registry::Root(RegRoot::CurrentUser), L"A", kKeyRead, &key));
  EXPECT_EQ(kRegAccessDenied, reg.CreateKey(Registry::Root(RegRoot::CurrentUser), L"B", kKeyAllAccess, &key));
  EXPECT_EQ("TWZip registry 1\n[A]\n", twtest::ReadFile(target));
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
}

// Each text breaks one rule: empty text, another version, no final newline, a value before any
// section, an unknown escape, two backslashes in a row in a key path, an empty value name, a stray
// line, and a byte that is not valid UTF-8.
TEST(RegistryTextTest, MalformedStoresAreRejected) {
  for (const char* text : {"", "TWZip registry 2\n", "TWZip registry 1", "TWZip registry 1\n@=\"orphan\"\n",
                           "TWZip registry 1\n[A]\n@=\"bad \\q escape\"\n", "TWZip registry 1\n[A\\\\B]\n",
                           "TWZip registry 1\n[A]\n\"\"=\"empty name\"\n", "TWZip registry 1\n[A]\nstray\n",
                           "TWZip registry 1\n[\xff]\n"}) {
    EXPECT_FALSE(ParseRegistry(text)) << text;
  }
  // The hex escape form parses, so the failures above do not come from escapes as such.
  EXPECT_TRUE(ParseRegistry("TWZip registry 1\n[A]\n@=\"\\x41\"\n"));
}

}  // namespace
}  // namespace tw
