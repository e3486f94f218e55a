#include "app/engine/FfmpegGlobal.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

using namespace tw::engine;

extern "C" {
#include <libavutil/log.h>
}

namespace {

// What the library logs at `level` while standard error goes to a file.
std::string LoggedAt(int level, const char* text) {
  twtest::TempDir dir;
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int capture = open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(capture, STDERR_FILENO);
  av_log(nullptr, level, "%s\n", text);
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(capture);
  return twtest::ReadFile(dir / "stderr");
}

// Encoder statistics and driver probing stay out of the program's output;
// warnings and errors reach its debug output.
TEST(FfmpegGlobal, LibraryLogKeepsWarningsAndDropsChatter) {
  EnsureFfmpegRegistered();
  EXPECT_EQ(av_log_get_level(), AV_LOG_WARNING);
  EXPECT_EQ(LoggedAt(AV_LOG_INFO, "frame I:1 Avg QP:20"), "");
  EXPECT_EQ(LoggedAt(AV_LOG_VERBOSE, "probing driver"), "");
  EXPECT_NE(LoggedAt(AV_LOG_WARNING, "first warning").find("first warning"), std::string::npos);
  EXPECT_NE(LoggedAt(AV_LOG_ERROR, "an error").find("an error"), std::string::npos);
}

}  // namespace
