/*
 * Runs the crash-catching helper and the updater as separate processes and checks only how they
 * end and what they send. Each crash mode must kill the child by its expected signal, after
 * exactly one POST to a loopback server whose body begins with a prefix fixed for that mode. A
 * clean run posts nothing. The updater accepts exactly its four slash arguments and exits 0 when
 * they are acceptable and 2 when they are not.
 */
#include <csignal>
#include <sys/wait.h>

#include "tests/support/TestPaths.h"
#include "tests/app/core/net/LoopbackHttpServer.h"
#include "tests/support/TempHome.h"
#include "tests/platform/system/ChildProcess.h"

namespace {

const std::string kBin = twtest::BinaryDir() + "/bin";

using CrashCatcher = TempHome;

struct CrashCase {
  const char* mode;
  int signal;
  const char* exceptionStart;
};

TEST_F(CrashCatcher, ChildThatCrashesReportsOnceAndDiesByItsSignal) {
  const CrashCase cases[] = {
      {"segv", SIGSEGV, "exception=SIGSEGVExceptionCode%3A0x0000000b%2CExceptionFlags%3A0xfffffffa"},  // SI_TKILL
      {"thread", SIGBUS, "exception=SIGBUSExceptionCode%3A0x00000007"},
      {"terminate", SIGABRT, "exception=std%3A%3Aterminate&mcode="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    LoopbackHttpServer server("thanks");
    // The child gets the binary folder, the server's URL and a mode. It prints "ready" before
    // acting, so reading that line first tells a start-up failure apart from the crash itself.
    ChildProcess child({kBin + "/tw_crash_child", kBin, server.Url("/"), c.mode});
    EXPECT_EQ(child.ReadLine(), "ready");
    const int status = child.WaitStatus();
    // Streaming the raw status shows how the child actually ended when it was not killed by a
    // signal.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "POST /DoLoadLog.php HTTP/1.1");
    // rfind(prefix, 0) returns 0 only when the body starts with the prefix, so whatever follows it
    // may vary between runs.
    EXPECT_EQ(requests[0].body.rfind(c.exceptionStart, 0), 0u) << requests[0].body;
  }
}

TEST_F(CrashCatcher, CleanExitSendsNothing) {
  LoopbackHttpServer server;
  ChildProcess child({kBin + "/tw_crash_child", kBin, server.Url("/"), "none"});
  EXPECT_EQ(child.ReadLine(), "ready");
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_TRUE(server.Requests().empty());
}

using Updater = TempHome;

TEST_F(Updater, ChecksItsFourArguments) {
  const std::string self = kBin + "/TwUp";
  const std::string ok[] = {"/appfile=" + self, "/ppid=42", "/urlbasemain=https://app.example", "/verinfo=1.0"};
  const auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), self);
    ChildProcess child(args);
    return child.Wait();
  };
  EXPECT_EQ(run({ok[0], ok[1], ok[2], ok[3]}), 0);
  // Argument order does not matter, a path wrapped in quotes is accepted, and an empty base URL
  // still counts as given.
  EXPECT_EQ(run({ok[3], "/appfile=\"" + self + "\"", ok[1], "/urlbasemain="}), 0);
  // A missing or repeated argument, a relative app path, a negative ppid, a non-web URL scheme and
  // an unknown key each make the updater exit with 2.
  EXPECT_EQ(run({ok[0], ok[1], ok[2]}), 2);
  EXPECT_EQ(run({ok[0], ok[1], ok[2], ok[3], ok[3]}), 2);
  EXPECT_EQ(run({"/appfile=relative/TWZip", ok[1], ok[2], ok[3]}), 2);
  EXPECT_EQ(run({ok[0], "/ppid=-1", ok[2], ok[3]}), 2);
  EXPECT_EQ(run({ok[0], ok[1], "/urlbasemain=file:///etc", ok[3]}), 2);
  EXPECT_EQ(run({ok[0], ok[1], ok[2], ok[3], "/other=1"}), 2);
}

}  // namespace
