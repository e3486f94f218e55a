/*
 * Tests how command lines held for a later start are passed on or dropped, inside a private
 * temporary folder. SetUp writes a shell script that takes the program's place; it prints its
 * arguments into a file named after the program plus the last path part of its second argument,
 * for example "/a/b c.zip" gives the program path plus ".b c.zip". It writes to a ".part" file
 * first and renames it, so a test never reads half a file. OldList makes list files dated a day
 * back, so a freshly renewed date can be told apart from the old one.
 */
#include "app/shell/startup/HeldCommandLines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/base/TextCodec.h"
#include "tests/support/TestFiles.h"

using namespace tw::shell;

namespace {

class HeldCommandLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir((temp_ / "temp").c_str(), 0700);
    // The program started anew: it writes its arguments beside itself, whole.
    twtest::WriteFile(program_, "#!/bin/sh\nf=\"$0.${2##*/}\"\nprintf '%s\\n' \"$@\" > \"$f.part\" && mv \"$f.part\" \"$f\"\n");
    ::chmod(program_.c_str(), 0700);
  }
  std::wstring Folder() const { return tw::Utf8ToWideLossy(temp_ / "temp/"); }
  // A list written a day ago.
  std::string OldList(const std::string& name) {
    const std::string path = temp_ / ("temp/" + name);
    twtest::WriteFile(path, "x\r\n");
    // 24 * 3600 = 86400 seconds back; the same time is given as both the access and the
    // modification time.
    const timespec day{std::time(nullptr) - 24 * 3600, 0};
    const timespec times[2] = {day, day};
    EXPECT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
    return path;
  }
  static std::time_t ChangedAt(const std::string& path) {
    struct stat st {};
    // A file that cannot be stat'ed counts as changed at time 0, which fails any later "changed
    // recently" check.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
  }

  twtest::TempDir temp_{"held"};
  const std::string program_ = temp_ / "TWZip";
};

TEST_F(HeldCommandLinesTest, EachHeldCommandLineStartsTheProgramAgainWithItsListDatedAnew) {
  const std::string list = OldList("Held000000000000");
  PassOnHeldCommandLines({{L"compresshere", L"Held000000000000"}, {L"doubleClickFile", L"/a/b c.zip"}}, program_,
                         Folder());
  const std::string first = program_ + ".Held000000000000", second = program_ + ".b c.zip";
  // Polls for up to 500 × 10 ms = 5 s, because each program start runs on its own and may end
  // after PassOnHeldCommandLines returns.
  for (int i = 0; i < 500 && !(twtest::Exists(first) && twtest::Exists(second)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(twtest::ReadFile(first), "compresshere\nHeld000000000000\n");
  EXPECT_EQ(twtest::ReadFile(second), "doubleClickFile\n/a/b c.zip\n");
  // Taken for a fresh list by the new start's clean-up.
  EXPECT_GT(ChangedAt(list), std::time(nullptr) - 600);
}

TEST_F(HeldCommandLinesTest, AListWhoseStartFailsOrWhichTheDesktopDroppedIsRemoved) {
  const std::string unstarted = OldList("Unstarted0000000");
  // The program path does not exist, so the start fails, and the list it would have read is
  // expected to be deleted.
  PassOnHeldCommandLines({{L"compresshere", L"Unstarted0000000"}}, temp_ / "missing", Folder());
  EXPECT_FALSE(twtest::Exists(unstarted));

  const std::string dropped = OldList("Dropped000000000");
  const std::string other = OldList("Other00000000000");
  DropHeldCommandLines({{L"compressimage", L"Dropped000000000"}, {L"doubleClickFile", L"/a/b.zip"}}, Folder());
  EXPECT_FALSE(twtest::Exists(dropped));
  // DropHeldCommandLines removes only the lists named by the command lines it is given; a list no
  // command line names stays.
  EXPECT_TRUE(twtest::Exists(other)) << "a list no held command line names";
}

}  // namespace
