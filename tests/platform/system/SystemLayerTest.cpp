#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestPaths.h"
#include "platform/system/CNamedLock.h"
#include "platform/system/CSharedMemoryFile.h"
#include "platform/system/DataInstall.h"
#include "tests/support/TempHome.h"
#include "tests/platform/system/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

const std::string kHolder = twtest::BinaryDir() + "/bin/tw_lock_holder";

using SystemLayer = TempHome;

TEST_F(SystemLayer, SecondProcessFindsTheLockAndTheMemoryHeld) {
  ChildProcess first({kHolder, "MUTEX_Test", "Memory"});
  ASSERT_EQ(first.ReadLine(), "held");
  ChildProcess second({kHolder, "MUTEX_Test", "Memory"});
  EXPECT_EQ(second.ReadLine(), "second");
  second.CloseInput();
  EXPECT_EQ(second.Wait(), 1);

  tw::CNamedLock lock;
  EXPECT_EQ(lock.TryAcquire("MUTEX_Test"), tw::CNamedLock::Result::HeldElsewhere);
  tw::CSharedMemoryFile reader;
  ASSERT_TRUE(reader.Open("Memory"));
  std::uint32_t value = 0;
  ASSERT_TRUE(reader.Read(0, &value, sizeof value));
  EXPECT_EQ(value, 4321u);
  EXPECT_FALSE(reader.Read(2, &value, sizeof value));  // beyond the size
}

TEST_F(SystemLayer, KilledOwnerReleasesLockAndMemory) {
  ChildProcess owner({kHolder, "MUTEX_Kill", "Port"});
  ASSERT_EQ(owner.ReadLine(), "held");
  owner.Kill();
  tw::CNamedLock lock;
  EXPECT_EQ(lock.TryAcquire("MUTEX_Kill"), tw::CNamedLock::Result::Acquired);
  // The killed owner could not remove its file, but its content no longer counts.
  EXPECT_TRUE(fs::exists(root / "runtime/Port.shm"));
  tw::CSharedMemoryFile reader;
  EXPECT_FALSE(reader.Open("Port"));
  // A new owner starts from zeros.
  tw::CSharedMemoryFile fresh;
  ASSERT_TRUE(fresh.Create("Port", 4));
  std::uint32_t value = 7;
  ASSERT_TRUE(fresh.Read(0, &value, sizeof value));
  EXPECT_EQ(value, 0u);
}

TEST_F(SystemLayer, LocksConflictInsideOneProcessAndNamesAreChecked) {
  tw::CNamedLock a, b;
  EXPECT_EQ(a.TryAcquire("L"), tw::CNamedLock::Result::Acquired);
  EXPECT_EQ(b.TryAcquire("L"), tw::CNamedLock::Result::HeldElsewhere);
  a.Release();
  EXPECT_EQ(b.TryAcquire("L"), tw::CNamedLock::Result::Acquired);
  for (const char* bad : {"", ".", "..", "a/b"}) EXPECT_EQ(a.TryAcquire(bad), tw::CNamedLock::Result::Failed) << bad;
  EXPECT_EQ(fs::status(root / "runtime/L.lock").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SystemLayer, WithoutRuntimeFolderObjectsLiveInThePrivateDataFolder) {
  ::unsetenv("XDG_RUNTIME_DIR");
  tw::CSharedMemoryFile memory;
  ASSERT_TRUE(memory.Create("M", 4));
  EXPECT_TRUE(fs::exists(root / "data/TWZip/M.shm"));
  EXPECT_EQ(fs::status(root / "data/TWZip").permissions() & fs::perms::all, fs::perms::owner_all);
  memory.Close();
  EXPECT_FALSE(fs::exists(root / "data/TWZip/M.shm"));  // the owner removes it
}

// A runtime folder others may enter or own (after su, sudo -E, in a
// container) would let them see or take our locks: the private data folder
// holds them instead; when that cannot be made either, no lock is taken.
TEST_F(SystemLayer, RuntimeFolderThatIsNotPrivateIsNotUsed) {
  const fs::path shared = root / "shared";
  const fs::path foreign = root / "foreign";
  fs::create_directories(shared);
  fs::create_directories(foreign);
  fs::permissions(shared, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
  fs::permissions(foreign, fs::perms::owner_all);
  const bool canChown = ::chown(foreign.c_str(), 65534, 65534) == 0;
  fs::create_directory_symlink(root / "runtime", root / "link");
  struct Case {
    fs::path runtime;
    bool skip;
  };
  const Case cases[] = {{root / "missing", false}, {shared, false}, {foreign, !canChown}, {root / "link", false}};
  for (const Case& c : cases) {
    if (c.skip) continue;
    SCOPED_TRACE(c.runtime.string());
    ::setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
    tw::CNamedLock lock;
    ASSERT_EQ(lock.TryAcquire("Fallback"), tw::CNamedLock::Result::Acquired);
    EXPECT_TRUE(fs::exists(root / "data/TWZip/Fallback.lock"));
    EXPECT_FALSE(fs::exists(c.runtime / "Fallback.lock"));
    lock.Release();
    fs::remove(root / "data/TWZip/Fallback.lock");
  }
  ::setenv("XDG_RUNTIME_DIR", (root / "missing").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root / "a-file").c_str(), 1);
  Touch(root / "a-file");
  tw::CNamedLock lock;
  EXPECT_EQ(lock.TryAcquire("Nowhere"), tw::CNamedLock::Result::Failed);
}

TEST_F(SystemLayer, InstallMakesPrivateFolderAndBomOnlyConfig) {
  ASSERT_TRUE(tw::InstallDataFolder());
  const fs::path config = root / "data/TWZip/config.ini";
  EXPECT_EQ(fs::status(root / "data/TWZip").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::file_size(config), 2u);
  Touch(config, std::string("\xFF\xFE[", 3));
  ASSERT_TRUE(tw::InstallDataFolder());  // an existing file stays as it is
  EXPECT_EQ(fs::file_size(config), 3u);
  ChildProcess tool({twtest::BinaryDir() + "/bin/twzip-install-data"});
  EXPECT_EQ(tool.Wait(), 0);
}

TEST_F(SystemLayer, InstallFailsWhenTheDataHomeIsAFile) {
  fs::remove_all(root / "data");
  Touch(root / "data");
  EXPECT_FALSE(tw::InstallDataFolder());
  EXPECT_EQ(fs::file_size(root / "data"), 0u);
}

}  // namespace
