/*
 * Checks SpawnProcess and WaitProcess: an errno value for a missing program, the exit code, a
 * death by signal reported as 128 plus the signal, the options form that starts a new session with
 * input from /dev/null, and refusal of a bad stream descriptor.
 */
#include "platform/process/ProcessSpawn.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "platform/process/CChildProcess.h"

namespace {

TEST(ProcessSpawn, ReportsMissingProgramsAndExitCodes) {
  pid_t pid = -1;
  EXPECT_EQ(tw::SpawnProcess("/nonexistent/twzip-none", {}, pid), ENOENT);
  ASSERT_EQ(tw::SpawnProcess("/bin/sh", {"-c", "exit 7"}, pid), 0);
  int code = -1;
  ASSERT_TRUE(tw::WaitProcess(pid, code));
  EXPECT_EQ(code, 7);
  // The shell kills itself with signal 9, so the code reported is 128 + 9 = 137.
  ASSERT_EQ(tw::SpawnProcess("/bin/sh", {"-c", "kill -9 $$"}, pid), 0);
  ASSERT_TRUE(tw::WaitProcess(pid, code));
  EXPECT_EQ(code, 128 + 9);
}

// The form that launches the main program away from the caller's terminal.
TEST(ProcessSpawn, NewSessionChildLeadsItsOwnSessionWithNullInput) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  tw::SpawnOptions o;
  o.program = "/bin/sh";
  // Three lines come back: where standard input points, the shell's pid, and field six of its
  // stat, the session id, which equals the pid only for a session leader.
  o.argv = {"sh", "-c", "readlink /proc/$$/fd/0; echo $$; cut -d' ' -f6 /proc/$$/stat"};
  o.in = tw::kNullStream;
  o.out = fds[1];
  o.err = tw::kNullStream;
  o.newSession = true;
  pid_t pid = -1;
  ASSERT_EQ(tw::SpawnProcess(o, pid), 0);
  ::close(fds[1]);
  std::string out;
  // The write end is already closed here, so reading stops once the child exits.
  while (tw::ReadAvailable(fds[0], out)) {
  }
  ::close(fds[0]);
  int code = -1;
  ASSERT_TRUE(tw::WaitProcess(pid, code));
  EXPECT_EQ(code, 0);
  const std::string id = std::to_string(pid);
  EXPECT_EQ(out, "/dev/null\n" + id + "\n" + id + "\n");
}

TEST(ProcessSpawn, RefusesAnInvalidStreamDescriptor) {
  tw::SpawnOptions o;
  o.program = "/bin/true";
  o.out = -5;
  pid_t pid = -1;
  EXPECT_EQ(tw::SpawnProcess(o, pid), EINVAL);
}

}  // namespace
