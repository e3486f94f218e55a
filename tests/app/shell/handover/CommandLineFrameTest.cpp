// Frames of the instance hand-over: encoding, and cutting frames out of a
// byte stream however it was split, with hostile bytes around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/handover/CommandLineFrame.h"
#include "platform/base/TextCodec.h"

namespace {

std::string U16(const std::wstring& text) { return *tw::WideToUtf16Le(text); }

std::vector<CommandLineElements> FeedAll(CommandLineFrameReader& reader, const std::vector<std::string>& pieces) {
  std::vector<CommandLineElements> out;
  for (const auto& p : pieces) EXPECT_EQ(reader.Feed(p, out), CommandLineFrameReader::Status::kOk);
  return out;
}

TEST(CommandLineFrame, EncodesMarkersAndLineFeeds) {
  EXPECT_EQ(*EncodeCommandLineFrame({L"extract", L"ab\U0001F600"}), U16(L"//||extract\nab\U0001F600||//"));
  EXPECT_EQ(*EncodeCommandLineFrame({}), U16(L"//||||//"));
  EXPECT_FALSE(EncodeCommandLineFrame({std::wstring(40000, L'x')}).has_value());
}

TEST(CommandLineFrame, SplitKeepsEmptyPieces) {
  EXPECT_EQ(SplitCommandLinePayload(L"a\n\nb"), (CommandLineElements{L"a", L"", L"b"}));
  EXPECT_EQ(SplitCommandLinePayload(L""), (CommandLineElements{L""}));
}

TEST(CommandLineFrame, ReassemblesAFrameSplitAnywhere) {
  const std::string frame = *EncodeCommandLineFrame({L"compressimage", L"Ab3dEf6hIj9kLm0n"});
  for (std::size_t cut = 1; cut < frame.size(); ++cut) {
    CommandLineFrameReader reader;
    auto frames = FeedAll(reader, {frame.substr(0, cut), frame.substr(cut)});
    ASSERT_EQ(frames.size(), 1u) << "cut at " << cut;
    EXPECT_EQ(frames[0], (CommandLineElements{L"compressimage", L"Ab3dEf6hIj9kLm0n"}));
    EXPECT_EQ(reader.PendingBytes(), 0u);
  }
}

TEST(CommandLineFrame, DropsBytesOutsideFrames) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::vector<CommandLineElements> frames;
    std::size_t pending;
  };
  const std::string ok = U16(L"//||a\nb||//");
  const std::vector<Case> cases = {
      {"neither marker", {U16(L"garbage")}, {}, 0},
      {"end marker alone, then a frame", {U16(L"xx||//") + ok}, {{L"a", L"b"}}, 0},
      {"start without end waits", {U16(L"//||a\nb")}, {}, U16(L"//||a\nb").size()},
      {"two frames in one read", {ok + ok}, {{L"a", L"b"}, {L"a", L"b"}}, 0},
      {"odd byte is kept for the next read", {ok + "/"}, {{L"a", L"b"}}, 1},
      {"start marker split after garbage", {U16(L"zz//"), U16(L"||x||//")}, {{L"x"}}, 0},
      {"marker at an odd offset is no marker", {std::string("\x01") + ok}, {}, 1},
  };
  for (const Case& c : cases) {
    CommandLineFrameReader reader;
    EXPECT_EQ(FeedAll(reader, c.pieces), c.frames) << c.what;
    EXPECT_EQ(reader.PendingBytes(), c.pending) << c.what;
  }
}

TEST(CommandLineFrame, FrameThatIsNotUtf16IsDroppedAndTheNextServed) {
  CommandLineFrameReader reader;
  std::string bad = U16(L"//||") + std::string("\x00\xD8", 2) + U16(L"||//");  // lone high surrogate
  auto frames = FeedAll(reader, {bad + U16(L"//||ok||//")});
  EXPECT_EQ(frames, (std::vector<CommandLineElements>{{L"ok"}}));
  EXPECT_EQ(reader.BadFrames(), 1);
}

TEST(CommandLineFrame, OversizeIsRefused) {
  CommandLineFrameReader reader;
  std::vector<CommandLineElements> out;
  EXPECT_EQ(reader.Feed(U16(L"//||"), out), CommandLineFrameReader::Status::kOk);
  EXPECT_EQ(reader.Feed(std::string(kMaxFrameBytes, 'a'), out), CommandLineFrameReader::Status::kOversize);
  EXPECT_TRUE(out.empty());
}

}  // namespace
