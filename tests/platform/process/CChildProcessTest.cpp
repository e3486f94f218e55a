/*
 * Starts real programs through CChildProcess and checks what reaches them and what comes back:
 * arguments passed as given with no shell between, an empty standard input, output and error
 * output through pipes, refusal of relative or missing programs, and the ways a child ends,
 * whether by waiting, by a timed wait, by a kill, or when the object is destroyed.
 */
#include "platform/process/CChildProcess.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>

namespace {

using tw::CChildProcess;

// Collects what the child writes until poll sees nothing for five seconds or ReadAvailable returns
// false, so a child that keeps its end of the pipe open costs the full five seconds.
std::string ReadAll(int fd) {
  std::string out;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    if (!tw::ReadAvailable(fd, out)) break;
  }
  return out;
}

TEST(CChildProcess, PassesArgumentsVerbatimWithoutShell) {
  CChildProcess child;
  CChildProcess::Options o;
  o.program = "/bin/echo";
  // A shell would split, expand or run each of these; echo joining them with single spaces shows
  // that four untouched words arrived.
  o.argv = {"echo", "a b", "$HOME", "*", "; rm -rf /"};
  o.out = CChildProcess::Stream::Pipe;
  ASSERT_TRUE(child.Start(o, nullptr));
  EXPECT_EQ(ReadAll(child.OutFd()), "a b $HOME * ; rm -rf /\n");
  int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(CChildProcess, StandardInputIsEmptyAndErrorOutputIsPiped) {
  CChildProcess child;
  CChildProcess::Options o;
  o.program = "/bin/sh";
  o.argv = {"sh", "-c", "cat; echo oops >&2"};
  o.out = CChildProcess::Stream::Pipe;
  o.err = CChildProcess::Stream::Pipe;
  ASSERT_TRUE(child.Start(o, nullptr));
  // cat can only finish, and so let the error line follow, because its input is empty; the output
  // pipe is read to its end before the error pipe.
  EXPECT_EQ(ReadAll(child.OutFd()), "");
  EXPECT_EQ(ReadAll(child.ErrFd()), "oops\n");
  child.Wait();
}

TEST(CChildProcess, RefusesRelativeAndMissingPrograms) {
  CChildProcess child;
  std::string error;
  CChildProcess::Options o;
  o.program = "echo";
  EXPECT_FALSE(child.Start(o, &error));
  EXPECT_FALSE(error.empty());
  o.program = "/nonexistent/program";
  EXPECT_FALSE(child.Start(o, &error));
  EXPECT_FALSE(child.Running());
}

void StartSleep(CChildProcess& child) {
  CChildProcess::Options o;
  o.program = "/bin/sleep";
  o.argv = {"sleep", "30"};
  ASSERT_TRUE(child.Start(o, nullptr));
}

TEST(CChildProcess, WaitForReturnsWhenTheChildEnds) {
  CChildProcess child;
  StartSleep(child);
  // Fifty milliseconds is far short of the thirty-second sleep, so WaitFor has to come back empty
  // rather than block.
  EXPECT_FALSE(child.WaitFor(50).has_value());
  child.Kill();
  CChildProcess quick;
  CChildProcess::Options o;
  o.program = "/bin/true";
  ASSERT_TRUE(quick.Start(o, nullptr));
  auto status = quick.WaitFor(10000);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST(CChildProcess, KillEndsARunningChild) {
  CChildProcess child;
  StartSleep(child);
  EXPECT_FALSE(child.TryWait().has_value());
  int status = child.Kill();
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(child.Running());
}

// waitpid with -1 and WNOHANG gives -1 only when the test process has no children at all, so a
// sleep left running or unreaped would fail the check.
TEST(CChildProcess, DestructorReapsARunningChild) {
  {
    CChildProcess child;
    StartSleep(child);
  }
  // No child is left to wait for.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
