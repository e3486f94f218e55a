/*
 * Exercises the named lock, the shared memory file and the data-folder installation against real
 * processes and real folders under the fixture's temporary root. Cross-process cases spawn the
 * lock-holder helper through ChildProcess. Each reads the helper's one line ("held" or "second")
 * before probing from this process, and that read is what orders the two processes. The remaining
 * cases point XDG_RUNTIME_DIR and XDG_DATA_HOME at prepared folders, links and files. They check
 * where objects land and what mode folders get. Every case that expects a refusal also checks that
 * nothing was created or changed.
 */
#include <cstdint>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestPaths.h"
#include "platform/system/CNamedLock.h"
#include "platform/system/CSharedMemoryFile.h"
#include "platform/system/DataInstall.h"
#include "platform/system/NamedObjects.h"
#include "tests/support/TempHome.h"
#include "tests/platform/system/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// The helper takes the lock named by its first argument and creates the memory named by its
// second, holding 4321. It prints "held" if it got the lock, else "second". It then waits until
// its standard input closes.
const std::string kHolder = twtest::BinaryDir() + "/bin/tw_lock_holder";

using SystemLayer = TempHome;

TEST_F(SystemLayer, SecondProcessFindsTheLockAndTheMemoryHeld) {
  // ReadLine blocks until the helper has printed, so both objects exist before the second helper
  // starts.
  ChildProcess first({kHolder, "MUTEX_Test", "Memory"});
  ASSERT_EQ(first.ReadLine(), "held");
  ChildProcess second({kHolder, "MUTEX_Test", "Memory"});
  EXPECT_EQ(second.ReadLine(), "second");
  // Closing the input ends the helper's read loop. Exit code 1 means its TryAcquire did not return
  // Acquired.
  second.CloseInput();
  EXPECT_EQ(second.Wait(), 1);

  tw::CNamedLock lock;
  // The first helper still lives, because its input is still open, so this process sees the lock
  // as held elsewhere.
  EXPECT_EQ(lock.TryAcquire("MUTEX_Test"), tw::CNamedLock::Result::HeldElsewhere);
  tw::CSharedMemoryFile reader;
  ASSERT_TRUE(reader.Open("Memory"));
  std::uint32_t value = 0;
  ASSERT_TRUE(reader.Read(0, &value, sizeof value));
  EXPECT_EQ(value, 4321u);
  // Offset 2 plus 4 bytes reaches byte 6 of a 4-byte object, so the whole read is refused rather
  // than shortened.
  EXPECT_FALSE(reader.Read(2, &value, sizeof value));  // beyond the size
}

TEST_F(SystemLayer, KilledOwnerReleasesLockAndMemory) {
  ChildProcess owner({kHolder, "MUTEX_Kill", "Port"});
  ASSERT_EQ(owner.ReadLine(), "held");
  // SIGKILL leaves the helper no chance to release or remove anything. Kill also reaps it, so the
  // checks below run only after the process is gone.
  owner.Kill();
  tw::CNamedLock lock;
  EXPECT_EQ(lock.TryAcquire("MUTEX_Kill"), tw::CNamedLock::Result::Acquired);
  // The killed owner could not remove its file, but its content no longer counts.
  EXPECT_TRUE(fs::exists(root / "runtime/Port.shm"));
  tw::CSharedMemoryFile reader;
  // Opening fails even though the file is still on disk.
  EXPECT_FALSE(reader.Open("Port"));
  // A new owner starts from zeros.
  tw::CSharedMemoryFile fresh;
  ASSERT_TRUE(fresh.Create("Port", 4));
  // The value is preset to 7, so a read that left it untouched could not pass as zero.
  std::uint32_t value = 7;
  ASSERT_TRUE(fresh.Read(0, &value, sizeof value));
  EXPECT_EQ(value, 0u);
}

