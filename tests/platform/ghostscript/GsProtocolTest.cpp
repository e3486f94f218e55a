/*
 * Tests the framing used between the Ghostscript helper and its parent. EncodeGsRecord and
 * EncodeGsCodeRecord turn a type letter and a payload into bytes. CGsRecordReader collects bytes
 * through Feed and returns finished records from Next, and it sets Broken on malformed input.
 * GsRecordCode reads an integer payload, and CombineGsExitCode merges the run and exit codes.
 * CGsHelperSession, the sending side, is checked by reading its pipe back through the same reader.
 */
#include "platform/ghostscript/GsProtocol.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/ghostscript/CGsHelperSession.h"
#include "platform/ghostscript/GsResultCode.h"

namespace {

using tw::CGsRecordReader;

// Every chunk size from one byte to the whole stream is tried. The records include an empty
// payload and one with an embedded NUL.
TEST(GsProtocol, RecordsSurviveAnySplitOfTheStream) {
  const std::string stream = tw::EncodeGsRecord('O', "Page 1\n") + tw::EncodeGsRecord('E', "") +
                             tw::EncodeGsRecord('O', std::string("a\0b\n", 4)) + tw::EncodeGsCodeRecord('R', -101);
  for (std::size_t step = 1; step <= stream.size(); ++step) {
    CGsRecordReader reader;
    std::vector<tw::GsRecord> got;
    for (std::size_t i = 0; i < stream.size(); i += step) {
      reader.Feed(std::string_view(stream).substr(i, step));
      while (auto r = reader.Next()) got.push_back(*r);
    }
    ASSERT_EQ(got.size(), 4u) << "step " << step;
    EXPECT_EQ(got[0].payload, "Page 1\n");
    EXPECT_EQ(got[1].type, 'E');
    EXPECT_EQ(got[2].payload, std::string("a\0b\n", 4));
    EXPECT_EQ(got[3].type, 'R');
    EXPECT_EQ(tw::GsRecordCode(got[3]), -101);
    EXPECT_FALSE(reader.Broken());
  }
}

TEST(GsProtocol, GarbageBreaksTheStream) {
  // Each string breaks the stream: an unknown type, no length, a signed length, a stray letter, a
  // length too large, and a header that never ends.
  for (std::string bad : {"X3\nabc", "O\n", "O-1\n", "O12a\n", "O99999999999\n", "Oxxxxxxxxxxxxxxxxxxxxxxxxx"}) {
    CGsRecordReader reader;
    reader.Feed(bad);
    EXPECT_FALSE(reader.Next().has_value()) << bad;
    EXPECT_TRUE(reader.Broken()) << bad;
  }
}

TEST(GsProtocol, CodeRecordsNeedAnInteger) {
  // The payload must be an integer and nothing else; an empty payload or trailing letters give no
  // value.
  EXPECT_EQ(tw::GsRecordCode({'R', "0"}), 0);
  EXPECT_EQ(tw::GsRecordCode({'N', "-100"}), -100);
  EXPECT_FALSE(tw::GsRecordCode({'R', ""}).has_value());
  EXPECT_FALSE(tw::GsRecordCode({'R', "1x"}).has_value());
}

TEST(GsResultCode, QuitCountsAsSuccessAndOtherCodesStand) {
  // The run code wins unless it is 0 or the quit code. For example {-15, -12} gives -15, while
  // {kGsQuitCode, -12} falls back to the exit code -12.
  struct Case { int run, exit, want; } cases[] = {
      {0, 0, 0}, {tw::kGsQuitCode, 0, 0}, {0, -12, -12}, {tw::kGsQuitCode, -12, -12}, {-100, 0, -100}, {-15, -12, -15},
  };
  for (auto c : cases) EXPECT_EQ(tw::CombineGsExitCode(c.run, c.exit), c.want) << c.run << " " << c.exit;
}

TEST(CGsHelperSession, SendsWholeLinesAndFlushesTheRest) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    // The session is destroyed at the end of this block, before the write end is closed, so all of
    // its bytes are in the pipe.
    tw::CGsHelperSession session(fds[1]);
    session.Output('O', "Processing pages 1 thr");
    session.Output('O', "ough 2.\nPage 1\nPa");
    session.Output('E', "warn\n");
    session.Output('O', "ge 2\n");
    session.Output('O', "tail");
    session.Flush();
    session.SendCode('R', 0);
    EXPECT_TRUE(session.Ok());
  }
  ::close(fds[1]);
  std::string bytes;
  char buf[4096];
  // Reading until EOF works only because the write end was closed above.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  CGsRecordReader reader;
  reader.Feed(bytes);
  std::vector<std::string> lines;
  while (auto r = reader.Next()) lines.push_back(std::string(1, r->type) + r->payload);
  // Fragments join into whole lines per type. The partial "Pa" waits while the E line is sent, and
  // Flush sends the unterminated "tail" as it is.
  EXPECT_EQ(lines, (std::vector<std::string>{"OProcessing pages 1 through 2.\n", "OPage 1\n", "Ewarn\n", "OPage 2\n",
                                             "Otail", "R0"}));
}

}  // namespace
