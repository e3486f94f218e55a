/*
 * Tests a helper process that runs the Ghostscript interpreter on the arguments given to Start and
 * reports back through Next(timeout), which returns one Event per call. Each Event has a kind
 * (None, Stdout, Stderr, Finished, Lost or InstanceFailed), the output line text or the exit code.
 * A run is polled until Finished. After that the next poll reports Lost, and Wait or Kill end the
 * process. MakePdf builds input PDFs with the system gs, and the last test covers how the helper's
 * path is chosen.
 */
#include "tests/support/TestPaths.h"
#include "platform/ghostscript/CGhostscriptProcess.h"
#include "platform/ghostscript/GsResultCode.h"

#include <chrono>
#include <gtest/gtest.h>

#include "platform/ghostscript/GsHelperPath.h"
#include "tests/support/TestFiles.h"

namespace {

using Kind = tw::CGhostscriptProcess::Event::Kind;
// The helper binary is expected under the build tree's bin folder.
const std::string kHelper = twtest::BinaryDir() + "/bin/" + tw::kGsHelperName;

// Writes the PostScript to name.ps and converts it with /usr/bin/gs into dir/name. EXPECT rather
// than ASSERT lets the caller continue and get the path even when the conversion fails.
std::string MakePdf(const twtest::TempDir& dir, const std::string& postscript, const std::string& name) {
  const std::string ps = dir / (name + ".ps");
  twtest::WriteFile(ps, postscript);
  const std::string pdf = dir / name;
  EXPECT_TRUE(twtest::RunProgram({"/usr/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite",
                                  "-sOutputFile=" + pdf, ps}));
  return pdf;
}

// for pushes the counter 1, then 2, before each run of the body, and pop drops it, so two pages
// come out.
const char* kTwoPages = "/Helvetica findfont 20 scalefont setfont\n"
                        "1 1 2 { 72 700 moveto (Page) show showpage pop } for\n";

// The first element stands as argv[0]; the input file comes last.
std::vector<std::string> Args(const std::string& in, const std::string& out) {
  return {"ghostscript", "-sDEVICE=pdfwrite", "-dNOPAUSE", "-sOutputFile=" + out, in};
}

TEST(CGhostscriptProcess, RunsTheInterpreterAndPassesItsLinesBack) {
  twtest::TempDir dir;
  const std::string pdf = MakePdf(dir, kTwoPages, "in.pdf");
  tw::CGhostscriptProcess helper;
  std::string error;
  ASSERT_TRUE(helper.Start(Args(pdf, dir / "out.pdf"), &error, kHelper)) << error;
  std::vector<std::string> lines;
  tw::CGhostscriptProcess::Event ev;
  // At 100 ms a poll this waits at most about 200 s, and stops at any of the three ending kinds.
  for (int i = 0; i < 2000; ++i) {
    ev = helper.Next(100);
    if (ev.kind == Kind::Stdout) lines.push_back(ev.text);
    if (ev.kind == Kind::Finished || ev.kind == Kind::Lost || ev.kind == Kind::InstanceFailed) break;
  }
  EXPECT_EQ(ev.kind, Kind::Finished);
  EXPECT_EQ(ev.code, 0);
  // Once Finished has been delivered, an immediate poll gets Lost.
  EXPECT_EQ(helper.Next(0).kind, Kind::Lost);
  helper.Wait();
  // Both lines are matched with their newline, so each Stdout event carries one whole line.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Processing pages 1 through 2.\n"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Page 2\n"), lines.end());
  EXPECT_EQ(twtest::ReadFile(dir / "out.pdf").substr(0, 5), "%PDF-");
}

// An unknown device makes the interpreter itself fail, and its code is negative.
TEST(CGhostscriptProcess, ReportsTheInterpreterErrorCode) {
  twtest::TempDir dir;
  tw::CGhostscriptProcess helper;
  ASSERT_TRUE(helper.Start({"ghostscript", "-sDEVICE=nosuchdevice", "-dNOPAUSE", dir / "none.pdf"}, nullptr, kHelper));
  tw::CGhostscriptProcess::Event ev;
  // None, Stdout and Stderr mean the run is still going; the first other kind ends the loop.
  do ev = helper.Next(1000);
  while (ev.kind == Kind::Stdout || ev.kind == Kind::Stderr || ev.kind == Kind::None);
  EXPECT_EQ(ev.kind, Kind::Finished);
  EXPECT_LT(ev.code, 0);
}

TEST(CGhostscriptProcess, TheHelpersOwnFailureIsNoInterpreterCode) {
  tw::CGhostscriptProcess helper;
  ASSERT_TRUE(helper.Start({}, nullptr, kHelper));  // no interpreter arguments at all
  tw::CGhostscriptProcess::Event ev;
  do ev = helper.Next(1000);
  while (ev.kind == Kind::Stdout || ev.kind == Kind::Stderr || ev.kind == Kind::None);
  EXPECT_EQ(ev.kind, Kind::Finished);
  EXPECT_EQ(ev.code, tw::kGsHelperFailure);
  // The interpreter's codes, its fatal error (-100) included, lie above.
  EXPECT_LT(ev.code, -199);
  helper.Wait();
}

TEST(CGhostscriptProcess, MissingHelperFailsToStart) {
  tw::CGhostscriptProcess helper;
  std::string error;
  // A helper path that does not exist makes Start return false and fill the error text.
  EXPECT_FALSE(helper.Start({"ghostscript"}, &error, "/nonexistent/twgsrun"));
  EXPECT_FALSE(error.empty());
}

TEST(CGhostscriptProcess, KillEndsARunAtOnce) {
  // A program that never ends: the kill is the only way out.
  tw::CGhostscriptProcess helper;
  // With no output device and an endless PostScript loop, the run only ends when it is killed.
  ASSERT_TRUE(helper.Start({"ghostscript", "-dNODISPLAY", "-dNOPAUSE", "-c", "{} loop"}, nullptr, kHelper));
  // For 300 ms every poll must show the run still alive.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until) {
    const Kind kind = helper.Next(50).kind;
    ASSERT_TRUE(kind == Kind::None || kind == Kind::Stdout || kind == Kind::Stderr);
  }
  const auto start = std::chrono::steady_clock::now();
  helper.Kill();
  // Kill must return within one second even though the interpreter never stops by itself.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(helper.Next(0).kind, Kind::Lost);
}

TEST(GsHelperPath, DefaultsToTheProgramFolderAndCanBeSet) {
  EXPECT_TRUE(tw::GhostscriptHelperPath().ends_with("/tests/twgsrun"));
  tw::SetGhostscriptHelperPath("/opt/x/twgsrun");
  EXPECT_EQ(tw::GhostscriptHelperPath(), "/opt/x/twgsrun");
  // Setting an empty path restores the default next to the test program.
  tw::SetGhostscriptHelperPath("");
  EXPECT_TRUE(tw::GhostscriptHelperPath().ends_with("/tests/twgsrun"));
}

}  // namespace