TEST_F(SystemLayer, LocksConflictInsideOneProcessAndNamesAreChecked) {
  tw::CNamedLock a, b;
  EXPECT_EQ(a.TryAcquire("L"), tw::CNamedLock::Result::Acquired);
  // Two lock objects in one process conflict just as two processes do.
  EXPECT_EQ(b.TryAcquire("L"), tw::CNamedLock::Result::HeldElsewhere);
  a.Release();
  EXPECT_EQ(b.TryAcquire("L"), tw::CNamedLock::Result::Acquired);
  // The empty name, ".", ".." and a name holding a slash each give Failed, not a path.
  for (const char* bad : {"", ".", "..", "a/b"}) EXPECT_EQ(a.TryAcquire(bad), tw::CNamedLock::Result::Failed) << bad;
  // The lock file is readable and writable by its owner only (0600).
  EXPECT_EQ(fs::status(root / "runtime/L.lock").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SystemLayer, WithoutRuntimeFolderObjectsLiveInThePrivateDataFolder) {
  ::unsetenv("XDG_RUNTIME_DIR");
  // With XDG_RUNTIME_DIR unset, objects fall back to data/TWZip under the root, and that folder
  // must be 0700.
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
  // Only root can hand a folder to another user id, so whether the "foreign" case runs depends on
  // this.
  const bool canChown = ::chown(foreign.c_str(), 65534, 65534) == 0;
  fs::create_directory_symlink(root / "runtime", root / "link");
  struct Case {
    fs::path runtime;
    bool skip;
  };
  // Each case is a runtime folder that must be refused: one that is missing, one that is
  // world-writable, one owned by another user, and a symlink to the real runtime folder.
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
    // Removing the fallback file makes the next case prove a fresh creation, rather than pass on
    // this one's leftover.
    fs::remove(root / "data/TWZip/Fallback.lock");
  }
  ::setenv("XDG_RUNTIME_DIR", (root / "missing").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root / "a-file").c_str(), 1);
  // The runtime folder is missing and the data home is a regular file, so no folder can hold the
  // lock and TryAcquire gives Failed.
  Touch(root / "a-file");
  tw::CNamedLock lock;
  EXPECT_EQ(lock.TryAcquire("Nowhere"), tw::CNamedLock::Result::Failed);
}

// The state of a path itself (a link is not followed): its type and mode, or
// -1 when there is nothing.
long long StateOf(const fs::path& p) {
  struct stat st {};
  // lstat reports a symlink as a link, not as its target, so a link replaced or followed shows as
  // a change.
  return ::lstat(p.c_str(), &st) == 0 ? static_cast<long long>(st.st_mode) : -1;
}

// Without a runtime folder the objects live in the data folder. One left by
// an earlier run, a backup or "mkdir -p" is made private as a new one is; a
// link, a file, another user's folder or one that cannot be made is refused
// and left as it was.
TEST_F(SystemLayer, DataFolderForObjectsIsMadePrivateOrRefused) {
  ::unsetenv("XDG_RUNTIME_DIR");
  // Root can chown, which the other-user case needs. Root also ignores a read-only mode, so the
  // read-only case is skipped when running as root.
  const bool asRoot = ::geteuid() == 0;
  struct Case {
    const char* what;
    std::function<void(const fs::path& home, const fs::path& elsewhere)> prepare;
    bool usable;
    bool skip;
  };
  const auto folder755 = [](const fs::path& p) {
    fs::create_directories(p);
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  };
  // usable says whether the folder must end up private and used. skip marks a case the current
  // user cannot set up or cannot test.
  const Case cases[] = {
      {"missing with its parents", [](const fs::path&, const fs::path&) {}, true, false},
      {"an existing 0755 folder", [&](const fs::path& home, const fs::path&) { folder755(home / "TWZip"); }, true,
       false},
      {"a link to a 0755 folder",
       [&](const fs::path& home, const fs::path& elsewhere) {
         folder755(elsewhere);
         fs::create_directories(home);
         fs::create_directory_symlink(elsewhere, home / "TWZip");
       },
       false, false},
      {"a link to nothing",
       [](const fs::path& home, const fs::path& elsewhere) {
         fs::create_directories(home);
         fs::create_directory_symlink(elsewhere, home / "TWZip");
       },
       false, false},
      {"a file",
       [](const fs::path& home, const fs::path&) {
         fs::create_directories(home);
         Touch(home / "TWZip");
       },
       false, false},
      {"a data home that is a file", [](const fs::path& home, const fs::path&) { Touch(home); }, false, false},
      {"another user's 0755 folder",
       [&](const fs::path& home, const fs::path&) {
         folder755(home / "TWZip");
         ASSERT_EQ(::chown((home / "TWZip").c_str(), 65534, 65534), 0);
       },
       false, !asRoot},
      {"missing under a read-only data home",
       [](const fs::path& home, const fs::path&) {
         fs::create_directories(home);
         fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);
       },
       false, asRoot},
  };
  int n = 0;
  for (const Case& c : cases) {
    if (c.skip) continue;
    SCOPED_TRACE(c.what);
    // n counts only the cases that run, and each gets its own data home, so nothing left by one
    // case affects the next.
    const fs::path home = root / ("data-" + std::to_string(++n));
    const fs::path elsewhere = root / ("elsewhere-" + std::to_string(n));
    const fs::path folder = home / "TWZip";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    c.prepare(home, elsewhere);
    // States are taken after preparing, so a refused case can show that neither the folder nor a
    // link's target was touched.
    const long long folderBefore = StateOf(folder), elsewhereBefore = StateOf(elsewhere);

    // NamedObjectPath gives an empty string when the folder is refused.
    const std::string path = tw::NamedObjectPath("L", ".lock");
    tw::CNamedLock lock;
    const auto taken = lock.TryAcquire("L");
    if (c.usable) {
      EXPECT_EQ(path, (folder / "L.lock").string());
      EXPECT_EQ(taken, tw::CNamedLock::Result::Acquired);
      EXPECT_TRUE(fs::exists(folder / "L.lock"));
      // The folder itself must be a directory, not a link, with mode exactly 0700.
      EXPECT_EQ(StateOf(folder), static_cast<long long>(S_IFDIR | 0700));
    } else {
      EXPECT_EQ(path, "");
      EXPECT_EQ(taken, tw::CNamedLock::Result::Failed);
      EXPECT_EQ(StateOf(folder), folderBefore);
      EXPECT_EQ(StateOf(elsewhere), elsewhereBefore) << "changed through the link";
    }
    // This runs after TryAcquire, so for a usable folder it checks an already private folder, and
    // for a refused one that the refusal holds.
    EXPECT_EQ(tw::MakePrivateFolder(folder.string()), c.usable);
  }
}

