#include "platform/base/PartFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A child that waits until it is killed, at the latest with the test.
struct LiveChild {
  LiveChild() : pid(::fork()) {
    if (pid == 0)
      for (;;) ::pause();
  }
  ~LiveChild() { End(); }
  void End() {
    if (pid > 0 && ::kill(pid, SIGKILL) == 0) ::waitpid(std::exchange(pid, -1), nullptr, 0);
  }
  pid_t pid;
};

std::string StartTicksOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;
  return field;
}

// This process's owner pieces, read back from a name it makes.
struct OwnerPieces {
  std::string pid, start, boot;
};
OwnerPieces Own() {
  const std::string name = tw::PartFileName("x", "", false);
  std::istringstream pieces(name.substr(name.find(".twpart-") + 8));
  OwnerPieces own;
  std::getline(pieces, own.pid, '-');
  std::getline(pieces, own.start, '-');
  std::getline(pieces, own.boot, '-');
  return own;
}

std::string NameOf(const std::string& pid, const std::string& start, const std::string& boot) {
  return ".photo.twpart-" + pid + "-" + start + "-" + boot + ".jpg";
}

class PartFile : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("tw-partfile-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  void TearDown() override {
    ::close(fd);
    fs::remove_all(root);
  }
  void Touch(const std::string& name) { std::ofstream(root / name) << "x"; }
  void MakeOld(const std::string& name) {
    const struct timespec times[2] = {{1000, 0}, {1000, 0}};
    ::utimensat(fd, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  fs::path root;
  int fd = -1;
};

TEST_F(PartFile, NameIsHiddenKeepsTheExtensionLastAndFits) {
  const std::string name = tw::PartFileName("holiday 1", "jpg", false);
  EXPECT_EQ(name.rfind(".holiday 1.twpart-", 0), 0u) << name;
  EXPECT_TRUE(name.ends_with(".jpg")) << name;
  EXPECT_TRUE(tw::IsPartFileName(name));
  EXPECT_EQ(tw::PartFileName("holiday 1", "jpg", false), name);
  EXPECT_NE(tw::PartFileName("holiday 1", "jpg", true), tw::PartFileName("holiday 1", "jpg", true));
  EXPECT_TRUE(tw::PartFileName("set", "7z.001", false).ends_with(".7z.001"));
  EXPECT_TRUE(tw::IsPartFileName(tw::PartFileName("set", "", true)));
  // Long titles are cut to a usable name, and two that share their start
  // still get two names.
  std::string longTitle;
  for (int i = 0; i < 120; ++i) longTitle += "\xE5\x8E\x8B";  // 360 bytes of one CJK letter
  const std::string a = tw::PartFileName(longTitle + "a", "jpg", false);
  const std::string b = tw::PartFileName(longTitle + "b", "jpg", false);
  EXPECT_LE(a.size(), 255u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.ends_with(".jpg"));
  std::ofstream(root / a) << "x";
  EXPECT_TRUE(fs::exists(root / a));
  // A long name whose last dot starts no extension (245 bytes) gets a part
  // that can be made beside it.
  const std::string dotted = "v1.2 " + std::string(240, 'x');
  std::string part;
  const int made = tw::CreatePartBeside(AT_FDCWD, (root / dotted).string(), O_WRONLY, 0600, part);
  ASSERT_GE(made, 0) << part;
  ::close(made);
  EXPECT_TRUE(tw::IsPartFileName(fs::path(part).filename().string())) << part;
  for (const std::string& other : {"photo.jpg", ".photo.jpg", ".tw-0123abcd.part", ".photo.twpart-12-34.jpg",
                                   ".photo.twpart-12-34-zzzzzzzz.jpg", ".photo.twpart-x-34-0123abcd.jpg",
                                   "..twpart-1-2-0123abcd-0123abcd-0123abcd"})
    EXPECT_FALSE(tw::IsPartFileName(other)) << other;
}

// Which part files count as left over: those of an ended process (or of
// another process now under its id), and those of an earlier boot; never a
// running writer's, this process's, another boot's file written since this
// boot began, another user's, one whose writer cannot be read (it may run),
// or anything that is not a regular file or folder of the part form.
TEST_F(PartFile, OnlyAPartWhoseWriterHasGoneIsAbandoned) {
  const OwnerPieces own = Own();
  LiveChild live;
  LiveChild ended;
  LiveChild hidden;
  LiveChild refused;
  const std::string liveStart = StartTicksOf(live.pid);
  const std::string endedName = NameOf(std::to_string(ended.pid), StartTicksOf(ended.pid), own.boot);
  const std::string hiddenPid = std::to_string(hidden.pid);
  const std::string hiddenName = NameOf(hiddenPid, StartTicksOf(hidden.pid), own.boot);
  const std::string refusedPid = std::to_string(refused.pid);
  const std::string refusedName = NameOf(refusedPid, StartTicksOf(refused.pid), own.boot);
  ended.End();
  hidden.End();
  refused.End();
  // As /proc answers for another user's process under hidepid=1.
  tw::testing::RefuseProcessReads(hiddenPid, EPERM);
  tw::testing::RefuseProcessReads(refusedPid, EACCES);
  const uid_t me = ::geteuid();
  const uid_t other = 65534;
  struct Case {
    std::string name;
    bool old;
    bool abandoned;
    uid_t owner;
  };
  std::vector<Case> cases = {
      {NameOf(own.pid, own.start, own.boot), true, false, me},
      {NameOf(std::to_string(live.pid), liveStart, own.boot), true, false, me},
      {NameOf(std::to_string(live.pid), liveStart + "1", own.boot), false, true, me},
      {endedName, false, true, me},
      {NameOf(own.pid, own.start, own.boot == "00000000" ? "00000001" : "00000000"), false, false, me},
      {NameOf(own.pid, own.start + "9", own.boot == "00000000" ? "00000001" : "00000000"), true, true, me},
      {".photo.jpg", true, false, me},
      {hiddenName, true, false, me},
      {refusedName, true, false, me},
  };
  // Another user's part of a writer that has gone, in a shared folder; only
  // root can give a file away.
  if (me == 0) cases.push_back({".other" + endedName, true, false, other});
  for (const Case& c : cases) {
    Touch(c.name);
    if (c.old) MakeOld(c.name);
    ASSERT_EQ(::fchownat(fd, c.name.c_str(), c.owner, c.owner, AT_SYMLINK_NOFOLLOW), 0) << c.name;
    EXPECT_EQ(tw::IsAbandonedPartFile(fd, c.name), c.abandoned) << c.name;
  }
  // A staging folder goes with its writer, with all it holds; a link in it
  // is removed, never followed, and a link under a part name is no part.
  const std::string staged = endedName + "d";
  const std::string liveStaged = NameOf(own.pid, own.start, own.boot) + "d";
  const std::string link = endedName + "l";
  fs::create_directories(root / staged / "deep/er");
  Touch(staged + "/deep/er/f");
  fs::create_directory(root / "outside");
  Touch("outside/kept");
  fs::create_directory_symlink(root / "outside", root / staged / "deep/link");
  fs::create_directories(root / liveStaged / "sub");
  fs::create_directory_symlink(root / "outside", root / link);
  EXPECT_TRUE(tw::IsAbandonedPartFile(fd, staged));
  EXPECT_FALSE(tw::IsAbandonedPartFile(fd, liveStaged));
  EXPECT_FALSE(tw::IsAbandonedPartFile(fd, link));

  EXPECT_EQ(tw::RemoveAbandonedPartFiles(fd), 4);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(root / c.name), !c.abandoned) << c.name;
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / staged)));
  EXPECT_TRUE(fs::is_directory(root / liveStaged / "sub"));
  EXPECT_TRUE(fs::is_symlink(root / link));
  EXPECT_TRUE(fs::exists(root / "outside/kept"));
  // Once its writer ends, the live child's part is left over too.
  live.End();
  EXPECT_EQ(tw::RemoveAbandonedPartFiles(fd), 1);
  EXPECT_FALSE(fs::exists(root / cases[1].name));
  tw::testing::RefuseProcessReads(hiddenPid, 0);
  tw::testing::RefuseProcessReads(refusedPid, 0);
}

}  // namespace
