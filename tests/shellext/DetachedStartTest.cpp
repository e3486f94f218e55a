#include "shellext/DetachedStart.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A user id no one else runs as, so that its count of processes is known.
constexpr uid_t kLoneUser = 61234;

// A start whose watcher cannot be made is reported as failed: the caller
// then removes the input file that no program will read.
TEST(DetachedStartTest, AWatcherThatCannotBeMadeFailsTheStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as a user of its own";
  const pid_t test = ::fork();
  ASSERT_LE(0, test);
  if (test == 0) {
    // Room for this process and the intermediate one, not for the watcher.
    const rlimit room{2, 2};
    if (::setgid(kLoneUser) != 0 || ::setuid(kLoneUser) != 0 || ::setrlimit(RLIMIT_NPROC, &room) != 0) _exit(2);
    const int error = StartDetachedProcess("/bin/true", {"true"}, false, true, "/nonexistent/input");
    _exit(error == EAGAIN ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(test, ::waitpid(test, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "1: the start was not reported as failed";
}

}  // namespace