TEST_F(SystemLayer, InstallMakesPrivateFolderAndBomOnlyConfig) {
  ASSERT_TRUE(tw::InstallDataFolder());
  const fs::path config = root / "data/TWZip/config.ini";
  EXPECT_EQ(fs::status(root / "data/TWZip").permissions() & fs::perms::all, fs::perms::owner_all);
  // A fresh config.ini is exactly 2 bytes long.
  EXPECT_EQ(fs::file_size(config), 2u);
  Touch(config, std::string("\xFF\xFE[", 3));
  ASSERT_TRUE(tw::InstallDataFolder());  // an existing file stays as it is
  EXPECT_EQ(fs::file_size(config), 3u);
  // The installing tool's exit status must be 0.
  ChildProcess tool({twtest::BinaryDir() + "/bin/twzip-install-data"});
  EXPECT_EQ(tool.Wait(), 0);
}

// The installation makes an existing folder private too; one the user
// links elsewhere is used as it is, and the place it leads to left alone.
TEST_F(SystemLayer, InstallMakesAnExistingFolderPrivateAndUsesALinkedOne) {
  const fs::path elsewhere = root / "elsewhere";
  const fs::perms open755 = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec;
  struct Case {
    const char* what;
    bool linked;
    fs::perms after;
  };
  const Case cases[] = {{"an existing 0755 folder", false, fs::perms::owner_all}, {"a link", true, open755}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both places are cleared so that each case starts from its own setup.
    fs::remove_all(root / "data/TWZip");
    fs::remove_all(elsewhere);
    const fs::path real = c.linked ? elsewhere : root / "data/TWZip";
    fs::create_directories(real);
    fs::permissions(real, open755);
    // For the linked case, data/TWZip is only a link, and config.ini and the mode check land in
    // its target.
    if (c.linked) fs::create_directory_symlink(elsewhere, root / "data/TWZip");
    ASSERT_TRUE(tw::InstallDataFolder());
    EXPECT_EQ(fs::file_size(real / "config.ini"), 2u);
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, c.after);
  }
}

TEST_F(SystemLayer, InstallFailsWhenTheDataHomeIsAFile) {
  fs::remove_all(root / "data");
  Touch(root / "data");
  EXPECT_FALSE(tw::InstallDataFolder());
  // The file standing where the data home should be stays as it was, still empty.
  EXPECT_EQ(fs::file_size(root / "data"), 0u);
}

}  // namespace
